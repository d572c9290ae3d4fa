# What `cmake --install` (and `make install`) puts under the prefix:
#   bin/olvx, lib/libolvx.a, include/olvx/ (olvx.h, version.h),
#   lib/cmake/olvx/ (find_package(olvx CONFIG) gives olvx::olvx), lib/pkgconfig/olvx.pc,
#   share/man/man1/olvx.1, share/man/man5/olvx-macros.5, share/doc/olvx/,
#   share/bash-completion/completions/olvx, bin/olvx-lsp with share/man/man1/olvx-lsp.1, and the
#   editor files under share/vim, share/nvim, share/emacs (and share/olvx/olvx-macros.vsix).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(OLVX_DEBIAN_LAYOUT
  "Lay the documentation out as a Debian package wants it: compressed manual pages and changelog, a copyright file"
  OFF)

install(TARGETS olvx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS olvx_lib ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# Every public header under include/olvx/, and the version header the build wrote.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/olvx ${OLVX_GENERATED_DIR}/olvx
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} FILES_MATCHING PATTERN "*.h")

# The package configuration names the installed archive itself, so that it does not depend on
# how the library target is put together inside this build.
set(OLVX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/olvx)
set(OLVX_INSTALL_ARCHIVE
    ${CMAKE_INSTALL_LIBDIR}/${CMAKE_STATIC_LIBRARY_PREFIX}olvx${CMAKE_STATIC_LIBRARY_SUFFIX})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/olvxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/olvxConfig.cmake
  INSTALL_DESTINATION ${OLVX_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR OLVX_INSTALL_ARCHIVE)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/olvxConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/olvxConfig.cmake ${PROJECT_BINARY_DIR}/olvxConfigVersion.cmake
        DESTINATION ${OLVX_CMAKE_DIR})

# olvx.pc finds the prefix from its own place, so that it is right under any prefix and DESTDIR.
file(RELATIVE_PATH OLVX_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" OLVX_PC_TO_PREFIX "${OLVX_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/olvx.pc.in ${PROJECT_BINARY_DIR}/olvx.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/olvx.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The manual pages: olvx.1 as written, olvx-macros.5 with the lists the build wrote into it.
set(OLVX_MAN_PAGES ${PROJECT_SOURCE_DIR}/man/olvx.1 ${OLVX_MACROS_PAGE} ${PROJECT_SOURCE_DIR}/man/olvx-lsp.1)
if(OLVX_DEBIAN_LAYOUT)
  # A Debian package carries its changelog as changelog.gz in Debian's own format; it points
  # to CHANGELOG.md, which is installed as it is.
  set(CPACK_PACKAGE_CONTACT "The OLVX developers <olvx@users.noreply.invalid>")
  set(OLVX_RELEASE_DATE "Mon, 21 Dec 2026 00:00:00 +0000")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
  find_program(OLVX_GZIP gzip REQUIRED)
  set(compressed "")
  foreach(page ${OLVX_MAN_PAGES} ${PROJECT_BINARY_DIR}/changelog)
    get_filename_component(name ${page} NAME)
    set(out ${PROJECT_BINARY_DIR}/compressed/${name}.gz)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/compressed
      COMMAND ${OLVX_GZIP} -9 -n -c ${page} > ${out}
      DEPENDS ${page} olvx_reference_docs
      VERBATIM)
    list(APPEND compressed ${out})
  endforeach()
  add_custom_target(olvx_compressed_docs ALL DEPENDS ${compressed})
  set(OLVX_MAN_PAGES ${PROJECT_BINARY_DIR}/compressed/olvx.1.gz
                     ${PROJECT_BINARY_DIR}/compressed/olvx-macros.5.gz
                     ${PROJECT_BINARY_DIR}/compressed/olvx-lsp.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/compressed/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
foreach(page ${OLVX_MAN_PAGES})
  string(REGEX MATCH "\\.([0-9])(\\.gz)?$" suffix ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/docs/reference.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/macros.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The editor files: Vim's in Debian's addon layout (vim-addon-manager turns them on), the same
# and the server's start-up for Neovim in its site directory, the Emacs mode in site-lisp, and
# the VS Code extension when the build was given it (OLVX_VSIX, which `make package` sets).
set(OLVX_EDITORS ${PROJECT_SOURCE_DIR}/editors)
foreach(kind syntax ftdetect)
  install(FILES ${OLVX_EDITORS}/vim/${kind}/olvx.vim DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/addons/${kind})
  install(FILES ${OLVX_EDITORS}/vim/${kind}/olvx.vim DESTINATION ${CMAKE_INSTALL_DATADIR}/nvim/site/${kind})
endforeach()
install(FILES ${OLVX_EDITORS}/vim/olvx.yaml DESTINATION ${CMAKE_INSTALL_DATADIR}/vim/registry)
install(FILES ${OLVX_EDITORS}/nvim/olvx.lua DESTINATION ${CMAKE_INSTALL_DATADIR}/nvim/site/plugin)
install(FILES ${OLVX_EDITORS}/emacs/olvx-mode.el DESTINATION ${CMAKE_INSTALL_DATADIR}/emacs/site-lisp)
set(OLVX_VSIX "" CACHE FILEPATH "The VS Code extension to install into share/olvx (make vsix builds it)")
if(OLVX_VSIX)
  install(FILES ${OLVX_VSIX} DESTINATION ${CMAKE_INSTALL_DATADIR}/olvx)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/completion/olvx.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME olvx)

# The installed tree as its users meet it: files, manual pages, a CMake project and a pkg-config
# build outside the tree. A sanitized library cannot be linked by an ordinary program, so that
# build has no such test.
if(OLVX_TESTS AND NOT OLVX_SANITIZE AND NOT WIN32 AND NOT CMAKE_CROSSCOMPILING)
  add_test(NAME install_tree COMMAND ${PROJECT_SOURCE_DIR}/tests/install/run.sh --build ${PROJECT_BINARY_DIR})
  set_tests_properties(install_tree PROPERTIES TIMEOUT 300)
endif()
