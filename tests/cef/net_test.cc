// URL requests on Qt Network against loopback servers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <QUrl>

#include "engine_support.h"
#include "include/cef_app.h"
#include "include/cef_test_engine.h"
#include "include/cef_urlrequest.h"
#include "net_server.h"

namespace {

using nettest::Answer;
using nettest::NetServer;
using nettest::SeenRequest;

// Records what the layer tells it; counts live instances.
class Client : public CefURLRequestClient {
 public:
  // Lets a test prove that the last reference is gone even where it holds no pointer to the client
  // any more.
  static int alive;
  Client() { ++alive; }
  ~Client() override { --alive; }

  // Copies everything out of the request here, because tests that start requests through Get keep
  // no request object to ask later. The counter, rather than a flag, shows a second completion.
  void OnRequestComplete(CefRefPtr<CefURLRequest> request) override {
    ++completions;
    error = request->GetRequestError();
    status = request->GetRequestStatus();
    http_status = request->GetResponse()->GetStatus();
    final_url = request->GetResponse()->GetURL().ToString();
  }
  void OnUploadProgress(CefRefPtr<CefURLRequest>, int64, int64) override {}
  void OnDownloadProgress(CefRefPtr<CefURLRequest>, int64, int64 total) override {
    last_total = total;
  }
  // body joins the bytes, while pieces keeps one entry per delivery, so a test can check how the
  // data was split. The hook runs last and therefore sees the new piece already recorded.
  void OnDownloadData(CefRefPtr<CefURLRequest> request, const void* data, size_t n) override {
    pieces.emplace_back(static_cast<const char*>(data), n);
    body.append(static_cast<const char*>(data), n);
    if (on_data) on_data(request);
  }
  bool GetAuthCredentials(bool is_proxy, const CefString& host, int port, const CefString& realm,
                          const CefString& scheme, CefRefPtr<CefAuthCallback> callback) override {
    auth_asks.push_back((is_proxy ? "proxy " : "") + host.ToString() + ":" +
                        std::to_string(port) + " " + realm.ToString());
    if (!give_credentials) return false;
    // The callback is answered inside the call, before true tells the layer that credentials are
    // coming.
    callback->Continue("nodes", "s3cret");
    return true;
  }

  int completions = 0;
  // These starting values differ from the results the tests expect at completion, so a callback
  // that never came cannot pass for one.
  cef_errorcode_t error = ERR_IO_PENDING;
  cef_urlrequest_status_t status = UR_UNKNOWN;
  int http_status = 0;
  std::string final_url;
  int64 last_total = 0;
  std::string body;
  std::vector<std::string> pieces;
  std::vector<std::string> auth_asks;
  bool give_credentials = false;
  std::function<void(CefRefPtr<CefURLRequest>)> on_data;

 private:
  IMPLEMENT_REFCOUNTING(Client);
};
int Client::alive = 0;

class UrlRequests : public testing::Test {
 protected:
  void SetUp() override {
    cef_testing::InstallFakeEngine();
    cef_testing::ResetRecorded();
    CefSettings settings;
    settings.no_sandbox = 1;
    ASSERT_TRUE(CefInitialize(CefMainArgs(), settings, nullptr, nullptr));
  }
  // Runs even after a test that has already called CefShutdown itself, so a second shutdown has to
  // be harmless.
  void TearDown() override { CefShutdown(); }

