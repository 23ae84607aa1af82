# Location folders. libstdc++'s regex compiler trips g++ 12's maybe-uninitialized warning when
# built with the sanitizers; the warning is about the header, not this code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/services/storage/location_names.cpp
    PROPERTIES COMPILE_OPTIONS -Wno-maybe-uninitialized)
endif()
