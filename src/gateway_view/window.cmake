# Main window: resize rules (logic), the window, its small widgets, the
# session that wires the subsystems to it, the view the relay handlers act
# on, and the program's start.
list(APPEND LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/MainLayout.h)
list(APPEND UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MonitorWidgets.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorWidgets.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorMain.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorMain.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorSession.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorSession.h
  ${CMAKE_CURRENT_LIST_DIR}/MainWindowView.cpp ${CMAKE_CURRENT_LIST_DIR}/MainWindowView.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorStartUp.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorStartUp.h)

# The main window sits above the other subsystems: it uses the settings and
# the configuration reader (lookout_app), the relay link and dispatcher
# (lookout_relay), and the splash and debug window (lookout_tools_ui). The
# libraries are created after this list is read, so the link is deferred to
# the end of this folder.
cmake_language(DEFER CALL target_link_libraries lookout_gateway_view_ui
  PUBLIC lookout_app lookout_relay lookout_tools_ui)
