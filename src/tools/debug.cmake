# Debug information window: the collected text and the debug file (logic),
# and the window DebugInfo (widgets).
list(APPEND LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DebugLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DebugLog.h)
list(APPEND UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/DebugInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DebugInfo.h)
