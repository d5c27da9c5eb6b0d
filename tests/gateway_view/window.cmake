# Main window: resize rules, the window as built, the program's start, the
# view the relay handlers act on, and the window against the relay simulator.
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
lookout_add_test(tst_mainwindowview
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_mainwindowview.cpp
  LIBS lookout_gateway_view_ui
  TIMEOUT 60)

# The whole window end to end against the relay simulator, when it is built.
if(TARGET relay-sim)
  lookout_add_test(tst_monitorwithsim
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_monitorwithsim.cpp
    LIBS lookout_gateway_view_ui
    TIMEOUT 60)
  target_compile_definitions(tst_monitorwithsim PRIVATE RELAY_SIM="$<TARGET_FILE:relay-sim>")
  add_dependencies(tst_monitorwithsim relay-sim)
endif()