  // Starts a GET of url and keeps only a plain pointer to the client, as
  // the program does: the layer's references keep it alive.
  Client* Get(const std::string& url, const CefRequest::HeaderMap& headers = {}) {
    // The returned pointer owns nothing. A caller that reads the client after completion must call
    // AddRef before it runs the event loop, and Release when done.
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    request->SetMethod("GET");
    request->SetHeaderMap(headers);
    Client* client = new Client();
    // The returned request is dropped at once, so it has to keep running with no reference on the
    // caller's side.
    EXPECT_TRUE(CefURLRequest::Create(request, client, nullptr));
    return client;
  }
};

TEST_F(UrlRequests, BodyInPiecesArrivesInOrderAndTheClientIsReleasedAfterCompletion) {
  NetServer server;
  server.Route("/api2/1/cdnnodes", [](const SeenRequest&) {
    Answer a;
    a.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
             "Transfer-Encoding: chunked\r\nConnection: close";
    // The pieces are HTTP chunks, each led by its length in hex: 7 bytes for {"a":[1, then 4 for
    // ,2,3 and 2 for ]}, which makes 13 in all. The zero-length chunk in the last piece ends the
    // body.
    a.pieces = {"7\r\n{\"a\":[1\r\n", "4\r\n,2,3\r\n", "2\r\n]}\r\n0\r\n\r\n"};
    a.stepped = true;
    return a;
  });
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(server.Url("/api2/1/cdnnodes"));
  request->SetMethod("GET");
  request->SetHeaderMap({{"X-Client", "tolvex"}});
  CefRefPtr<Client> client = new Client();
  // Each piece is sent only once the one before has been delivered.
  client->on_data = [&](CefRefPtr<CefURLRequest> r) {
    EXPECT_EQ(r->GetRequestStatus(), UR_IO_PENDING);
    EXPECT_EQ(r->GetResponse()->GetStatus(), 200);
    // The server sends the first piece on its own, so the first two deliveries release the other
    // two. The third call finds nothing left and returns false.
    server.SendNextPiece();
  };
  CefRefPtr<CefURLRequest> running = CefURLRequest::Create(request, client.get(), nullptr);
  ASSERT_TRUE(running);
  EXPECT_EQ(running->GetRequestStatus(), UR_IO_PENDING);
  // The test holds one reference; more than one means that the layer has taken its own.
  EXPECT_FALSE(client->HasOneRef());

  ASSERT_TRUE(enginetest::RunUntil([&] { return client->completions > 0; }));
  EXPECT_EQ(client->body, "{\"a\":[1,2,3]}");
  // Three deliveries show that the layer passes data on as it comes instead of collecting the
  // whole body first.
  EXPECT_EQ(client->pieces.size(), 3u);
  EXPECT_EQ(client->error, ERR_NONE);
  EXPECT_EQ(client->status, UR_SUCCESS);
  EXPECT_EQ(running->GetResponse()->GetMimeType().ToString(), "application/json");
  EXPECT_EQ(running->GetResponse()->GetCharset().ToString(), "utf-8");
  ASSERT_EQ(server.seen().size(), 1u);
  EXPECT_EQ(server.seen()[0].method, "GET");
  EXPECT_EQ(server.seen()[0].headers.value("x-client"), "tolvex");

  // Completion comes once; afterwards the layer holds the client no more.
  enginetest::RunUntil([&] { return client->HasOneRef(); });
  EXPECT_TRUE(client->HasOneRef());
  EXPECT_FALSE(running->GetClient());
  EXPECT_EQ(client->completions, 1);
}

TEST_F(UrlRequests, HttpErrorStatusWithBodyIsAnAnswerNotAnError) {
  NetServer server;
  server.Fixed("/missing", "404 Not Found", "<html>no such list</html>");
  server.Fixed("/broken", "500 Internal Server Error", "{\"result\":\"false\"}");
  server.Fixed("/empty", "204 No Content", "");
  for (const auto& [path, status, body] : std::vector<std::tuple<std::string, int, std::string>>{
           {"/missing", 404, "<html>no such list</html>"},
           {"/broken", 500, "{\"result\":\"false\"}"},
           {"/empty", 204, ""}}) {
    SCOPED_TRACE(path);
    Client* c = Get(server.Url(path));
    // Taken before the loop first runs, since the layer's last reference may go as soon as the
    // request completes. The Release at the end of the round balances it.
    c->AddRef();
    ASSERT_TRUE(enginetest::RunUntil([&] { return c->completions > 0; }));
    EXPECT_EQ(c->error, ERR_NONE);
    // The status describes the transfer, not the HTTP code: a 404 or 500 that arrives whole still
    // counts as a success.
    EXPECT_EQ(c->status, UR_SUCCESS);
    EXPECT_EQ(c->http_status, status);
    EXPECT_EQ(c->body, body);
    c->Release();
  }
}

// Requests that fail still complete exactly once, with the engine's code,
// and let their client go.
TEST_F(UrlRequests, FailuresCompleteOnceWithTheirErrorCode) {
  NetServer server;
  NetServer tls(true);
  // The path has a good answer, so the failure expected from this server can only come from its
  // certificate.
  tls.Fixed("/api2/1/cdnnodes", "200 OK", "{}");
  server.Route("/hangup", [](const SeenRequest&) {
    Answer a;
    a.close_at_once = true;
    return a;
  });
  server.Route("/loop", [&](const SeenRequest&) {
    Answer a;
    // The target is the same path again, so each redirect that is followed brings one more request
    // to this handler.
    a.head = "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\nConnection: close";
    return a;
  });
  server.Fixed("/to-file", "302 Found", "", "Location: file:///etc/passwd\r\n");
  const std::string refused = "http://127.0.0.1:" + std::to_string(nettest::ClosedPort()) + "/";

  // The last two URLs fail without reaching a server. Get still expects Create to return a request
  // for them, so even a malformed URL is reported through OnRequestComplete and not by a null
  // result.
  const std::vector<std::pair<std::string, cef_errorcode_t>> cases = {
      {refused, ERR_CONNECTION_REFUSED},
      {server.Url("/hangup"), ERR_EMPTY_RESPONSE},
      {server.Url("/loop"), ERR_TOO_MANY_REDIRECTS},
      {server.Url("/to-file"), ERR_UNSAFE_REDIRECT},
      {tls.Url("/api2/1/cdnnodes"), ERR_CERT_AUTHORITY_INVALID},
      {"not a url", ERR_INVALID_URL},
      {"gopher://127.0.0.1/", ERR_UNKNOWN_URL_SCHEME},
  };
  for (const auto& [url, code] : cases) {
    SCOPED_TRACE(url);
    Client* c = Get(url);
    c->AddRef();
    ASSERT_TRUE(enginetest::RunUntil([&] { return c->completions > 0; }));
    EXPECT_EQ(c->error, code);
    EXPECT_EQ(c->status, UR_FAILED);
    EXPECT_TRUE(c->body.empty());
    // Waiting for the release before counting gives a wrongly repeated completion time to show up.
    enginetest::RunUntil([&] { return c->HasOneRef(); });
    EXPECT_TRUE(c->HasOneRef());
    EXPECT_EQ(c->completions, 1);
    c->Release();
  }
  // Each round gave up its own reference, so a client still alive here would be held by the layer.
  EXPECT_EQ(Client::alive, 0);
  // The redirect loop stopped after the engine's limit of 20 redirects.
  size_t loops = 0;
  // The comparison adds 1 for a request to /loop and 0 for any other path.
  for (const auto& r : server.seen()) loops += r.path == "/loop";
  // The first request plus 20 followed redirects makes 21.
  EXPECT_EQ(loops, 21u);
}

TEST_F(UrlRequests, RedirectsAreFollowedToTheFinalAnswer) {
  NetServer server;
  // The first hop gives a relative target and the second an absolute one, so both forms of
  // Location are resolved.
  server.Fixed("/old", "301 Moved Permanently", "", "Location: /mid\r\n");
  server.Fixed("/mid", "302 Found", "", "Location: " + server.Url("/new") + "\r\n");
  server.Fixed("/new", "200 OK", "here");
  Client* c = Get(server.Url("/old"));
  c->AddRef();
  ASSERT_TRUE(enginetest::RunUntil([&] { return c->completions > 0; }));
  EXPECT_EQ(c->error, ERR_NONE);
  EXPECT_EQ(c->body, "here");
  // The response reports the URL that answered in the end, not the one that was asked for.
  EXPECT_EQ(c->final_url, server.Url("/new"));
  c->Release();
}

TEST_F(UrlRequests, CancelCompletesOnceAsAbortedAndReleasesTheClient) {
  NetServer server;
  server.Route("/hang", [](const SeenRequest&) {
    Answer a;
    a.hold = true;
    return a;
  });
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(server.Url("/hang"));
  CefRefPtr<Client> client = new Client();
  CefRefPtr<CefURLRequest> running = CefURLRequest::Create(request, client.get(), nullptr);
  // Waiting until the server has the request makes sure that Cancel hits one in flight, not one
  // that has yet to start.
  ASSERT_TRUE(enginetest::RunUntil([&] { return server.seen().size() == 1; }));
  running->Cancel();
  // Never inside the Cancel call itself.
  EXPECT_EQ(client->completions, 0);
  // The status changes at once, although the callback comes only from a later turn of the event
  // loop.
  EXPECT_EQ(running->GetRequestStatus(), UR_CANCELED);
  ASSERT_TRUE(enginetest::RunUntil([&] { return client->completions > 0; }));
  // Cancelling a finished request must change nothing; the count below would show a second
  // completion.
  running->Cancel();
  enginetest::RunUntil([&] { return client->HasOneRef(); });
  EXPECT_EQ(client->completions, 1);
  EXPECT_EQ(client->error, ERR_ABORTED);
  EXPECT_EQ(client->status, UR_CANCELED);
  EXPECT_TRUE(client->HasOneRef());
}

TEST_F(UrlRequests, CredentialsComeFromTheClientOrTheChallengeIsTheAnswer) {
  NetServer server;
  // Basic authentication sends user and password joined by a colon in Base64, so this matches what
  // the client passes to Continue.
  const QByteArray expected = "Basic " + QByteArray("nodes:s3cret").toBase64();
  server.Route("/private", [&](const SeenRequest& r) {
    Answer a;
    if (r.headers.value("authorization") == expected) {
      a.head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close";
      a.pieces << "ok";
    } else {
      a.head = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"nodes\"\r\n"
               "Content-Length: 6\r\nConnection: close";
      a.pieces << "denied";
    }
    return a;
  });
  // Url is the only way to learn the port from outside the server, so it is parsed back out of a
  // URL.
  const std::string port = std::to_string(QUrl(QString::fromStdString(server.Url("/"))).port());
  // Refused first: credentials once given are kept for the server.
  for (bool give : {false, true}) {
    SCOPED_TRACE(give);
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(server.Url("/private"));
    CefRefPtr<Client> c = new Client();
    c->give_credentials = give;
    CefURLRequest::Create(request, c.get(), nullptr);
    ASSERT_TRUE(enginetest::RunUntil([&] { return c->completions > 0; }));
    ASSERT_FALSE(c->auth_asks.empty());
    EXPECT_EQ(c->auth_asks[0], "127.0.0.1:" + port + " nodes");
    EXPECT_EQ(c->error, ERR_NONE);
    // Without credentials the 401 itself is delivered as a normal answer, with its body and no
    // error.
    EXPECT_EQ(c->http_status, give ? 200 : 401);
    EXPECT_EQ(c->body, give ? "ok" : "denied");
  }
}

TEST_F(UrlRequests, ShutdownEndsRunningRequestsWithoutCallbacks) {
  NetServer server;
  server.Route("/hang", [](const SeenRequest&) {
    Answer a;
    a.hold = true;
    return a;
  });
  Client* c = Get(server.Url("/hang"));
  c->AddRef();
  // The request must have reached the server, so that shutdown meets one that is really running.
  ASSERT_TRUE(enginetest::RunUntil([&] { return server.seen().size() == 1; }));
  CefShutdown();
  // Shutdown drops the layer's reference without a completion, so the release is the only sign to
  // wait for.
  enginetest::RunUntil([&] { return c->HasOneRef(); });
  EXPECT_TRUE(c->HasOneRef());
  EXPECT_EQ(c->completions, 0);
  c->Release();

  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(server.Url("/hang"));
  // After shutdown Create returns null, and the client made for the call must be freed as well;
  // the count of live clients below proves it.
  EXPECT_FALSE(CefURLRequest::Create(request, new Client(), nullptr));
  EXPECT_EQ(Client::alive, 0);
}

TEST(Requests, HeaderMapAndFieldsRoundTrip) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  EXPECT_EQ(request->GetMethod().ToString(), "GET");
  // The map may hold a name more than once, so both X-Node entries have to survive the round trip.
  CefRequest::HeaderMap headers = {{"Accept", "application/json"}, {"X-Node", "a"},
                                   {"X-Node", "b"}};
  request->SetHeaderMap(headers);
  CefRequest::HeaderMap back;
  request->GetHeaderMap(back);
  EXPECT_EQ(back, headers);
  EXPECT_EQ(request->GetHeaderByName("accept").ToString(), "application/json");
  // With overwrite false an existing header stays as it is, so the lookup still gives "a", the
  // first of the two values. Names match whatever their case.
  request->SetHeaderByName("x-node", "c", false);
  EXPECT_EQ(request->GetHeaderByName("X-Node").ToString(), "a");
  request->SetHeaderByName("x-node", "c", true);
  request->GetHeaderMap(back);
  // Overwriting replaces both X-Node entries with a single one, which takes the map from three
  // entries to two.
  EXPECT_EQ(back.size(), 2u);
  EXPECT_EQ(request->GetHeaderByName("X-Node").ToString(), "c");
  request->SetPostData(CefPostData::Create());
  // Attaching post data turns the default GET into POST, even though this data has no elements.
  EXPECT_EQ(request->GetMethod().ToString(), "POST");
}

}  // namespace
