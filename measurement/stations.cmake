target_sources(measurement_lib PRIVATE
    stationtypes.h stationtypes.cpp
    stationconnectionstates.h stationconnectionstates.cpp
    stationmessage_base.h
    stationmessage_stationdata.h stationmessage_stationdata.cpp
    eventsgroup.h eventsgroup.cpp
    runstationevents.h runstationevents.cpp
    run.h run.cpp
    rungeneral.h rungeneral.cpp
    runshuttle.h runshuttle.cpp
    runlap.h runlap.cpp
    runfactory.h runfactory.cpp
    trainingplayeritem.h trainingplayeritem.cpp
    station.h station.cpp
    stationhandler.h stationhandler.cpp
)
