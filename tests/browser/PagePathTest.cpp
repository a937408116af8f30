// Moving the page on show to another base address with its path kept.
#include "Browser/PagePath.h"

#include <gtest/gtest.h>

#include "Browser/BuildConfig.h"
#include "include/internal/cef_string.h"

namespace {

TEST(RebaseAddress, KeepsThePathQueryAndFragmentUnderTheNewBase) {
  // The build's own addresses: the fallback node as the new base, pages of the start site.
  const std::string base = CefString(Browser::kFallbackNodeUrl).ToString();
  const std::string start = CefString(Browser::kDefaultStartUrl).ToString();
  const std::string start_without_slash = start.substr(0, start.size() - 1);
  struct Case {
    std::string address;
    const char* rest;  // what follows the base
  } cases[] = {
      {start + "pages/about.html", "pages/about.html"},
      {"https://a.example/deep/path.html?x=1&y=2#top", "deep/path.html?x=1&y=2#top"},
      {start, ""},
      {start_without_slash, ""},
      {"about:blank", ""},
      {"", ""},
      // Percent-encoded and raw UTF-8 paths pass unchanged.
      {"http://a.example/pages/%E4%B8%AD%E6%96%87.html", "pages/%E4%B8%AD%E6%96%87.html"},
      {"http://a.example/页面/中文.html", "页面/中文.html"},
      // A "/" before the first "//": the rest is taken from after that "/".
      {"data:text/html,<a href=//x>", "html,<a href=x>"},
      {"file:///home/user/page.html", "home/user/page.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(Browser::RebaseAddress(base, c.address), base + c.rest) << c.address;
}

}  // namespace
