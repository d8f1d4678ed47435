# A whole session through the real application and the receiver emulator.
add_unit_test(tst_trainingsession tst_trainingsession.cpp app_lib)
# The link connects twice and each sprint plays in real time.
set_tests_properties(tst_trainingsession PROPERTIES TIMEOUT 90)

# The same session in a real X server (Xvfb), as a trainer's desktop shows it.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
    add_test(NAME tst_trainingsession_xvfb
             COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x1000x24" $<TARGET_FILE:tst_trainingsession>)
    set_tests_properties(tst_trainingsession_xvfb PROPERTIES
        TIMEOUT 90
        ENVIRONMENT "QT_QPA_PLATFORM=xcb;LSAN_OPTIONS=suppressions=${QUENDAL_LSAN_SUPPRESSIONS};ASAN_OPTIONS=${QUENDAL_ASAN_OPTIONS}")
endif()
