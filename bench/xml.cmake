# The peer of the configuration load: Expat with empty handlers.
find_package(EXPAT REQUIRED)
target_link_libraries(${HALVEXA_BENCH_TARGET} PRIVATE EXPAT::EXPAT)
