# Rest-clock tick and run finish with the results table listening (prints its
# figures beside their floors; not a test).
add_executable(bench_resttick ${CMAKE_CURRENT_LIST_DIR}/bench_resttick.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/testworkdir.cpp)
target_include_directories(bench_resttick PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_resttick PRIVATE ui_lib Qt5::Widgets)
