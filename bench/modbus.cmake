# The poll is measured against a libmodbus server, beside libmodbus's own client.
include(${CMAKE_SOURCE_DIR}/tests/peers/modbus_peer.cmake)
add_dependencies(${HALVEXA_BENCH_TARGET} modbus_server)
target_link_libraries(${HALVEXA_BENCH_TARGET} PRIVATE PkgConfig::LIBMODBUS)
target_compile_definitions(${HALVEXA_BENCH_TARGET} PRIVATE HALVEXA_MODBUS_PEER="$<TARGET_FILE:modbus_server>")
