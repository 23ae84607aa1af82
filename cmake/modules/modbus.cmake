# Modbus: Boost.Asio carries the host's TCP client; Boost.Thread the device manager's mutex.
find_package(Boost REQUIRED COMPONENTS thread system)
target_link_libraries(halvexa_objs PUBLIC Boost::thread Boost::system)
# Asio's inlined fences draw g++'s ThreadSanitizer warning from inside its headers.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/modbus/tcp_client.cpp PROPERTIES
    COMPILE_OPTIONS -Wno-tsan)
endif()
