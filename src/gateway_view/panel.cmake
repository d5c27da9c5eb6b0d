# Span panel: the channel cell model and colour rules (logic), the painted
# panel, its legend and the group colour controls (widgets).
list(APPEND LOGIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Colours.cpp ${CMAKE_CURRENT_LIST_DIR}/Colours.h
  ${CMAKE_CURRENT_LIST_DIR}/ChannelTable.cpp ${CMAKE_CURRENT_LIST_DIR}/ChannelTable.h)
list(APPEND UI_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/ChannelPanel.cpp ${CMAKE_CURRENT_LIST_DIR}/ChannelPanel.h
  ${CMAKE_CURRENT_LIST_DIR}/GroupColorSetup.cpp ${CMAKE_CURRENT_LIST_DIR}/GroupColorSetup.h
  ${CMAKE_CURRENT_LIST_DIR}/GroupColorMenu.cpp ${CMAKE_CURRENT_LIST_DIR}/GroupColorMenu.h)
