add_unit_test(tst_applicationstatehandler tst_applicationstatehandler.cpp core_lib)
add_unit_test(tst_igui tst_igui.cpp core_lib Qt5::Widgets)
add_unit_test(tst_helpers tst_helpers.cpp core_lib)
add_unit_test(tst_painterhelpers tst_painterhelpers.cpp core_lib)
