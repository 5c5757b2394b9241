target_sources(kelvorin_platform_qt PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/locale_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_address.cpp)
