# The XML reader parses with Expat.
find_package(EXPAT REQUIRED)
target_link_libraries(halvexa_objs PUBLIC EXPAT::EXPAT)
