# The watch of the receiver's port in the GUI thread (needs the receiver-emulator
# tool of the same build) and the cost of the system log per line and per station
# message (prints figures; not tests).
add_executable(bench_portwatch ${CMAKE_CURRENT_LIST_DIR}/bench_portwatch.cpp)
target_link_libraries(bench_portwatch PRIVATE link_lib Qt5::SerialPort)
add_dependencies(bench_portwatch receiver-emulator)

add_executable(bench_log ${CMAKE_CURRENT_LIST_DIR}/bench_log.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/stationreportbuilder.cpp)
target_include_directories(bench_log PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
target_link_libraries(bench_log PRIVATE measurement_lib)
