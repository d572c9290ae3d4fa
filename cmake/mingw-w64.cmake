# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (g++-mingw-w64-x86-64):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OLVX_MINGW_PREFIX x86_64-w64-mingw32 CACHE STRING "Prefix of the mingw-w64 tools")
find_program(CMAKE_C_COMPILER NAMES ${OLVX_MINGW_PREFIX}-gcc-posix ${OLVX_MINGW_PREFIX}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${OLVX_MINGW_PREFIX}-g++-posix ${OLVX_MINGW_PREFIX}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${OLVX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OLVX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One olvx.exe that needs no DLL beside it: the C++ runtime and winpthread linked in.
set(OLVX_STATIC ON CACHE BOOL "Link olvx statically" FORCE)
# The tests are Linux programs that run olvx.exe under wine (windows/windows.mk).
set(OLVX_TESTS OFF CACHE BOOL "Build the tests" FORCE)
# Tell windows_platform.cpp's API level: Windows 7 and later (GetFinalPathNameByHandleW,
# FindFirstFileExW with FindExInfoBasic, CompareStringOrdinal).
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 UNICODE _UNICODE)
