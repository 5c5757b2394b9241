target_sources(kelvorin_platform_qt PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/printer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_printer_backend.cpp)
