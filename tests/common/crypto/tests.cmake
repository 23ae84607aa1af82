# OpenSSL's libcrypto is the oracle the own cipher, digest and encoder are checked against.
find_package(OpenSSL REQUIRED)
target_link_libraries(${HALVEXA_TEST_TARGET} PRIVATE OpenSSL::Crypto)
