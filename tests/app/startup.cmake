add_unit_test(tst_startup tst_startup.cpp app_lib)
