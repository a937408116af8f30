// What a site keeps is on disk once CefShutdown returns. Each test shuts the engine down, so
// this executable holds nothing else.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <string>
#include <vector>

#include "engine_support.h"
#include "include/cef_app.h"
#include "include/cef_request_context.h"
#include "include/cef_test_engine.h"

namespace {

// name=value of every cookie in the engine's cookie database at path.
std::vector<std::string> CookiesOnDisk(const std::string& path) {
  // Stays empty if the open or the query fails, so the caller's comparison fails instead of the
  // helper.
  std::vector<std::string> found;
  sqlite3* db = nullptr;
  // Read-only, so a missing database is an error and is not created as an empty file.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, value FROM cookies", -1, &query, nullptr) ==
        SQLITE_OK) {
      while (sqlite3_step(query) == SQLITE_ROW) {
        found.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)) +
                        std::string("=") +
                        reinterpret_cast<const char*>(sqlite3_column_text(query, 1)));
      }
    }
    // Must come before sqlite3_close, which refuses a connection with unfinalized statements; a
    // null query is a no-op.
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return found;
}

TEST(EngineShutdown, CookieSetJustBeforeIsOnDiskWhenShutdownReturns) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const std::string cache = home.filePath("Browser").toStdString();
  ASSERT_TRUE(enginetest::StartEngine(cache));

  enginetest::PageServer server;
  // Max-Age (86400 s, one day) makes the cookie persistent; without it this would be a session
  // cookie.
  server.Add("/login", "<html><body>in</body></html>",
             "Set-Cookie: login=kept; Max-Age=86400; Path=/\r\n");
  {
    auto* profile = static_cast<QWebEngineProfile*>(
        cef_testing::NativeProfileOf(CefRequestContext::GetGlobalContext()));
    ASSERT_TRUE(profile);
    // Lives in an inner block because a page must be gone before its profile, which CefShutdown
    // ends.
    QWebEnginePage page(profile);
    bool loaded = false;
    // A failed load leaves loaded false, so the wait below runs out and fails the test.
    QObject::connect(&page, &QWebEnginePage::loadFinished, [&](bool ok) { loaded = ok; });
    page.load(QUrl(QString::fromStdString(server.Url("/login"))));
    ASSERT_TRUE(enginetest::RunUntil([&] { return loaded; }));
  }
  // The test waited only for the page load, not for a cookie write, so shutdown itself has to
  // flush.
  CefShutdown();

  const std::vector<std::string> saved = CookiesOnDisk(cache + "/Cookies");
  EXPECT_EQ(saved, std::vector<std::string>{"login=kept"});
}

}  // namespace
