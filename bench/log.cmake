# One save into a results log that already holds many cases.
add_executable(kelvorin_log_bench ${CMAKE_CURRENT_LIST_DIR}/log_bench.cpp)
target_link_libraries(kelvorin_log_bench PRIVATE kelvorin_log benchmark::benchmark
                                                 benchmark::benchmark_main)
set_target_properties(kelvorin_log_bench PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
