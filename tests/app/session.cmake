# A whole session through the real application and the receiver emulator.
add_unit_test(tst_trainingsession tst_trainingsession.cpp app_lib)
# The link connects twice and each sprint plays in real time.
set_tests_properties(tst_trainingsession PROPERTIES TIMEOUT 300)
