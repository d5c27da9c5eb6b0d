# Splash window.
lookout_add_test(tst_frmsplash
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_frmsplash.cpp
  LIBS lookout_tools_ui
  TIMEOUT 30)
