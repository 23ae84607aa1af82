# The peer of the recipient parsing: RE2, a matcher whose cost is linear by design. The side of
# our own is timed in the shared library that the host loads.
find_package(PkgConfig REQUIRED)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
set_property(TARGET ${HALVEXA_BENCH_TARGET} PROPERTY LINK_LIBRARIES halvexa benchmark::benchmark)
target_link_libraries(${HALVEXA_BENCH_TARGET} PRIVATE PkgConfig::RE2)
