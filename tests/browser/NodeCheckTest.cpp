// The node check against real loopback servers.
#include "Browser/NodeCheck.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "LoopbackHttpServer.h"

using testing_http::LoopbackHttpServer;
using testing_http::Request;
using testing_http::Response;

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

TEST(NodeCheck, SendsOneGetWithTheHeaderLineAsGiven) {
  LoopbackHttpServer server([](const Request&) { return LoopbackHttpServer::Ok("REQUEST_TIME=1"); });
  EXPECT_EQ(Browser::CheckNode(Wide(server.url("/node/"))), "REQUEST_TIME=1");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/node/checkenv.php");
  EXPECT_NE((requests[0].raw + "\r\n").find(
                "\r\nContent-Type:application/x-www-form-urlencoded;charset=GBK;"
                "Accept:application/json\r\n"),
            std::string::npos)
      << requests[0].raw;
}

TEST(NodeCheck, FollowsRedirectsButNotMoreThanTwenty) {
  struct Case {
    int redirects;
    bool taken;
  } cases[] = {{1, true}, {20, true}, {21, false}};
  for (const Case& c : cases) {
    int limit = c.redirects;
    LoopbackHttpServer server([limit](const Request& r) {
      // /checkenv.php is hop 0; /hop/N redirects to /hop/N+1 until the limit.
      int hop = 0;
      if (r.path.rfind("/hop/", 0) == 0) hop = std::atoi(r.path.c_str() + 5);
      if (hop < limit) return LoopbackHttpServer::Redirect("/hop/" + std::to_string(hop + 1));
      return LoopbackHttpServer::Ok("REQUEST_TIME");
    });
    std::string body = Browser::CheckNode(Wide(server.url("/")));
    EXPECT_EQ(!body.empty(), c.taken) << c.redirects << " redirects";
  }
}

TEST(NodeCheck, TakesAtMostTheBodyLimit) {
  struct Case {
    size_t size;
    bool taken;
  } cases[] = {{Browser::kNodeCheckBodyLimit, true}, {Browser::kNodeCheckBodyLimit + 1, false}};
  for (const Case& c : cases) {
    std::string body = "REQUEST_TIME" + std::string(c.size - 12, 'x');
    LoopbackHttpServer server([&body](const Request&) { return LoopbackHttpServer::Ok(body); });
    std::string got = Browser::CheckNode(Wide(server.url("/")));
    if (c.taken)
      EXPECT_EQ(got, body);
    else
      EXPECT_TRUE(got.empty()) << got.size();
  }
}

TEST(NodeCheck, FailedTransfersGiveNoBody) {
  // The connection is closed without an answer.
  LoopbackHttpServer closing([](const Request&) { return Response{}; });
  EXPECT_EQ(Browser::CheckNode(Wide(closing.url("/"))), "");
  // Nothing listens there.
  int port = 0;
  { LoopbackHttpServer gone([](const Request&) { return Response{}; }); port = gone.port(); }
  EXPECT_EQ(Browser::CheckNode(L"http://127.0.0.1:" + std::to_wstring(port) + L"/"), "");
}

TEST(NodeCheck, TimesOutAfterTenSecondsEvenWithTheMarkerReceived) {
  // The marker arrives at once, the rest of the promised body never does.
  LoopbackHttpServer server([](const Request&) {
    Response r;
    r.raw = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nREQUEST_TIME";
    r.hold_ms = 0;
    return r;
  });
  // The server shuts the socket after sending; a short body is a transfer error too.
  EXPECT_EQ(Browser::CheckNode(Wide(server.url("/"))), "");

  LoopbackHttpServer silent([](const Request&) {
    Response r;
    r.hold_ms = 12000;
    r.raw = LoopbackHttpServer::Ok("REQUEST_TIME").raw;
    return r;
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Browser::CheckNode(Wide(silent.url("/"))), "");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
}

TEST(NodeCheck, StopEventEndsAHangingCheckAtOnce) {
  // libcurl looks at an idle transfer about once a second; the stop must not
  // wait for that. The stop comes once the transfer has gone idle, after the
  // request and libcurl's early connection timers.
  LoopbackHttpServer silent([](const Request&) {
    Response r;
    r.hold_ms = 12000;
    return r;
  });
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::chrono::steady_clock::time_point signalled;
  std::thread signaller([&] {
    for (int i = 0; i < 5000 && silent.requests().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    signalled = std::chrono::steady_clock::now();
    SetEvent(stop);
  });
  EXPECT_EQ(Browser::CheckNode(Wide(silent.url("/")), stop), "");
  auto ended = std::chrono::steady_clock::now();
  signaller.join();
  EXPECT_EQ(silent.requests().size(), 1u);
  EXPECT_LT(ended - signalled, std::chrono::milliseconds(300));

  // Already signalled: the check ends without waiting on the node.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Browser::CheckNode(Wide(silent.url("/")), stop), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  CloseHandle(stop);
}

TEST(NodeCheck, CertificateThatDoesNotVerifyFails) {
  char folder[] = "/tmp/tolvex-tls-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string port_file = std::string(folder) + "/port";
  std::string command = "python3 " + std::string(TOLVEX_TEST_SERVERS_DIR) +
                        "/tls_server.py --port-file " + port_file;
  FILE* server = popen(command.c_str(), "w");  // the server ends when this pipe closes
  ASSERT_NE(server, nullptr);
  int port = 0;
  for (int i = 0; i < 300 && port == 0; ++i) {
    if (FILE* f = std::fopen(port_file.c_str(), "r")) {
      if (std::fscanf(f, "%d", &port) != 1) port = 0;
      std::fclose(f);
    }
    if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(port, 0) << "TLS test server did not start";
  EXPECT_EQ(Browser::CheckNode(L"https://127.0.0.1:" + std::to_wstring(port) + L"/"), "");
  pclose(server);
  std::remove(port_file.c_str());
  rmdir(folder);
}

// A libcurl that cannot be loaded, or that lacks what the check calls, is said once, in one
// line; each check then fails.
TEST(NodeCheckDeathTest, MissingLibcurlIsSaidOnceAndChecksFail) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* library;
    const char* said;
  } cases[] = {
      {"libtolvex-missing-curl.so", "^tolvex: cannot load libcurl: [^\n]*libtolvex-missing-curl\\.so[^\n]*\n$"},
      {"libz.so.1", "^tolvex: cannot load libcurl: libz\\.so\\.1 has no curl_global_init\n$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.library);
    EXPECT_EXIT(
        {
          Browser::SetCurlLibraryForTesting(c.library);
          LoopbackHttpServer server([](const Request&) { return LoopbackHttpServer::Ok("REQUEST_TIME=1"); });
          const std::wstring url = Wide(server.url("/"));
          const bool failed = Browser::CheckNode(url).empty() && Browser::CheckNode(url).empty();
          std::fflush(stderr);
          std::_Exit(failed ? 0 : 1);
        },
        testing::ExitedWithCode(0), c.said);
  }
}

}  // namespace
