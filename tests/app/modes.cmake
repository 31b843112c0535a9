# A command line the server does not understand is refused on standard error
# with exit status 2, before anything listens. The server itself is tested end
# to end (tests/net/e2e); the client mode opens a window and is checked under
# Xvfb (tests/ui); the balance report has its own tests (balance_test.cpp).
foreach(args "--server --port" "--server --port 70000" "--server --port tres" "--server --tls-cert a.pem"
             "--server --hola 1")
  separate_arguments(argv UNIX_COMMAND "${args}")
  execute_process(COMMAND ${VESKO} ${argv} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "vesko ${args}: exit status ${rc}, expected 2")
  endif()
  if(err STREQUAL "" OR NOT out STREQUAL "")
    message(FATAL_ERROR "vesko ${args}: expected a message on standard error only (out='${out}', err='${err}')")
  endif()
endforeach()
