# The administration centre and its dialogs.
add_unit_test(tst_groupnamedialogs tst_groupnamedialogs.cpp admin_lib)
add_unit_test(tst_settingsdialogs tst_settingsdialogs.cpp admin_lib)
# Links the main window's library for the compiled-in pictures.
add_unit_test(tst_admincenter tst_admincenter.cpp admin_lib ui_lib)
add_unit_test(tst_playerdetailsdialog tst_playerdetailsdialog.cpp admin_lib)
add_unit_test(tst_rfiddialogs tst_rfiddialogs.cpp admin_lib)
