target_sources(link_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ser_com_messages.h ${CMAKE_CURRENT_LIST_DIR}/ser_com_messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extdisplaydata.h
    ${CMAKE_CURRENT_LIST_DIR}/connectionstate.h
    ${CMAKE_CURRENT_LIST_DIR}/serialcommunication.h ${CMAKE_CURRENT_LIST_DIR}/serialcommunication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/txmsgsender.h ${CMAKE_CURRENT_LIST_DIR}/txmsgsender.cpp
    ${CMAKE_CURRENT_LIST_DIR}/receiverportsource.h ${CMAKE_CURRENT_LIST_DIR}/receiverportsource.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serialchecker.h ${CMAKE_CURRENT_LIST_DIR}/serialchecker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/portremovalwatcher.h ${CMAKE_CURRENT_LIST_DIR}/portremovalwatcher.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rf_master.h ${CMAKE_CURRENT_LIST_DIR}/rf_master.cpp
    ${CMAKE_CURRENT_LIST_DIR}/externaldisplay.h ${CMAKE_CURRENT_LIST_DIR}/externaldisplay.cpp
)
