# The editing rules of the masked number fields, without Qt.
kelvorin_add_gtest(mask_model_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/mask_model_test.cpp
    LIBS kelvorin_platform)
set_target_properties(mask_model_test PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
