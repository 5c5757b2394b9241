# The calculation core's hot paths: the conversions, the arithmetic and the whole Calc press.
add_executable(kelvorin_calc_bench ${CMAKE_CURRENT_LIST_DIR}/calc_bench.cpp)
target_link_libraries(kelvorin_calc_bench PRIVATE kelvorin_calc benchmark::benchmark
                                                  benchmark::benchmark_main)
set_target_properties(kelvorin_calc_bench PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
