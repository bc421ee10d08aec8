# The version lives once, in project(VERSION); code and Windows resources include the
# generated header through the corvel_version target.
set(CORVEL_RELEASE_DATE 2026-12-15)
configure_file(${CMAKE_SOURCE_DIR}/cmake/corvel_version.h.in
  ${CMAKE_BINARY_DIR}/generated/version/corvel_version.h @ONLY)
add_library(corvel_version INTERFACE)
target_include_directories(corvel_version INTERFACE ${CMAKE_BINARY_DIR}/generated/version)
