# Training commands of the toolbar and the training date label.
target_sources(ui_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trainingui.h ${CMAKE_CURRENT_LIST_DIR}/trainingui.cpp
)
