target_sources(storage_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/playergroup.h ${CMAKE_CURRENT_LIST_DIR}/playergroup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/player.h ${CMAKE_CURRENT_LIST_DIR}/player.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rfidmanager.h ${CMAKE_CURRENT_LIST_DIR}/rfidmanager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/playersdatabase.h ${CMAKE_CURRENT_LIST_DIR}/playersdatabase.cpp
)
