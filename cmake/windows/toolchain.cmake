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
if(NOT CORVEL_WINDOWS_SYSROOT)
  set(corvel_sysroot_log "${CMAKE_BINARY_DIR}/windows-sysroot.log")
  message(STATUS "Windows sysroot: building or reusing it (log: ${corvel_sysroot_log})")
  execute_process(
    COMMAND bash "${CMAKE_CURRENT_LIST_DIR}/../../scripts/windows/build_sysroot.sh"
    OUTPUT_VARIABLE corvel_sysroot_out
    ERROR_FILE "${corvel_sysroot_log}"
    RESULT_VARIABLE corvel_sysroot_result)
  if(NOT corvel_sysroot_result EQUAL 0)
    message(FATAL_ERROR "Building the Windows sysroot failed; see ${corvel_sysroot_log}")
  endif()
  string(STRIP "${corvel_sysroot_out}" corvel_sysroot_out)
  string(REGEX REPLACE ".*\n" "" CORVEL_WINDOWS_SYSROOT "${corvel_sysroot_out}")
endif()
set(CORVEL_WINDOWS_SYSROOT "${CORVEL_WINDOWS_SYSROOT}" CACHE PATH "Cross-built third-party libraries")
set(ENV{CORVEL_WINDOWS_SYSROOT} "${CORVEL_WINDOWS_SYSROOT}")

set(CMAKE_FIND_ROOT_PATH "${CORVEL_WINDOWS_SYSROOT}" /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
