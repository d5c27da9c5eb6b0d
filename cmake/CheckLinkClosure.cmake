cmake_minimum_required(VERSION 3.25)
# Fails when a target's link closure (CLOSURE, comma-separated) holds one of
# the FORBIDDEN libraries (comma-separated).
string(REPLACE "," ";" closure "${CLOSURE}")
string(REPLACE "," ";" forbidden "${FORBIDDEN}")
if(NOT closure)
  message(FATAL_ERROR "empty link closure")
endif()
foreach(lib ${forbidden})
  if(lib IN_LIST closure)
    message(FATAL_ERROR "the link closure holds ${lib}: ${CLOSURE}")
  endif()
endforeach()
message(STATUS "link closure: ${CLOSURE}")
