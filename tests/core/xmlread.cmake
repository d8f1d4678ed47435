add_unit_test(tst_xmlread tst_xmlread.cpp core_lib)
