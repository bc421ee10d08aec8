# corvel.exe: a windowed program (no console), with its manifest (per-monitor DPI awareness,
# UTF-8 code page, common controls), version information and icon compiled in by windres.
enable_language(RC)
set_target_properties(corvel PROPERTIES WIN32_EXECUTABLE ON)

set(CORVEL_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
string(REPLACE "." "," CORVEL_VERSION_COMMAS "${CORVEL_VERSION_QUAD}")
set(CORVEL_VERSION "${PROJECT_VERSION}")
set(CORVEL_MANIFEST ${CMAKE_BINARY_DIR}/windows/corvel.manifest)
# The project's icon (data/icons, shared with the Linux desktop entry).
set(CORVEL_ICON_FILE ${CMAKE_SOURCE_DIR}/data/icons/corvel.ico)
configure_file(${CMAKE_SOURCE_DIR}/resources/windows/corvel.manifest ${CORVEL_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/windows/corvel.rc.in
  ${CMAKE_BINARY_DIR}/windows/corvel.rc @ONLY)
target_sources(corvel PRIVATE ${CMAKE_BINARY_DIR}/windows/corvel.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/windows/corvel.rc PROPERTIES
  OBJECT_DEPENDS "${CORVEL_ICON_FILE};${CORVEL_MANIFEST}")

# No symbols in the shipped program.
target_link_options(corvel PRIVATE $<$<CONFIG:Release>:-s>)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
