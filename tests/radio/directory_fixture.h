#pragma once

// The station directories as fixture servers on 127.0.0.1, reached under their real host names:
// radio-browser and iHeartRadio over TLS (a relay in front of the plain server, its certificate
// issued by a test CA the process trusts), TuneIn and the stations' own hosts over plain http.
// One set per test process, made before the first transfer reads the routing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "net/fixture_http_server.h"
#include "net/fixture_tls_server.h"
#include "net/transfer_limits.h"
#include "radio/tls_relay.h"
#include "support/temp_folder.h"

namespace kestrel::test {

// Where the fixture playlists and streams live.
inline constexpr const char* kStationHost = "stations.kestrel.test";
inline constexpr const char* kRadioBrowserHost = "de1.api.radio-browser.info";
inline constexpr const char* kIHeartHost = "api.iheart.com";
inline constexpr const char* kTuneInHost = "opml.radiotime.com";

struct DirectoryFixture {
  FixtureHttpServer server;
  TempFolder folder;
  TestCertificates certificates;
  std::unique_ptr<TlsRelay> relay;
  std::string error;  // empty when every part started
};

inline DirectoryFixture& Directories() {
  static DirectoryFixture* fixture = [] {
    auto* made = new DirectoryFixture();
    made->certificates = MakeTestCertificates(made->folder.path(), {kRadioBrowserHost, kIHeartHost},
                                              {"untrusted.kestrel.test"});
    if (!made->certificates.error.empty()) {
      made->error = made->certificates.error;
      return made;
    }
    made->relay = std::make_unique<TlsRelay>(made->certificates.server_cert, made->certificates.server_key,
                                             made->server.port());
    if (made->relay->port() == 0) made->error = "the TLS relay did not start";
    const std::string plain = std::to_string(made->server.port());
    const std::string tls = std::to_string(made->relay->port());
    const std::string routes = std::string(kRadioBrowserHost) + ":443:127.0.0.1:" + tls + "," + kIHeartHost +
                               ":443:127.0.0.1:" + tls + "," + kTuneInHost + ":80:127.0.0.1:" + plain + "," +
                               kStationHost + ":80:127.0.0.1:" + plain;
    setenv("KESTREL_CONNECT_TO", routes.c_str(), 1);
    setenv("KESTREL_CA_FILE", made->certificates.ca_file.c_str(), 1);
    // The relay's connections end (and free their TLS state) before the leak check at exit.
    std::atexit([] { Directories().relay.reset(); });
    return made;
  }();
  return *fixture;
}

// Lowered limits, so a stalled directory is given up on within a second.
class DirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Directories().error, "");
    TransferLimits limits;
    limits.memory_stall_seconds = 1;
    limits.memory_total_seconds = 20;
    SetTransferLimits(limits);
  }
  void TearDown() override { SetTransferLimits(TransferLimits()); }

  FixtureHttpServer& server() { return Directories().server; }
  static std::string StationUrl(const std::string& target) { return std::string("http://") + kStationHost + target; }
  // Answers `target` with a 200 and `body`.
  void Answer(const std::string& target, const std::string& body, const std::string& type = "application/json") {
    server().Serve(target, HttpResponse(200, body, "Content-Type: " + type + "\r\n"));
  }
};

}  // namespace kestrel::test
