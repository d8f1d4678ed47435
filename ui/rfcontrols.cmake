target_sources(ui_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/rfcomwidgets.h ${CMAKE_CURRENT_LIST_DIR}/rfcomwidgets.cpp
)
