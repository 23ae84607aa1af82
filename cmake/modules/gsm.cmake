# GSM modem: gsmlib speaks the AT commands and encodes the PDUs. Its headers declare functions
# with throw(...) clauses, which C++17 refuses, so the few translation units that include them
# are compiled as C++14; nothing else sees those headers. A class that overrides gsmlib's port
# has to repeat those throw(...) clauses, hence -Wno-deprecated there.
find_path(GSMLIB_INCLUDE_DIR gsmlib/gsm_port.h REQUIRED)
find_library(GSMLIB_LIBRARY gsmme REQUIRED)
target_include_directories(halvexa_objs SYSTEM PUBLIC ${GSMLIB_INCLUDE_DIR})
target_link_libraries(halvexa_objs PUBLIC ${GSMLIB_LIBRARY})

# Sources of the library that include gsmlib's headers.
set(HALVEXA_GSMLIB_SOURCES
  ${CMAKE_SOURCE_DIR}/src/services/notify/modem_serial_port.cpp
  ${CMAKE_SOURCE_DIR}/src/services/notify/gsm_modem_device.cpp)
foreach(src IN LISTS HALVEXA_GSMLIB_SOURCES)
  if(EXISTS ${src})
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS -std=c++14 -Wno-deprecated)
  endif()
endforeach()
