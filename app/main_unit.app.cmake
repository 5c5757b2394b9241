target_sources(kelvorin_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_unit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_fonts.cpp)

# The program itself: the application object and the window.
qt_add_executable(kelvorin ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(kelvorin PRIVATE kelvorin_app kelvorin_command_line)
# --help and --version, answered before Qt starts: no Qt here.
add_library(kelvorin_command_line STATIC ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp)
target_include_directories(kelvorin_command_line PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(kelvorin_command_line PRIVATE KELVORIN_VERSION="${PROJECT_VERSION}")
set_target_properties(kelvorin_command_line PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
set_target_properties(kelvorin PROPERTIES WIN32_EXECUTABLE OFF MACOSX_BUNDLE OFF)
qt_add_executable(kelvorin_decimal_separator ${CMAKE_CURRENT_LIST_DIR}/decimal_separator.cpp)
target_link_libraries(kelvorin_decimal_separator PRIVATE kelvorin_platform_qt)
