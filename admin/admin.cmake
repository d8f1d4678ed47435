target_sources(admin_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/picture.h ${CMAKE_CURRENT_LIST_DIR}/picture.cpp
)
