target_sources(storage_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/systempreferences.h
    ${CMAKE_CURRENT_LIST_DIR}/systempreferencies.h ${CMAKE_CURRENT_LIST_DIR}/systempreferencies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/speedcomputation.h ${CMAKE_CURRENT_LIST_DIR}/speedcomputation.cpp
)
