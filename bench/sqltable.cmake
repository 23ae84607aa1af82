# The peer: SQLite's own interface, called by hand on the same kind of file.
find_package(SQLite3 REQUIRED)
target_link_libraries(${HALVEXA_BENCH_TARGET} PRIVATE SQLite::SQLite3)
