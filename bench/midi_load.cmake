tirilo_bench(midi_load tirilo_singalong)
target_include_directories(bench_midi_load PRIVATE ${CMAKE_SOURCE_DIR}/tests/common)
