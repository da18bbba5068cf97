// The sanitizers' options for every test program, as the test environment states them; the
// variables of the environment, where set, still take precedence.
//
// The OpenGL driver is unloaded when SDL quits, before the leak check, so the frames of its
// own start-up allocations can no longer be named. The full unwinder records the frames of
// the libraries that called it as well, which the suppressions name.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VALDRUN_LSAN_SUPPRESSIONS ":print_suppressions=0:fast_unwind_on_malloc=0";
}

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
