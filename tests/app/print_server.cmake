# Print on a real, private print server started for this test alone: the page that comes
# out of the spooler. Skipped, with the reason, where no print server can be started.
find_package(Qt6 REQUIRED COMPONENTS Test)
add_executable(print_server_test ${CMAKE_CURRENT_LIST_DIR}/print_server_test.cpp)
target_link_libraries(print_server_test PRIVATE kelvorin_app Qt6::Test)
add_test(NAME print_server_test
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/print_server_test.sh $<TARGET_FILE:print_server_test>)
set_tests_properties(print_server_test PROPERTIES
    ENVIRONMENT "${KELVORIN_TEST_ENVIRONMENT}"
    SKIP_RETURN_CODE 77
    TIMEOUT 300)
