# Printing the window, on a test window over a test double of the printers.
kelvorin_add_qtest(print_window_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_window_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/print_test_window.cpp
            ${CMAKE_CURRENT_LIST_DIR}/print_test_window.h
            ${CMAKE_SOURCE_DIR}/tests/platform/printer_test_double.h
    LIBS kelvorin_app)
# One case asks for a picture larger than any memory: the allocator must say no rather
# than stop the test.
set_property(TEST print_window_test APPEND PROPERTY ENVIRONMENT
             "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:allocator_may_return_null=1")
