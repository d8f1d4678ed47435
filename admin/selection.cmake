# Choosing the persons of a training: the groups and persons window and its selector.
target_sources(admin_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/grouppersondialog.h ${CMAKE_CURRENT_LIST_DIR}/grouppersondialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/grouppersondialog.ui
    ${CMAKE_CURRENT_LIST_DIR}/playersselector_tree.h ${CMAKE_CURRENT_LIST_DIR}/playersselector_tree.cpp
)
