// Loaded into olvx with LD_PRELOAD by the tests: once a temporary file has been made with
// mkostemp, every later malloc fails, as when memory runs out at that very moment.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstddef>

extern "C" void* __libc_malloc(std::size_t size);  // NOLINT: glibc's own allocator

namespace {
bool failing = false;
}

extern "C" void* malloc(std::size_t size) {
    return failing ? nullptr : __libc_malloc(size);
}

extern "C" int mkostemp(char* pattern, int flags) {
    using Real = int (*)(char*, int);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "mkostemp"));
    int fd = real(pattern, flags);
    if (fd >= 0) failing = true;
    return fd;
}
