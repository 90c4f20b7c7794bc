#pragma once

// The iTunes search service over https, for the tests that search: an `openssl s_server` fixture
// whose certificate a test CA issued for the real host name, which the connect-to routing sends
// there. The route and the trusted CA are read by the first transfer of the process, so a test
// program registers SearchServiceEnvironment and the server starts before any test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "net/fixture_tls_server.h"
#include "net/net_test_fixture.h"
#include "podcasts/podcast_search.h"
#include "support/temp_folder.h"

namespace kestrel::test {

struct SearchService {
  TempFolder folder;
  TestCertificates certificates;
  std::unique_ptr<FixtureTlsServer> server;
  std::string error;
};
inline SearchService* g_service = nullptr;

// The route and the trusted CA are read by the first transfer of the process, so the server
// starts before any test.
class SearchServiceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    SharedServer();  // the plain http routes first
    g_service = new SearchService();
    g_service->certificates =
        MakeTestCertificates(g_service->folder.path(), {podcasts::kPodcastSearchHost}, {"unused.kestrel.test"});
    if (!g_service->certificates.error.empty()) {
      g_service->error = g_service->certificates.error;
      return;
    }
    std::filesystem::create_directories(g_service->folder.path() / "server");
    g_service->server = std::make_unique<FixtureTlsServer>(
        g_service->folder.path() / "server", g_service->certificates.server_cert, g_service->certificates.server_key);
    if (g_service->server->port() == 0) {
      g_service->error = "s_server did not start: " + g_service->server->startup_log();
      return;
    }
    const std::string routes = std::string(std::getenv("KESTREL_CONNECT_TO")) + "," + podcasts::kPodcastSearchHost +
                               ":443:127.0.0.1:" + std::to_string(g_service->server->port());
    setenv("KESTREL_CONNECT_TO", routes.c_str(), 1);
    setenv("KESTREL_CA_FILE", g_service->certificates.ca_file.c_str(), 1);
  }
  void TearDown() override {
    delete g_service;
    g_service = nullptr;
  }
};

// Answers the exact request the search makes for `term`.
inline void AnswerSearch(const std::string& term, const std::string& json) {
  g_service->server->Serve("search?term=" + podcasts::EncodeSearchTerm(term) + "&media=podcast&limit=25",
                           HttpResponse(200, json, "Content-Type: text/javascript; charset=utf-8\r\n"));
}

}  // namespace kestrel::test
