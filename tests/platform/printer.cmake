# The printer object, over a test double of the system's printing support.
if(KELVORIN_BUILD_GUI)
    kelvorin_add_qtest(printer_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/printer_test.cpp
                ${CMAKE_CURRENT_LIST_DIR}/printer_test_double.h
        LIBS kelvorin_platform_qt)
endif()

# When a job followed on the print server has ended.
if(KELVORIN_BUILD_GUI)
    kelvorin_add_qtest(cups_queue_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/cups_queue_test.cpp
        LIBS kelvorin_platform_qt)
endif()
