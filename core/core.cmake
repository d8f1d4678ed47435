target_sources(core_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/appstate.h
    ${CMAKE_CURRENT_LIST_DIR}/applicationstatehandler.h ${CMAKE_CURRENT_LIST_DIR}/applicationstatehandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/guitypes.h
    ${CMAKE_CURRENT_LIST_DIR}/igui.h ${CMAKE_CURRENT_LIST_DIR}/igui.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rfcountrynorm.h
    ${CMAKE_CURRENT_LIST_DIR}/tablevalues.h
    ${CMAKE_CURRENT_LIST_DIR}/helpers.h ${CMAKE_CURRENT_LIST_DIR}/helpers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/atomicfile.h ${CMAKE_CURRENT_LIST_DIR}/atomicfile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/painterhelpers.h ${CMAKE_CURRENT_LIST_DIR}/painterhelpers.cpp
)
