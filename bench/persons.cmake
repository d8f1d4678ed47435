# Start-up load of a large persons database (prints its figures; not a test).
add_executable(bench_persons_load ${CMAKE_CURRENT_LIST_DIR}/bench_persons_load.cpp)
# The persons database is an iGui controller: its header needs the widgets headers.
target_link_libraries(bench_persons_load PRIVATE storage_lib Qt5::Widgets)
