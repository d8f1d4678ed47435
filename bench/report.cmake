# Save, open and export of a large training (prints its figures; not a test).
add_executable(bench_training ${CMAKE_CURRENT_LIST_DIR}/bench_training.cpp)
target_link_libraries(bench_training PRIVATE measurement_lib Qt5::Widgets)
