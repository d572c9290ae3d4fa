# cmake -DPAIRS="repository-file=built-file;..." -DVERSION=x.y.z -DSOURCE_DIR=... -P check-reference.cmake
# Fails, naming each file, when a file of the repository differs from the one the build wrote,
# or when a manual page or the changelog names another version than project(VERSION).
set(stale "")
foreach(pair IN LISTS PAIRS)
  string(FIND "${pair}" "=" split)
  string(SUBSTRING "${pair}" 0 ${split} checked_in)
  math(EXPR rest "${split} + 1")
  string(SUBSTRING "${pair}" ${rest} -1 built)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${checked_in}" "${built}"
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND stale "${checked_in}")
  endif()
endforeach()
foreach(page man/olvx.1 man/olvx-macros.5 man/olvx-lsp.1)
  file(STRINGS "${SOURCE_DIR}/${page}" title REGEX "^\\.TH ")
  if(NOT title MATCHES "\"olvx ${VERSION}\"")
    list(APPEND stale "${page} (its .TH line should name \"olvx ${VERSION}\")")
  endif()
endforeach()
file(STRINGS "${SOURCE_DIR}/CHANGELOG.md" release REGEX "^## \\[${VERSION}\\]")
if(NOT release)
  list(APPEND stale "CHANGELOG.md (it has no section \"## [${VERSION}]\")")
endif()
if(stale)
  list(JOIN stale "\n  " names)
  message(FATAL_ERROR
    "These files are out of date:\n  ${names}\n"
    "`make reference` writes the lists again from the command and key tables; the version "
    "is the one of project(VERSION) in CMakeLists.txt.")
endif()
message(STATUS "The reference documents match the tables.")
