# The Windows side of cmake/third_party.cmake: the same corvel::<name> targets over the
# libraries cross-built into the sysroot (scripts/windows/build_sysroot.sh).
foreach(name poppler synctex hunspell zip dtl)
  add_library(corvel::${name} INTERFACE IMPORTED)
endforeach()
