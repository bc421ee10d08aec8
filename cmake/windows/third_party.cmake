# The Windows side of cmake/third_party.cmake: the same corvel::<name> targets over the static
# libraries cross-built into the sysroot (scripts/windows/build_sysroot.sh). Static archives
# carry no record of what they need, so each target lists its full link line, in link order.
set(corvel_sysroot_lib ${CORVEL_WINDOWS_SYSROOT}/lib)
set(corvel_sysroot_include ${CORVEL_WINDOWS_SYSROOT}/include)

# corvel_sysroot_library(<target> <archive names...> [INCLUDES dirs...] [DEFINES defs...]
#                        [SYSTEM windows libraries...])
function(corvel_sysroot_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDES;DEFINES;SYSTEM")
  add_library(${target} INTERFACE IMPORTED)
  set(archives)
  foreach(name IN LISTS arg_UNPARSED_ARGUMENTS)
    set(archive ${corvel_sysroot_lib}/lib${name}.a)
    if(NOT EXISTS ${archive})
      message(FATAL_ERROR "The Windows sysroot lacks ${archive}: rebuild it (scripts/windows/build_sysroot.sh)")
    endif()
    list(APPEND archives ${archive})
  endforeach()
  target_link_libraries(${target} INTERFACE ${archives} ${arg_SYSTEM})
  target_include_directories(${target} INTERFACE ${arg_INCLUDES})
  target_compile_definitions(${target} INTERFACE ${arg_DEFINES})
endfunction()

# poppler-cpp over poppler's core (whose headers the PDF checks read too), its image decoders,
# the small iconv and the sysroot's FreeType; gdi32 for its Windows font lookup.
corvel_sysroot_library(corvel::poppler poppler-cpp poppler iconv jpeg openjp2 png16 freetype z
  INCLUDES ${corvel_sysroot_include}/poppler/cpp ${corvel_sysroot_include}/poppler
           ${corvel_sysroot_include}
  DEFINES OPJ_STATIC
  SYSTEM gdi32 advapi32)
corvel_sysroot_library(corvel::synctex synctex z
  INCLUDES ${corvel_sysroot_include}/synctex ${corvel_sysroot_include}
  SYSTEM shlwapi)
corvel_sysroot_library(corvel::hunspell hunspell-1.7
  INCLUDES ${corvel_sysroot_include}/hunspell ${corvel_sysroot_include}
  DEFINES HUNSPELL_STATIC)
corvel_sysroot_library(corvel::zip zip z
  INCLUDES ${corvel_sysroot_include}
  SYSTEM bcrypt advapi32)
add_library(corvel::dtl INTERFACE IMPORTED)
target_include_directories(corvel::dtl INTERFACE ${CORVEL_WINDOWS_SYSROOT}/dtl/include)

# The spelling dictionaries ship beside corvel.exe in dictionaries/ (en_US.aff, en_US.dic,
# en_GB.aff, en_GB.dic), from Debian's hunspell-en-us and hunspell-en-gb packages; the build
# folder holds the same layout, so corvel.exe there finds them too.
set(CORVEL_DICTIONARY_DIR ${CMAKE_BINARY_DIR}/dictionaries)
set(corvel_dictionaries)
foreach(file en_US.aff en_US.dic en_GB.aff en_GB.dic)
  # Debian may make these links into another package's folder: the copy takes the contents.
  file(REAL_PATH /usr/share/hunspell/${file} source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: install hunspell-en-us and hunspell-en-gb")
  endif()
  add_custom_command(OUTPUT ${CORVEL_DICTIONARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${CORVEL_DICTIONARY_DIR}/${file}
    DEPENDS ${source} VERBATIM)
  list(APPEND corvel_dictionaries ${CORVEL_DICTIONARY_DIR}/${file})
endforeach()
add_custom_target(corvel_dictionaries ALL DEPENDS ${corvel_dictionaries})
