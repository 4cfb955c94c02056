# Runs the process-end probe ROUNDS times in MODE; each run must end within 20 s.
foreach(_round RANGE 1 ${ROUNDS})
  execute_process(COMMAND ${PROBE} ${MODE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "round ${_round}: ${rc}\n${out}${err}")
  endif()
endforeach()
message("${ROUNDS} rounds in mode ${MODE}: every process ended")
