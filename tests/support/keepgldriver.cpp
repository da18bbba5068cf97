// Sanitizer builds only: the OpenGL driver's libraries stay loaded until the process ends.
// SDL unloads them when it quits, before the leak check at exit; the leak report could then
// no longer name their frames, and the suppressions of the driver's own start-up allocations
// (tests/lsan.supp) would not match them.
#include <dlfcn.h>

static const char* const DRIVER_LIBRARIES[] = {
    "libglapi.so.0",
    "libEGL_mesa.so.0",
#ifdef VALDRUN_SOFTWARE_DRIVER
    VALDRUN_SOFTWARE_DRIVER,
#endif
};

// Opened once more and never closed: the libraries' own count never falls to 0.
__attribute__((constructor)) static void keepGlDriverLoaded()
{
    for (const char* library : DRIVER_LIBRARIES)
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
}
