# Runs the dev host on a scenario with a wrong expectation: it must exit with 1 and report
# the expected and the received text with the bytes where they part.
execute_process(COMMAND ${HOST} run ${SCENARIO} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "exit code ${rc}, expected 1")
endif()
foreach(_line "预期: \"9.9.9\"" "收到: \"1.0.5\"" "从第 0 字节起: 预期 39 2E 39 2E 39，收到 31 2E 30 2E 35")
  string(FIND "${out}" "${_line}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "the report lacks: ${_line}")
  endif()
endforeach()
