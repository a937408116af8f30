/*
 * Checks text conversion between wide strings and bytes in both directions. A parameterised suite
 * runs known text pairs through three code pages and expects the same UTF-8 bytes from each, so
 * CP_ACP and CP_OEMCP have to act as UTF-8 here. The single tests after it cover short buffers,
 * text that can't be converted and bad arguments, where the return value and the last error are
 * what callers see.
 */
#include <gtest/gtest.h>

#include <string>

#include "windows.h"

namespace {

struct RoundTrip {
  const char* name;
  std::wstring wide;
  std::string utf8;
};

// GoogleTest finds this by its name and prints the short label for a failed case, not the raw
// text.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class CodePageRoundTrip : public ::testing::TestWithParam<std::tuple<RoundTrip, UINT>> {};

TEST_P(CodePageRoundTrip, ZeroTerminatedTextCountsItsTerminatorBothWays) {
  const auto& [c, cp] = GetParam();
  // With a null output of size 0 the call just measures, and -1 makes it read up to and including
  // the zero. "café" is 5 bytes in UTF-8, so the answer is 6.
  const int bytes = WideCharToMultiByte(cp, 0, c.wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(bytes, static_cast<int>(c.utf8.size()) + 1);
  // The filler isn't zero, so a terminator that was counted but not written shows up in the
  // comparison.
  std::string narrow(static_cast<size_t>(bytes), '\x7f');
  ASSERT_EQ(WideCharToMultiByte(cp, 0, c.wide.c_str(), -1, narrow.data(), bytes, nullptr, nullptr), bytes);
  EXPECT_EQ(narrow, c.utf8 + std::string(1, '\0'));

  const int chars = MultiByteToWideChar(cp, 0, c.utf8.c_str(), -1, nullptr, 0);
  ASSERT_EQ(chars, static_cast<int>(c.wide.size()) + 1);
  std::wstring wide(static_cast<size_t>(chars), L'\x7f');
  ASSERT_EQ(MultiByteToWideChar(cp, 0, c.utf8.c_str(), -1, wide.data(), chars), chars);
  EXPECT_EQ(wide, c.wide + std::wstring(1, L'\0'));
}

TEST_P(CodePageRoundTrip, ExplicitLengthCountsNoTerminator) {
  const auto& [c, cp] = GetParam();
  const int len = static_cast<int>(c.wide.size());
  // Four spare bytes of 'x' follow the expected text, so a stray terminator would be seen.
  std::string narrow(c.utf8.size() + 4, 'x');
  EXPECT_EQ(WideCharToMultiByte(cp, 0, c.wide.data(), len, narrow.data(), static_cast<int>(narrow.size()),
                                nullptr, nullptr),
            static_cast<int>(c.utf8.size()));
  EXPECT_EQ(narrow.substr(0, c.utf8.size()), c.utf8);
  EXPECT_EQ(narrow[c.utf8.size()], 'x');  // nothing written beyond the text
}

// The non-ASCII characters take two, three and four bytes in UTF-8. The last literal is split
// before "b" because b is a hex digit and would otherwise join the \x80 escape.
const RoundTrip kTexts[] = {
    {"ascii", L"http://127.0.0.1:8080/a?b=c", "http://127.0.0.1:8080/a?b=c"},
    {"latin", L"caf\u00e9", "caf\xc3\xa9"},
    {"cjk", L"\u666e\u901a\u4e0b\u8f7d\u4e2d...", "\xe6\x99\xae\xe9\x80\x9a\xe4\xb8\x8b\xe8\xbd\xbd\xe4\xb8\xad..."},
    {"astral", L"a\U0001F600b", "a\xf0\x9f\x98\x80" "b"},
};

INSTANTIATE_TEST_SUITE_P(
    Texts, CodePageRoundTrip,
    ::testing::Combine(::testing::ValuesIn(kTexts), ::testing::Values(CP_UTF8, CP_ACP, CP_OEMCP)),
    [](const auto& info) {
      // The code page number keeps the names of one text apart, as in "latin_cp65001" for CP_UTF8.
      return std::string(std::get<0>(info.param).name) + "_cp" + std::to_string(std::get<1>(info.param));
    });

TEST(CodePage, ShortBufferFailsWithoutOverrun) {
  char out[4] = {'x', 'x', 'x', 'x'};
  SetLastError(0);
  // Two characters of two bytes plus the terminator need 5 bytes, and the call is told of 3.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00e9\u00e9", -1, out, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  wchar_t wide[2] = {L'x', L'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, UnencodableCharactersBecomeDefaultCharacter) {
  const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b', static_cast<wchar_t>(0xDFFF), 0};
  char out[16] = {};
  BOOL used = FALSE;
  // Neither surrogate has its partner beside it, so each becomes one default character: four
  // characters and the terminator make 5.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, out, sizeof out, nullptr, &used), 5);
  EXPECT_STREQ(out, "a?b?");
  EXPECT_TRUE(used);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, lone, -1, out, sizeof out, "#", &used), 5);
  EXPECT_STREQ(out, "a#b#");

  // A high and low surrogate in a row are one character.
  const wchar_t pair[] = {static_cast<wchar_t>(0xD83D), static_cast<wchar_t>(0xDE00), 0};
  // The flag is still TRUE from the calls above, so this call has to write FALSE itself.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, pair, -1, out, sizeof out, nullptr, &used), 5);
  EXPECT_STREQ(out, "\xf0\x9f\x98\x80");
  EXPECT_FALSE(used);
}

TEST(CodePage, InvalidBytesBecomeReplacementOrFailOnRequest) {
  const char bad[] = "a\xff" "b\xc3";
  wchar_t out[8] = {};
  // The stray \xff and the cut-off lead byte \xc3 each turn into one U+FFFD, giving four
  // characters and the terminator.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, -1, out, 8), 5);
  EXPECT_EQ(std::wstring(out), std::wstring(L"a\uFFFDb\uFFFD"));
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, -1, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, BadArgumentsFail) {
  wchar_t out[4];
  EXPECT_EQ(MultiByteToWideChar(936, 0, "a", -1, out, 4), 0);  // no GBK here
  // A length of 0 is an error, not an empty text.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a", 0, out, 4), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
