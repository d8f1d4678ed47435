target_sources(ui_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/customscrollbar.h ${CMAKE_CURRENT_LIST_DIR}/customscrollbar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/playerstable_widgets.h ${CMAKE_CURRENT_LIST_DIR}/playerstable_widgets.cpp
    ${CMAKE_CURRENT_LIST_DIR}/playerstable.h ${CMAKE_CURRENT_LIST_DIR}/playerstable.cpp
)
