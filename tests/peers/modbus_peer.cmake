# The libmodbus server that the Modbus tests and the benchmark talk to (tests/peers/modbus_server.c).
include_guard(GLOBAL)
pkg_check_modules(LIBMODBUS REQUIRED IMPORTED_TARGET GLOBAL libmodbus)
add_executable(modbus_server ${CMAKE_SOURCE_DIR}/tests/peers/modbus_server.c)
target_link_libraries(modbus_server PRIVATE PkgConfig::LIBMODBUS)
target_compile_options(modbus_server PRIVATE ${HALVEXA_WARNINGS})
