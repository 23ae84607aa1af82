# Install the library, its headers, the stand-ins and the files that let an embedding server
# find it: a CMake package (find_package(Halvexa)) and a pkg-config file (halvexa.pc).
include(CMakePackageConfigHelpers)

install(TARGETS halvexa EXPORT HalvexaTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY include/halvexa DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS halvexa-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(standin DBMSI_SQLite Tickvane)
  if(TARGET ${standin})
    install(TARGETS ${standin} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endforeach()

install(EXPORT HalvexaTargets NAMESPACE Halvexa:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halvexa)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/HalvexaConfig.cmake.in
  ${CMAKE_BINARY_DIR}/HalvexaConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halvexa)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/HalvexaConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/HalvexaConfig.cmake ${CMAKE_BINARY_DIR}/HalvexaConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Halvexa)

configure_file(${CMAKE_SOURCE_DIR}/cmake/halvexa.pc.in ${CMAKE_BINARY_DIR}/halvexa.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/halvexa.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
