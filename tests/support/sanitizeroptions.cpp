// The sanitizers' options for every test program, as the test environment states them; the
// variables of the environment, where set, still take precedence.
extern "C" const char* __lsan_default_options()
{
    return "suppressions=" VALDRUN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
