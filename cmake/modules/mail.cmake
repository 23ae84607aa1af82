# Mail: libcurl carries the transfer.
find_package(CURL REQUIRED)
target_link_libraries(halvexa_objs PUBLIC CURL::libcurl)
