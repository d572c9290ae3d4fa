# CPack: a .deb and a .tar.gz on Linux (`make package`), a .zip for Windows. The version comes
# from project(VERSION).
set(CPACK_PACKAGE_NAME olvx)
set(CPACK_PACKAGE_VENDOR "The OLVX developers")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "The OLVX developers <olvx@users.noreply.invalid>")
endif()
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert Olvan editor macros between binary and text files")
set(CPACK_PACKAGE_DESCRIPTION
    "OLVX converts the keyboard macros of the Olvan text editor between the
editor's binary macro file and a text macro file that people write and read:
key names, command names, quoted strings, repeat counts, labels and jumps.
It compiles a text macro file into a binary one byte for byte as the editor
reads it, and writes a binary macro file back as laid-out text that compiles
into the same records. Problems are reported with their line and column.

The package also holds the converter as a static C++ library (libolvx.a,
<olvx/olvx.h>) with its CMake package and pkg-config file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME olvx-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME olvx-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)

include(CPack)
