# Course view, its drawing objects, the stopwatch and the leaderboard.
add_unit_test(tst_templateobjects tst_templateobjects.cpp ui_lib)
add_unit_test(tst_trainingrenderer tst_trainingrenderer.cpp ui_lib)
add_unit_test(tst_clockdialog tst_clockdialog.cpp ui_lib)
add_unit_test(tst_leaderboard tst_leaderboard.cpp ui_lib)
