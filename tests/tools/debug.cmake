# Debug information window: the text and debug file rules, and the window.
lookout_add_test(tst_debuglog
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_debuglog.cpp
  LIBS lookout_tools
  TIMEOUT 30)
lookout_add_test(tst_debuginfo
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_debuginfo.cpp
  LIBS lookout_tools_ui
  TIMEOUT 60)
