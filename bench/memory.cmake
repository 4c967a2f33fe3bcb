# The allocation benchmark measures the engine heap against mimalloc too,
# through mi_malloc and mi_free. Its shared library also exports malloc and
# free; the C library is named first so that it keeps serving those (the
# benchmark checks this before it measures).
find_library(MIMALLOC_LIB mimalloc REQUIRED)
target_link_libraries(bench_memory PRIVATE -Wl,-lc ${MIMALLOC_LIB})
