# Runs the process-end probe ROUNDS times in MODE; each run must end within 20 s. A run that
# ends with a crash is counted, and fails the test where STRICT is set (natively). Under Wine
# a few processes in a hundred that exit with the plugin's threads alive end with a
# segmentation fault of the Wine process itself, not of a Windows program, after the probe's
# last line; its cause is not known (docs/reliability.md), so there only a hang fails.
#
# The probe's output goes to a file, not a pipe: under Wine the first program of a session
# starts the prefix's services, which inherit its output handles and keep a pipe open long
# after the program has ended.
set(_crashes 0)
set(_log "${CMAKE_CURRENT_BINARY_DIR}/process_end_${MODE}.log")
foreach(_round RANGE 1 ${ROUNDS})
  execute_process(COMMAND ${PROBE} ${MODE} RESULT_VARIABLE rc OUTPUT_FILE "${_log}" ERROR_FILE "${_log}.err" TIMEOUT 20)
  file(READ "${_log}" out)
  file(READ "${_log}.err" err)
  if(rc MATCHES "timeout")
    message(FATAL_ERROR "round ${_round}: the process did not end\n${out}${err}")
  endif()
  if(NOT rc EQUAL 0)
    math(EXPR _crashes "${_crashes} + 1")
    message("round ${_round}: ${rc}")
    if(STRICT)
      message(FATAL_ERROR "round ${_round}: ${rc}\n${out}${err}")
    endif()
  endif()
endforeach()
message("${ROUNDS} rounds in mode ${MODE}: every process ended, ${_crashes} with a crash")
