# The administration centre and the dialogs it opens.
target_sources(admin_lib PRIVATE
    # Line-edit validators shared by these dialogs and the template editor above.
    ${CMAKE_CURRENT_LIST_DIR}/inputvalidators.h ${CMAKE_CURRENT_LIST_DIR}/inputvalidators.cpp
    ${CMAKE_CURRENT_LIST_DIR}/addgroupdialog.h ${CMAKE_CURRENT_LIST_DIR}/addgroupdialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/addgroupdialog.ui
    ${CMAKE_CURRENT_LIST_DIR}/groupdetails_dialog.h ${CMAKE_CURRENT_LIST_DIR}/groupdetails_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/groupdetails_dialog.ui
)
target_sources(admin_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/rfideditbox.h ${CMAKE_CURRENT_LIST_DIR}/rfideditbox.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rfideditbox.ui
    ${CMAKE_CURRENT_LIST_DIR}/rfiddialog.h ${CMAKE_CURRENT_LIST_DIR}/rfiddialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rfiddialog.ui
)
# Settings dialogs and the about box.
target_sources(admin_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/systemsettings_dialog.h ${CMAKE_CURRENT_LIST_DIR}/systemsettings_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/systemsettings_dialog.ui
    ${CMAKE_CURRENT_LIST_DIR}/beepingdialog.h ${CMAKE_CURRENT_LIST_DIR}/beepingdialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/beepingdialog.ui
    ${CMAKE_CURRENT_LIST_DIR}/externaldisplaysettings_dialog.h ${CMAKE_CURRENT_LIST_DIR}/externaldisplaysettings_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aboutdialog.h ${CMAKE_CURRENT_LIST_DIR}/aboutdialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aboutdialog.ui
)
target_sources(admin_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/playerdetailsdialog.h ${CMAKE_CURRENT_LIST_DIR}/playerdetailsdialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/playerdetailsdialog.ui
)
target_sources(admin_lib PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/admincenter.h ${CMAKE_CURRENT_LIST_DIR}/admincenter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/admincenter.ui
)
