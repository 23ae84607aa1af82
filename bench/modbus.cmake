# The poll is measured against a libmodbus server, beside libmodbus's own client.
include(${CMAKE_SOURCE_DIR}/tests/peers/modbus_peer.cmake)
add_dependencies(${HALVEXA_BENCH_TARGET} modbus_server)
target_link_libraries(${HALVEXA_BENCH_TARGET} PRIVATE PkgConfig::LIBMODBUS)
target_compile_definitions(${HALVEXA_BENCH_TARGET} PRIVATE HALVEXA_MODBUS_PEER="$<TARGET_FILE:modbus_server>")
# Users load the shared library: the benchmark links it in place of the static archive.
get_target_property(HALVEXA_BENCH_LIBS ${HALVEXA_BENCH_TARGET} LINK_LIBRARIES)
list(TRANSFORM HALVEXA_BENCH_LIBS REPLACE "^halvexa_static$" "halvexa")
set_property(TARGET ${HALVEXA_BENCH_TARGET} PROPERTY LINK_LIBRARIES ${HALVEXA_BENCH_LIBS})
