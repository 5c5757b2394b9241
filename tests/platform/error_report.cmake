kelvorin_add_gtest(error_report_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/error_report_test.cpp
                   LIBS kelvorin_platform)
