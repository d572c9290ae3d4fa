# Everything that turns the build into something to hand out: the version header, the reference
# generated from the tables, the install rules and the packages. Included once, at the end of
# the top CMakeLists.txt, after the targets olvx and olvx_lib exist.
include(${CMAKE_CURRENT_LIST_DIR}/olvx-version.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/olvx-reference.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/olvx-install.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/olvx-package.cmake)
