# Start-up of the program against a bare window; bench/startup.sh runs both side by side.
if(TARGET kelvorin)
    qt_add_executable(kelvorin_bare_window ${CMAKE_CURRENT_LIST_DIR}/bare_window.cpp)
    target_link_libraries(kelvorin_bare_window PRIVATE Qt6::Widgets)
endif()
