# Training file and spreadsheet report.
add_unit_test(tst_trainingfile tst_trainingfile.cpp measurement_lib)
