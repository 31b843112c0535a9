# A mode that is not built yet says so on standard error and exits with status 2.
# The client mode opens a window; its start is checked under Xvfb (tests/ui); the
# balance report has its own tests (balance_test.cpp).
foreach(args "--server")
  separate_arguments(argv UNIX_COMMAND "${args}")
  execute_process(COMMAND ${VESKO} ${argv} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "vesko ${args}: exit status ${rc}, expected 2")
  endif()
  if(err STREQUAL "" OR NOT out STREQUAL "")
    message(FATAL_ERROR "vesko ${args}: expected a message on standard error only (out='${out}', err='${err}')")
  endif()
endforeach()
