// Moving the page on show to another base address with its path kept.
#include "Browser/PagePath.h"

#include <gtest/gtest.h>

namespace {

TEST(RebaseAddress, KeepsThePathQueryAndFragmentUnderTheNewBase) {
  const std::string base = "http://127.0.0.1:18082/";
  struct Case {
    const char* address;
    const char* target;
  } cases[] = {
      {"http://127.0.0.1:18081/pages/about.html", "http://127.0.0.1:18082/pages/about.html"},
      {"https://a.example/deep/path.html?x=1&y=2#top", "http://127.0.0.1:18082/deep/path.html?x=1&y=2#top"},
      {"http://127.0.0.1:18081/", "http://127.0.0.1:18082/"},
      {"http://127.0.0.1:18081", "http://127.0.0.1:18082/"},
      {"about:blank", "http://127.0.0.1:18082/"},
      {"", "http://127.0.0.1:18082/"},
      // Percent-encoded and raw UTF-8 paths pass unchanged.
      {"http://a.example/pages/%E4%B8%AD%E6%96%87.html", "http://127.0.0.1:18082/pages/%E4%B8%AD%E6%96%87.html"},
      {"http://a.example/页面/中文.html", "http://127.0.0.1:18082/页面/中文.html"},
      // A "/" before the first "//": the rest is taken from after that "/".
      {"data:text/html,<a href=//x>", "http://127.0.0.1:18082/html,<a href=x>"},
      {"file:///home/user/page.html", "http://127.0.0.1:18082/home/user/page.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(Browser::RebaseAddress(base, c.address), c.target) << c.address;
}

}  // namespace
