# The HTTP fixture server (fixture_http_server.cpp): a server on 127.0.0.1 that stands in for web
# services, in the test suites and in the benchmarks (an ICY station) alike. It is a library of
# its own, on base alone, so a benchmark build without the tests links it too; the test suites
# get it through kestrel_net_fixtures. Included once, by the top-level CMakeLists.txt.
add_library(kestrel_http_fixture_server STATIC ${CMAKE_CURRENT_LIST_DIR}/fixture_http_server.cpp)
target_include_directories(kestrel_http_fixture_server PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(kestrel_http_fixture_server PUBLIC kestrel_base Threads::Threads)
