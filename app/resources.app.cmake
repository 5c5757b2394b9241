# The window's picture, the button glyphs and the icon, made by scripts/make-artwork.
qt_add_resources(kelvorin_app "artwork"
    PREFIX "/kelvorin"
    BASE ${CMAKE_CURRENT_LIST_DIR}/resources
    FILES
        ${CMAKE_CURRENT_LIST_DIR}/resources/picture.jpg
        ${CMAKE_CURRENT_LIST_DIR}/resources/calc.bmp
        ${CMAKE_CURRENT_LIST_DIR}/resources/save.bmp
        ${CMAKE_CURRENT_LIST_DIR}/resources/exit.bmp
        ${CMAKE_CURRENT_LIST_DIR}/resources/print.bmp
        ${CMAKE_CURRENT_LIST_DIR}/resources/kelvorin.ico)
