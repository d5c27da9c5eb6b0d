# Fails when BINARY needs Qt Gui or Qt Widgets at run time (its DT_NEEDED
# entries, as readelf shows them).
execute_process(COMMAND readelf -d ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf -d ${BINARY} failed")
endif()
if(NOT dynamic MATCHES "libQt6Core")
  message(FATAL_ERROR "${BINARY}: no libQt6Core among its libraries; is this the right file?")
endif()
if(dynamic MATCHES "libQt6(Gui|Widgets|OpenGL)")
  message(FATAL_ERROR "${BINARY} needs ${CMAKE_MATCH_0}:\n${dynamic}")
endif()
message(STATUS "${BINARY}: no Qt Gui or Widgets")
