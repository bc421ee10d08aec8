# The Debian package (cpack --preset package): corvel_<version>_amd64.deb from what
# cmake --install puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvel")
set(CPACK_PACKAGE_CONTACT ${CORVEL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "offline workspace for writing research papers in LaTeX")
set(CPACK_PACKAGE_DESCRIPTION
  "Corvel keeps one research paper - its structured draft, sources and LaTeX\n"
  "project - in an encrypted vault on the local machine. It compiles with the TeX\n"
  "programs installed on the system and can ask an AI model for a review after\n"
  "showing exactly what will be sent.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION tex)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl and libsecret are opened at run time, so shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libcurl4 (>= 7.16.2), libsecret-1-0 (>= 0.18)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "latexmk, texlive-latex-recommended, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
# dpkg's own triggers refresh the icon cache and the desktop database; no maintainer scripts.

include(CPack)
