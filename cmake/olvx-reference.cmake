# docs/reference.md and the lists of man/olvx-macros.5 are written from the command and key
# tables by tools/olvx_reference. The build writes both into the build tree (the installed page
# is the one written there); the test reference_docs fails when the files in the repository
# differ from them (or name another version), and the target update-reference copies them over the repository's files.
# A cross build (Windows with mingw-w64) cannot run the tool unless an emulator is named; it then
# installs the lists as the repository holds them, which the native build has checked.
if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(OLVX_MACROS_PAGE ${PROJECT_SOURCE_DIR}/man/olvx-macros.5)
  add_custom_target(olvx_reference_docs)
  return()
endif()

add_executable(olvx_reference ${PROJECT_SOURCE_DIR}/tools/olvx_reference.cpp)
target_link_libraries(olvx_reference PRIVATE olvx_lib)
# Linked as olvx is, so that a build whose library is instrumented (the fuzz build) links it too.
target_link_options(olvx_reference PRIVATE $<TARGET_PROPERTY:olvx,LINK_OPTIONS>)

set(OLVX_REFERENCE_MD ${PROJECT_BINARY_DIR}/docs/reference.md)
set(OLVX_MACROS_PAGE ${PROJECT_BINARY_DIR}/man/olvx-macros.5)
add_custom_command(
  OUTPUT ${OLVX_REFERENCE_MD} ${OLVX_MACROS_PAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/docs ${PROJECT_BINARY_DIR}/man
  COMMAND olvx_reference markdown ${OLVX_REFERENCE_MD}
  COMMAND olvx_reference man ${PROJECT_SOURCE_DIR}/man/olvx-macros.5 ${OLVX_MACROS_PAGE}
  DEPENDS olvx_reference ${PROJECT_SOURCE_DIR}/man/olvx-macros.5
  COMMENT "Writing the command and key reference from the tables"
  VERBATIM)
add_custom_target(olvx_reference_docs ALL DEPENDS ${OLVX_REFERENCE_MD} ${OLVX_MACROS_PAGE})

set(OLVX_REFERENCE_PAIRS
  "${PROJECT_SOURCE_DIR}/docs/reference.md=${OLVX_REFERENCE_MD}"
  "${PROJECT_SOURCE_DIR}/man/olvx-macros.5=${OLVX_MACROS_PAGE}")
add_custom_target(check-reference
  COMMAND ${CMAKE_COMMAND} "-DPAIRS=${OLVX_REFERENCE_PAIRS}" -DVERSION=${PROJECT_VERSION}
          -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -P ${CMAKE_CURRENT_LIST_DIR}/check-reference.cmake
  DEPENDS olvx_reference_docs
  VERBATIM)
add_custom_target(update-reference
  COMMAND ${CMAKE_COMMAND} -E copy ${OLVX_REFERENCE_MD} ${PROJECT_SOURCE_DIR}/docs/reference.md
  COMMAND ${CMAKE_COMMAND} -E copy ${OLVX_MACROS_PAGE} ${PROJECT_SOURCE_DIR}/man/olvx-macros.5
  DEPENDS olvx_reference_docs
  VERBATIM)

if(OLVX_TESTS)
  # The build (target ALL) has written the lists; the test only compares.
  add_test(NAME reference_docs
    COMMAND ${CMAKE_COMMAND} "-DPAIRS=${OLVX_REFERENCE_PAIRS}" -DVERSION=${PROJECT_VERSION}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/check-reference.cmake)
endif()
