# Runs the process-end probe ROUNDS times in MODE; each run must end within 20 s. A run that
# ends with a crash is counted, and fails the test where STRICT is set (natively). Under Wine
# about one process in a hundred that exits with the plugin's threads alive ends with a
# segmentation fault of the Wine process itself, not of a Windows program, after the probe's
# last line; its cause is not known (docs/reliability.md), so there only a hang fails.
set(_crashes 0)
foreach(_round RANGE 1 ${ROUNDS})
  execute_process(COMMAND ${PROBE} ${MODE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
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
