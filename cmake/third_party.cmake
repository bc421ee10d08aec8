# The libraries of the PDF view (poppler's C++ frontend), SyncTeX, spelling (Hunspell), zips
# (libzip) and word diffs (dtl, header-only), each behind one corvel::<name> target so a module
# names the same target on both systems. On Linux they come from Debian's -dev packages; on
# Windows from the cross-built sysroot (cmake/windows/third_party.cmake).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/third_party.cmake)
else()
  pkg_check_modules(POPPLER_CPP REQUIRED IMPORTED_TARGET poppler-cpp)
  # poppler's core (libpoppler-private-dev), for the checks that read a PDF's objects.
  pkg_check_modules(POPPLER_CORE REQUIRED IMPORTED_TARGET poppler)
  pkg_check_modules(SYNCTEX REQUIRED IMPORTED_TARGET synctex)
  pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
  pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
  find_path(DTL_INCLUDE_DIR dtl/dtl.hpp REQUIRED)

  add_library(corvel::poppler INTERFACE IMPORTED)
  target_link_libraries(corvel::poppler INTERFACE PkgConfig::POPPLER_CPP PkgConfig::POPPLER_CORE)
  add_library(corvel::synctex INTERFACE IMPORTED)
  target_link_libraries(corvel::synctex INTERFACE PkgConfig::SYNCTEX)
  add_library(corvel::hunspell INTERFACE IMPORTED)
  target_link_libraries(corvel::hunspell INTERFACE PkgConfig::HUNSPELL)
  add_library(corvel::zip INTERFACE IMPORTED)
  target_link_libraries(corvel::zip INTERFACE PkgConfig::LIBZIP)
  add_library(corvel::dtl INTERFACE IMPORTED)
  target_include_directories(corvel::dtl INTERFACE ${DTL_INCLUDE_DIR})
endif()
