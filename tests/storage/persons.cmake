add_unit_test(tst_playergroup tst_playergroup.cpp storage_lib)
add_unit_test(tst_player tst_player.cpp storage_lib)
