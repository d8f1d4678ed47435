target_sources(ui_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/clicklabel.h ${CMAKE_CURRENT_LIST_DIR}/clicklabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow.h ${CMAKE_CURRENT_LIST_DIR}/mainwindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mainwindow.ui
    # Compiled into this static library: executables call Q_INIT_RESOURCE(resources).
    ${CMAKE_SOURCE_DIR}/resources/resources.qrc
)
