# OpenSSL's libcrypto is the peer: linked as usual for its hardware paths, and loaded a second
# time into a namespace of its own at run time for its table-driven code.
find_package(OpenSSL REQUIRED)
target_link_libraries(${HALVEXA_BENCH_TARGET} PRIVATE OpenSSL::Crypto ${CMAKE_DL_LIBS})
