# customscrollbar.* is listed by results.cmake.
target_sources(ui_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/templateeditor.h ${CMAKE_CURRENT_LIST_DIR}/templateeditor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templatetable.h ${CMAKE_CURRENT_LIST_DIR}/templatetable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templategatestable.h ${CMAKE_CURRENT_LIST_DIR}/templategatestable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templatetempotable.h ${CMAKE_CURRENT_LIST_DIR}/templatetempotable.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templateparamstable_delegate.h
    ${CMAKE_CURRENT_LIST_DIR}/templateparamstable_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templateparamstable_gateid_delegate.h
    ${CMAKE_CURRENT_LIST_DIR}/templateparamstable_gateid_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templateparamstable_distance_delegate.h
    ${CMAKE_CURRENT_LIST_DIR}/templateparamstable_distance_delegate.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templatedialog.h ${CMAKE_CURRENT_LIST_DIR}/templatedialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templatedialog.ui
    ${CMAKE_CURRENT_LIST_DIR}/templatenotedialog.h ${CMAKE_CURRENT_LIST_DIR}/templatenotedialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/templatenotedialog.ui
)
