# The layout store every window and dialog keeps its geometry in; it lives with
# the administration dialogs, the lowest widget layer the main window's views
# and those dialogs both reach.
target_sources(admin_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/windowplacement.h ${CMAKE_CURRENT_LIST_DIR}/windowplacement.cpp
)
