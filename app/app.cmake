# The composition root is a library so tests can build and tear it down.
add_library(app_lib STATIC
    ${CMAKE_CURRENT_LIST_DIR}/applicationhandler.h ${CMAKE_CURRENT_LIST_DIR}/applicationhandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/componentwiring.h ${CMAKE_CURRENT_LIST_DIR}/componentwiring.cpp
)
target_include_directories(app_lib PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(app_lib PUBLIC ui_lib admin_lib measurement_lib Qt5::Widgets)

add_executable(quendal ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(quendal PRIVATE app_lib)
