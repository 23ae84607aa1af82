# Mail: libcurl carries the transfer; Boost.Regex parses recipient lists.
find_package(CURL REQUIRED)
find_package(Boost REQUIRED COMPONENTS regex)
target_link_libraries(halvexa_objs PUBLIC CURL::libcurl Boost::regex)
