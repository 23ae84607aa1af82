# The libmodbus server as the real peer, and libmodbus itself as an independent client that
# checks what the server holds.
include(${CMAKE_SOURCE_DIR}/tests/peers/modbus_peer.cmake)
add_dependencies(${HALVEXA_TEST_TARGET} modbus_server)
target_link_libraries(${HALVEXA_TEST_TARGET} PRIVATE PkgConfig::LIBMODBUS)
target_compile_definitions(${HALVEXA_TEST_TARGET} PRIVATE HALVEXA_MODBUS_PEER="$<TARGET_FILE:modbus_server>")
