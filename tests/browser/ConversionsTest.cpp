// The program's code-page conversions.
#include "Browser/Conversions.h"

#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Conversions, RoundTripsThroughEachCodePage) {
  using namespace std::string_literals;
  const struct {
    UINT code_page;
    std::wstring text;
    std::string bytes;
  } cases[] = {
      {CP_ACP, L"\u4e2d\u6587", "\xe4\xb8\xad\xe6\x96\x87"},
      {CP_OEMCP, L"http://\u8282\u70b9/", "http://\xe8\x8a\x82\xe7\x82\xb9/"},
      {CP_UTF8, L"C:/\u6587\u6863", "C:/\xe6\x96\x87\xe6\xa1\xa3"},
      {CP_UTF8, L"", ""},
      // A zero character is text like any other: the whole string is converted.
      {CP_ACP, L"a\0\u4e2d"s, "a\0\xe4\xb8\xad"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.code_page << ", " << c.bytes.size() << " bytes");
    EXPECT_EQ(Browser::ToCodePage(c.code_page, c.text), c.bytes);
    EXPECT_EQ(Browser::FromCodePage(c.code_page, c.bytes), c.text);
  }
}

}  // namespace
