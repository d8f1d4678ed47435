# Course view with the live run, the stopwatch and the leaderboard windows.
target_sources(ui_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/templateobjects.h ${CMAKE_CURRENT_LIST_DIR}/templateobjects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trainingrenderer.h ${CMAKE_CURRENT_LIST_DIR}/trainingrenderer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scaleablelabel.h ${CMAKE_CURRENT_LIST_DIR}/scaleablelabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clock_dialog.h ${CMAKE_CURRENT_LIST_DIR}/clock_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clock_dialog.ui
    ${CMAKE_CURRENT_LIST_DIR}/leaderboarddialog.h ${CMAKE_CURRENT_LIST_DIR}/leaderboarddialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leaderboarddialog.ui
)
