# Cross-builds for 64-bit Windows with MinGW-w64. The posix thread model is the one whose
# libstdc++ has std::jthread and std::promise; -static keeps the program free of MinGW DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The third-party libraries come from a sysroot built once per version set outside the tree.
# try_compile re-reads this file in a fresh scope: the environment carries the answer there.
if(NOT CORVEL_WINDOWS_SYSROOT AND DEFINED ENV{CORVEL_WINDOWS_SYSROOT})
  set(CORVEL_WINDOWS_SYSROOT "$ENV{CORVEL_WINDOWS_SYSROOT}")
endif()
# A build folder configured before this file remembered what it found kept only the path.
if(NOT DEFINED CORVEL_FOUND_SYSROOT AND NOT DEFINED ENV{CORVEL_WINDOWS_SYSROOT} AND
   CORVEL_WINDOWS_SYSROOT MATCHES "/windows-sysroot-[0-9a-f]+$")
  set(CORVEL_FOUND_SYSROOT "${CORVEL_WINDOWS_SYSROOT}")
endif()
# One this file found before is asked for again at every configure: a new version set or recipe
# means a new sysroot, and what was found in the old one is looked for anew.
if(NOT CORVEL_WINDOWS_SYSROOT OR "${CORVEL_WINDOWS_SYSROOT}" STREQUAL "${CORVEL_FOUND_SYSROOT}")
  include(${CMAKE_CURRENT_LIST_DIR}/../prebuilt.cmake)
  corvel_prebuilt("${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/build_sysroot.sh"
    "Windows sysroot" "${CMAKE_BINARY_DIR}/windows-sysroot.log" corvel_sysroot_now)
  if(CORVEL_FOUND_SYSROOT AND NOT corvel_sysroot_now STREQUAL CORVEL_FOUND_SYSROOT)
    get_cmake_property(corvel_cached CACHE_VARIABLES)
    foreach(corvel_entry IN LISTS corvel_cached)
      get_property(corvel_value CACHE "${corvel_entry}" PROPERTY VALUE)
      string(FIND "${corvel_value}" "${CORVEL_FOUND_SYSROOT}" corvel_at)
      if(corvel_at EQUAL 0)
        unset("${corvel_entry}" CACHE)
      endif()
    endforeach()
  endif()
  set(CORVEL_WINDOWS_SYSROOT "${corvel_sysroot_now}" CACHE PATH "Cross-built third-party libraries"
      FORCE)
  set(CORVEL_FOUND_SYSROOT "${corvel_sysroot_now}" CACHE INTERNAL "The sysroot this file found")
  set(CORVEL_WINDOWS_SYSROOT "${corvel_sysroot_now}")
endif()
set(CORVEL_WINDOWS_SYSROOT "${CORVEL_WINDOWS_SYSROOT}" CACHE PATH "Cross-built third-party libraries")
set(ENV{CORVEL_WINDOWS_SYSROOT} "${CORVEL_WINDOWS_SYSROOT}")

set(CMAKE_FIND_ROOT_PATH "${CORVEL_WINDOWS_SYSROOT}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
