# OpenSSL's libcrypto checks the message keys and digests of the store.
find_package(OpenSSL REQUIRED)
target_link_libraries(${HALVEXA_TEST_TARGET} PRIVATE OpenSSL::Crypto)
