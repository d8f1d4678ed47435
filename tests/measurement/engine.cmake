add_unit_test(tst_trainingengine tst_trainingengine.cpp measurement_lib)
add_unit_test(tst_trainingplayershandler tst_trainingplayershandler.cpp measurement_lib)
# The persons handler's parts on their own.
add_unit_test(tst_runresults tst_runresults.cpp measurement_lib)
add_unit_test(tst_beepscheduler tst_beepscheduler.cpp measurement_lib)
