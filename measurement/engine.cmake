target_sources(measurement_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/trainingplayershandler.h ${CMAKE_CURRENT_LIST_DIR}/trainingplayershandler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trainingplayershandler_persons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/coursegeometry.h ${CMAKE_CURRENT_LIST_DIR}/coursegeometry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runresults.h ${CMAKE_CURRENT_LIST_DIR}/runresults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/beepscheduler.h ${CMAKE_CURRENT_LIST_DIR}/beepscheduler.cpp
    ${CMAKE_CURRENT_LIST_DIR}/traininghandler.h ${CMAKE_CURRENT_LIST_DIR}/traininghandler.cpp
)
# The training file's code defines the file operations of the training handler;
# until it exists they answer "not available".
if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/trainingfile.cpp)
    target_sources(measurement_lib PRIVATE ${CMAKE_CURRENT_LIST_DIR}/traininghandler_filestub.cpp)
endif()
