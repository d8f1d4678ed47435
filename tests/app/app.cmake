add_unit_test(tst_wiring tst_wiring.cpp app_lib)

# The application's own main() with a fault scheduled into its event loop.
add_executable(quendal_faultchild ${CMAKE_SOURCE_DIR}/app/main.cpp faultinjector.cpp)
target_link_libraries(quendal_faultchild PRIVATE app_lib)

add_unit_test(tst_main tst_main.cpp Qt5::Core)
add_dependencies(tst_main quendal_faultchild)
target_compile_definitions(tst_main PRIVATE QUENDAL_FAULT_CHILD="$<TARGET_FILE:quendal_faultchild>")
