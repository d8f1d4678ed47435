# Processing cost of a long training through the station handler and the persons
# handler (prints its figures; not a test). The station reports are made by the
# same builder the tests use.
add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/bench_engine.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/stationreportbuilder.cpp)
target_include_directories(bench_engine PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_engine PRIVATE measurement_lib Qt5::Widgets)
