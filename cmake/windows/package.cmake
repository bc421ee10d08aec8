# The portable zip (corvel.exe, the spelling dictionaries beside it and a short readme) and the per-user NSIS installer, in dist/.
find_program(CORVEL_MAKENSIS makensis REQUIRED)
find_program(CORVEL_ZIP zip REQUIRED)

set(dist ${CMAKE_BINARY_DIR}/dist)
set(package corvel-${PROJECT_VERSION}-windows-x64)
set(readme ${CMAKE_BINARY_DIR}/windows/README.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${readme} @ONLY NEWLINE_STYLE CRLF)

add_custom_command(OUTPUT ${dist}/${package}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}/${package} ${dist}/${package}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}/${package}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvel> ${readme} ${dist}/${package}/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CORVEL_DICTIONARY_DIR}
          ${dist}/${package}/dictionaries
  COMMAND ${CORVEL_ZIP} -q -X -r ${package}.zip ${package}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}/${package}
  WORKING_DIRECTORY ${dist}
  DEPENDS corvel ${readme} corvel_dictionaries
  COMMENT "Packing ${package}.zip" VERBATIM)
add_custom_command(OUTPUT ${dist}/${package}-setup.exe
  COMMAND ${CORVEL_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DEXE=$<TARGET_FILE:corvel>
          -DREADME=${readme} -DDICTIONARIES=${CORVEL_DICTIONARY_DIR}
          -DOUTFILE=${dist}/${package}-setup.exe
          ${CMAKE_SOURCE_DIR}/packaging/windows/corvel.nsi
  DEPENDS corvel ${readme} corvel_dictionaries ${CMAKE_SOURCE_DIR}/packaging/windows/corvel.nsi
  COMMENT "Building ${package}-setup.exe" VERBATIM)
add_custom_target(windows_packages ALL
  DEPENDS ${dist}/${package}.zip ${dist}/${package}-setup.exe)
