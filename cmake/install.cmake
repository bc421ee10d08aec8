# What `cmake --install` puts under the prefix: the program, its launcher entry, the icon in the
# hicolor theme and the AppStream metadata.
include(GNUInstallDirs)

set(CORVEL_APPSTREAM_ID org.corvel.Corvel)
# AppStream wants screenshots as web addresses; the pictures themselves are in data/screenshots.
set(CORVEL_SCREENSHOT_URL "https://corvel.org/screenshots" CACHE STRING
  "Web folder that serves the pictures of data/screenshots")

install(TARGETS corvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/corvel.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

foreach(size 16 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/data/icons/corvel-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME corvel.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/corvel.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${CMAKE_SOURCE_DIR}/data/desktop/corvel.metainfo.xml.in
  ${CMAKE_BINARY_DIR}/generated/${CORVEL_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/${CORVEL_APPSTREAM_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian's documentation files: the copyright, a changelog and a manual page, the last two
# compressed the way dpkg expects (gzip -9n).
set(CORVEL_MAINTAINER "Corvel developers <corvel@corvel.org>")
execute_process(COMMAND date -u -R -d "${CORVEL_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE CORVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog.in ${CMAKE_BINARY_DIR}/generated/changelog
  @ONLY)
set(corvel_doc ${CMAKE_BINARY_DIR}/generated/doc)
file(MAKE_DIRECTORY ${corvel_doc})
execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/generated/changelog
  OUTPUT_FILE ${corvel_doc}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/data/debian/corvel.1
  OUTPUT_FILE ${corvel_doc}/corvel.1.gz COMMAND_ERROR_IS_FATAL ANY)
# The third-party notices, compressed as Debian wants documentation over 4 kB.
execute_process(COMMAND gzip -9nc ${CMAKE_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt
  OUTPUT_FILE ${corvel_doc}/THIRD-PARTY-NOTICES.txt.gz COMMAND_ERROR_IS_FATAL ANY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/packaging/THIRD-PARTY-NOTICES.txt)
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${corvel_doc}/changelog.gz
  ${corvel_doc}/THIRD-PARTY-NOTICES.txt.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${corvel_doc}/corvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
