tirilo_bench(own_sheet tirilo_print)
target_compile_definitions(bench_own_sheet PRIVATE TIRILO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
