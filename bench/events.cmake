# Reading a large events group of a training file (prints its figures; not a test).
add_executable(bench_events_read ${CMAKE_CURRENT_LIST_DIR}/bench_events_read.cpp)
target_link_libraries(bench_events_read PRIVATE measurement_lib Qt5::Widgets)
