# The GSM tests drive gsmlib itself, so they include its headers and are compiled as C++14.
file(GLOB gsm_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gsm_*.cpp ${CMAKE_CURRENT_LIST_DIR}/modem_*.cpp)
set_property(SOURCE ${gsm_test_sources} APPEND PROPERTY COMPILE_OPTIONS -std=c++14 -Wno-deprecated)
target_link_libraries(${HALVEXA_TEST_TARGET} PRIVATE util)
# Boost.Regex is the oracle of the recipient-list parsing.
find_package(Boost REQUIRED COMPONENTS regex)
target_link_libraries(${HALVEXA_TEST_TARGET} PRIVATE Boost::regex)
