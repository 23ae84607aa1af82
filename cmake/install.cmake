# Install the library, its headers, the stand-ins and the files that let an embedding server
# find it: a CMake package (find_package(Halvexa)) and a pkg-config file (halvexa.pc).
include(CMakePackageConfigHelpers)
set(HALVEXA_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Halvexa)

# The libraries lie side by side; libhalvexa finds the other two through its RUNPATH $ORIGIN,
# halvexa-host finds the libraries through $ORIGIN/../lib, so the tree works wherever it lands.
install(TARGETS halvexa DBMSI_SQLite Tickvane EXPORT HalvexaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS halvexa-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The public headers, and the scheduler's header that nas_conn_manager.h includes.
install(DIRECTORY include/halvexa DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES platform/tickvane/tickvane.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

install(EXPORT HalvexaTargets NAMESPACE Halvexa:: DESTINATION ${HALVEXA_PACKAGE_DIR})
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/HalvexaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/HalvexaConfig.cmake INSTALL_DESTINATION ${HALVEXA_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/HalvexaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/HalvexaConfig.cmake ${CMAKE_BINARY_DIR}/HalvexaConfigVersion.cmake
  DESTINATION ${HALVEXA_PACKAGE_DIR})

# halvexa.pc names the prefix of the install itself (cmake --install --prefix P), not the one of
# the configure step: the file is written once here with the prefix left open, and again when
# installing, with the prefix filled in.
set(HALVEXA_PC_PREFIX "@CMAKE_INSTALL_PREFIX@")
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(HALVEXA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(HALVEXA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/cmake/halvexa.pc.in ${CMAKE_BINARY_DIR}/pc/halvexa.pc.in @ONLY)
install(CODE "configure_file(\"${CMAKE_BINARY_DIR}/pc/halvexa.pc.in\" \"${CMAKE_BINARY_DIR}/pc/halvexa.pc\" @ONLY)")
install(FILES ${CMAKE_BINARY_DIR}/pc/halvexa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The install test builds consumers against an installed copy of this build. The libraries of a
# sanitized build need the sanitizer runtime in every consumer: it runs for the normal build.
if(HALVEXA_TESTS AND NOT HALVEXA_SANITIZE)
  include(${CMAKE_SOURCE_DIR}/tests/peers/modbus_peer.cmake)
  add_test(NAME install_consumers
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/install-test.sh ${CMAKE_BINARY_DIR} $<TARGET_FILE:modbus_server>)
  set_tests_properties(install_consumers PROPERTIES TIMEOUT 300)
endif()
