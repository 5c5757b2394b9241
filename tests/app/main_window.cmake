kelvorin_add_qtest(main_window_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_window_test.cpp
                   LIBS kelvorin_app)
