# The whole program's start-up to its first drawn window (prints its figures; not a test).
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/bench_startup.cpp)
target_link_libraries(bench_startup PRIVATE app_lib Qt5::Widgets)
