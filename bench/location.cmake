# Users load the shared library: the benchmark links it in place of the static archive.
get_target_property(HALVEXA_BENCH_LIBS ${HALVEXA_BENCH_TARGET} LINK_LIBRARIES)
list(TRANSFORM HALVEXA_BENCH_LIBS REPLACE "^halvexa_static$" "halvexa")
set_property(TARGET ${HALVEXA_BENCH_TARGET} PROPERTY LINK_LIBRARIES ${HALVEXA_BENCH_LIBS})
