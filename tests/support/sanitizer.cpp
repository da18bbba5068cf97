// SPDX-License-Identifier: GPL-3.0-or-later
// Sanitizer settings for the test programs (used only when they are built with sanitizers).
// The OpenGL driver, X and SDL allocate once per process and never free; those are not the
// game's leaks. pinGlDrivers keeps the driver mapped so its frames can be matched here.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libglapi\n"
           "leak:libX11\n"
           "leak:libxcb\n"
           "leak:libdbus\n";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
