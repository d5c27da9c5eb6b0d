# Main window: resize rules (logic), the window, its small widgets and the
# program's start.
list(APPEND LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MainLayout.cpp ${CMAKE_CURRENT_LIST_DIR}/MainLayout.h)
list(APPEND UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/MonitorWidgets.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorWidgets.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorMain.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorMain.h
  ${CMAKE_CURRENT_LIST_DIR}/MonitorStartUp.cpp ${CMAKE_CURRENT_LIST_DIR}/MonitorStartUp.h)

# The main window sits above the other subsystems: it uses the settings and
# the configuration reader (lookout_app) and the splash (lookout_tools_ui).
# The libraries are created after this list is read, so the link is deferred
# to the end of this folder.
cmake_language(DEFER CALL target_link_libraries lookout_gateway_view_ui
  PUBLIC lookout_app lookout_tools_ui)
