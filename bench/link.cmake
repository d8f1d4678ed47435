# The watch of the receiver's port in the GUI thread (needs the receiver-emulator
# tool of the same build; prints figures, not a test).
add_executable(bench_portwatch ${CMAKE_CURRENT_LIST_DIR}/bench_portwatch.cpp)
target_link_libraries(bench_portwatch PRIVATE link_lib Qt5::SerialPort)
add_dependencies(bench_portwatch receiver-emulator)
