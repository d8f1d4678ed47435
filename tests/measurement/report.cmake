# Training file and spreadsheet report.
add_unit_test(tst_trainingfile tst_trainingfile.cpp measurement_lib)

# tst_report leaves its scenario workbooks in report_out; check_report.py reads
# them with openpyxl, a reader independent of the writing library.
set(QUENDAL_REPORT_OUT "${CMAKE_CURRENT_BINARY_DIR}/report_out")
add_unit_test(tst_report tst_report.cpp measurement_lib)
target_compile_definitions(tst_report PRIVATE QUENDAL_REPORT_OUT="${QUENDAL_REPORT_OUT}")
set_tests_properties(tst_report PROPERTIES FIXTURES_SETUP report_workbooks)
add_test(NAME tst_report_openpyxl
         COMMAND /usr/bin/python3 ${CMAKE_CURRENT_SOURCE_DIR}/check_report.py ${QUENDAL_REPORT_OUT})
set_tests_properties(tst_report_openpyxl PROPERTIES FIXTURES_REQUIRED report_workbooks TIMEOUT 90)
