# Span panel: colour rules, the channel cell model, the painted panel and
# the group colour controls.
lookout_add_test(tst_colours
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_colours.cpp
  LIBS lookout_gateway_view TIMEOUT 30)
lookout_add_test(tst_channeltable
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_channeltable.cpp
  LIBS lookout_gateway_view TIMEOUT 30)
lookout_add_test(tst_channelpanel
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_channelpanel.cpp
  LIBS lookout_gateway_view_ui TIMEOUT 60)
lookout_add_test(tst_groupcolors
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_groupcolors.cpp
  LIBS lookout_gateway_view_ui TIMEOUT 60)
