target_sources(kelvorin_platform_qt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mask_edit.cpp)
