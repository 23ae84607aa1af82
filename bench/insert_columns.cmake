# The peer: SQLite's own interface on the same file, laid out from the suite's table schema.
find_package(SQLite3 REQUIRED)
target_link_libraries(${HALVEXA_BENCH_TARGET} PRIVATE SQLite::SQLite3)
target_compile_definitions(${HALVEXA_BENCH_TARGET} PRIVATE HALVEXA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
