# The portable zip and the per-user NSIS installer, in dist/: corvel.exe, a short readme, the
# licence, the third-party notices and the spelling dictionaries (dictionaries/).
find_program(CORVEL_MAKENSIS makensis REQUIRED)
find_program(CORVEL_ZIP zip REQUIRED)

set(dist ${CMAKE_BINARY_DIR}/dist)
set(package corvel-${PROJECT_VERSION}-windows-x64)
set(readme ${CMAKE_BINARY_DIR}/windows/README.txt)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt ${readme} @ONLY NEWLINE_STYLE CRLF)
# Texts as Notepad shows them, with CRLF lines (configure_file would expand their @...@).
function(corvel_crlf_copy source destination)
  file(READ ${source} text)
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${destination} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
set(licence ${CMAKE_BINARY_DIR}/windows/LICENSE.txt)
corvel_crlf_copy(${CMAKE_SOURCE_DIR}/LICENSE ${licence})
set(notices ${CMAKE_BINARY_DIR}/windows/THIRD-PARTY-NOTICES.txt)
corvel_crlf_copy(${CMAKE_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt ${notices})

add_custom_command(OUTPUT ${dist}/${package}.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}/${package} ${dist}/${package}.zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist}/${package}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:corvel> ${readme} ${licence} ${notices}
          ${dist}/${package}/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CORVEL_DICTIONARY_DIR}
          ${dist}/${package}/dictionaries
  COMMAND ${CORVEL_ZIP} -q -X -r ${package}.zip ${package}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dist}/${package}
  WORKING_DIRECTORY ${dist}
  DEPENDS corvel corvel_dictionaries ${readme} ${licence} ${notices}
  COMMENT "Packing ${package}.zip" VERBATIM)
add_custom_command(OUTPUT ${dist}/${package}-setup.exe
  COMMAND ${CORVEL_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DEXE=$<TARGET_FILE:corvel>
          -DREADME=${readme} -DLICENSE=${licence} -DNOTICES=${notices}
          -DDICTIONARIES=${CORVEL_DICTIONARY_DIR} -DICON=${CORVEL_ICON_FILE}
          -DOUTFILE=${dist}/${package}-setup.exe ${CMAKE_SOURCE_DIR}/packaging/windows/corvel.nsi
  DEPENDS corvel corvel_dictionaries ${readme} ${licence} ${notices} ${CORVEL_ICON_FILE}
          ${CMAKE_SOURCE_DIR}/packaging/windows/corvel.nsi
  COMMENT "Building ${package}-setup.exe" VERBATIM)
add_custom_target(windows_packages ALL
  DEPENDS ${dist}/${package}.zip ${dist}/${package}-setup.exe)
