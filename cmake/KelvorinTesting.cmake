# Helpers shared by every test folder.
#
# Every test carries one label that says what running it takes (HACKING.md lists them):
#   unit     plain C++ against the libraries, nothing outside the test's own folders
#   window   Qt on the offscreen platform, or the program started without a display
#   print    a private print server started for the test
#   system   the installed program, a virtual machine, a virtual display with an
#            accessibility bus, or the package installed on this machine with its users
#   tooling  checks of the tree itself: formatting, artwork, layering, history
# The fast loop runs unit and window tests only; CI runs them all.
find_package(GTest REQUIRED)
include(GoogleTest)
if(KELVORIN_BUILD_GUI)
    find_package(Qt6 REQUIRED COMPONENTS Test)
endif()

set(KELVORIN_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen"
    "LC_ALL=C.UTF-8"
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
    "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# A GoogleTest executable; every TEST becomes its own ctest case, labelled unit.
function(kelvorin_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kelvorin_test_support GTest::gtest
                                          GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                         PROPERTIES ENVIRONMENT "${KELVORIN_TEST_ENVIRONMENT}"
                                    LABELS unit)
endfunction()

# A QtTest executable, run as one ctest case on the offscreen platform, labelled window.
function(kelvorin_add_qtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
    kelvorin_use_moc(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${KELVORIN_TEST_ENVIRONMENT}"
                                            LABELS window)
endfunction()

# Links the printing module beside a test that prints through the system's printing support:
# the printer object looks for it in the program's folder.
function(kelvorin_printing_module_beside test)
    add_dependencies(${test} kelvorin_printing)
    add_custom_command(TARGET ${test} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:kelvorin_printing>
                $<TARGET_FILE_DIR:${test}>/$<TARGET_FILE_NAME:kelvorin_printing>
        VERBATIM)
endfunction()
