# Main window: resize rules, the window as built, and the program's start.
lookout_add_test(tst_mainlayout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainlayout.cpp
  LIBS lookout_gateway_view
  TIMEOUT 30)
lookout_add_test(tst_monitormain
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_monitormain.cpp
  LIBS lookout_gateway_view_ui
  TIMEOUT 60)
lookout_add_test(tst_monitorstartup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_monitorstartup.cpp
  LIBS lookout_gateway_view_ui lookout_platform
  TIMEOUT 60)
