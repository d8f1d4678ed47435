# Training file and spreadsheet report; the workbook is written with libxlsxwriter.
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
target_sources(measurement_lib PRIVATE
    trainingfile.cpp
    xlsxformat.h xlsxformat.cpp
    xlsxdocument.h xlsxdocument.cpp
    trainingreport.h trainingreport.cpp
    dataexporter.h dataexporter.cpp
)
target_link_libraries(measurement_lib PRIVATE PkgConfig::XLSXWRITER)
