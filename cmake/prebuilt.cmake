# Runs SCRIPT, which builds third-party libraries once per version set outside the tree (or
# finds them built), and sets OUT to the folder it prints last; NAME is for the messages, and
# the script's progress goes to LOG.
function(corvel_prebuilt script name log out)
  message(STATUS "${name}: building or reusing it (log: ${log})")
  execute_process(
    COMMAND bash "${script}"
    OUTPUT_VARIABLE output
    ERROR_FILE "${log}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Building ${name} failed; see ${log}")
  endif()
  string(STRIP "${output}" output)
  string(REGEX REPLACE ".*\n" "" output "${output}")
  set(${out} "${output}" PARENT_SCOPE)
endfunction()
