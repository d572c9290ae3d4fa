# The version lives in project(VERSION) alone; this header carries it into the code
# (#include "olvx/version.h"), and the package and olvx.pc take it from the same place.
set(OLVX_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${OLVX_GENERATED_DIR}/olvx/version.h @ONLY)
target_include_directories(olvx_lib PUBLIC $<BUILD_INTERFACE:${OLVX_GENERATED_DIR}>)
