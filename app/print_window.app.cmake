target_sources(kelvorin_app PRIVATE ${CMAKE_CURRENT_LIST_DIR}/print_window.cpp)
