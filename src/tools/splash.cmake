# Splash window shown during start-up, and the one way the program ends.
list(APPEND UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/frmSplash.cpp ${CMAKE_CURRENT_LIST_DIR}/frmSplash.h
  ${CMAKE_CURRENT_LIST_DIR}/EndProgram.cpp ${CMAKE_CURRENT_LIST_DIR}/EndProgram.h)
