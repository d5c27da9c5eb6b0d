# Fails when BINARY needs a library matching LIBRARY at start (its DT_NEEDED
# entries, as readelf shows them): that library is to be loaded on first use.
execute_process(COMMAND readelf -d ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${BINARY} failed")
endif()
if(NOT dynamic MATCHES "libQt6Core")
  message(FATAL_ERROR "${BINARY}: no libQt6Core among its libraries; is this the right file?")
endif()
if(dynamic MATCHES "${LIBRARY}")
  message(FATAL_ERROR "${BINARY} needs ${CMAKE_MATCH_0} at start:\n${dynamic}")
endif()
message(STATUS "${BINARY}: ${LIBRARY} not needed at start")
