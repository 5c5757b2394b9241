find_package(Cups REQUIRED)
target_sources(kelvorin_platform_qt PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/cups_queue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/printer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_printer_backend.cpp)
# Jobs are followed through libcups, whose types the queue's header shows.
target_link_libraries(kelvorin_platform_qt PUBLIC Cups::Cups)
