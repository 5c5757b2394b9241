# The masked number field widget, driven by keys and the mouse on the offscreen platform.
if(KELVORIN_BUILD_GUI)
    kelvorin_add_qtest(mask_edit_test
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/mask_edit_test.cpp
        LIBS kelvorin_platform_qt)
endif()
