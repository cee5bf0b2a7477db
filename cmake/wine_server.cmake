# Included by ctest before the tests of a Windows build run under Wine: Wine's server is started
# here, detached from every test, so that no test's output pipe is held open by the server that
# its first program started (ctest would wait for that test until the server ends), and it stays
# for a while after the last program, so that the tests do not start it again and again.
find_program(WINE_SERVER wineserver)
if(WINE_SERVER)
  execute_process(COMMAND ${WINE_SERVER} -p30 INPUT_FILE /dev/null OUTPUT_FILE /dev/null
                  ERROR_FILE /dev/null)
endif()
