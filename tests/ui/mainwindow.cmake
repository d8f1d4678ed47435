add_unit_test(tst_mainwindow tst_mainwindow.cpp ui_lib)
