# Users load the shared library: the benchmark links it in place of the static archive.
set_property(TARGET ${HALVEXA_BENCH_TARGET} PROPERTY LINK_LIBRARIES halvexa benchmark::benchmark)
