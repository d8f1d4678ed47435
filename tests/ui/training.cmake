# Training commands, persons buttons and the exit question of the main window.
add_unit_test(tst_trainingui tst_trainingui.cpp ui_lib)
