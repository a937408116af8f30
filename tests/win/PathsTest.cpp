/*
 * Checks the layer's path functions against a Unix environment: the temporary folder, the
 * documents folder and the running executable's own name, with a short COM start at the end. The
 * folder tests first set environment variables through a guard object, then call the function and
 * compare its text and return code. The documents tests share a fixture that points HOME at a
 * fresh empty directory, so they never touch the real home. Guards may be nested, and undo their
 * changes in reverse order.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

#include "windows.h"

namespace {

// Sets or clears environment variables for one test and puts them back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied before the change, because setenv may invalidate the pointer getenv
    // returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

std::wstring TempPath() {
  wchar_t buf[MAX_PATH] = {};
  const DWORD n = GetTempPathW(MAX_PATH, buf);
  // The returned length leaves out the terminator, so it equals the length of the text in the
  // buffer.
  EXPECT_EQ(n, std::wstring(buf).size());
  return buf;
}

TEST(TempPath, FromTmpdirWithTrailingSlashElseTmp) {
  {
    ScopedEnv env("TMPDIR", "/var/tmp/x");
    EXPECT_EQ(TempPath(), L"/var/tmp/x/");
  }
  {
    ScopedEnv env("TMPDIR", "/var/tmp/y/");
    EXPECT_EQ(TempPath(), L"/var/tmp/y/");
  }
  {
    ScopedEnv env("TMPDIR", std::nullopt);
    EXPECT_EQ(TempPath(), L"/tmp/");
  }
}

TEST(TempPath, ShortBufferGetsTheNeededSizeAndStaysUntouched) {
  ScopedEnv env("TMPDIR", "/var/tmp/abc");
  wchar_t buf[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(GetTempPathW(4, buf), 14u);  // "/var/tmp/abc/" and its terminator
  EXPECT_EQ(buf[0], L'x');
}

class DocumentsFolder : public ::testing::Test {
 protected:
  QTemporaryDir home;
  // Declared after home because its initialiser reads home.path(). Members are destroyed in
  // reverse, so HOME is put back before the directory is removed.
  ScopedEnv homeEnv{"HOME", home.path().toStdString()};
  ScopedEnv xdgEnv{"XDG_CONFIG_HOME", std::nullopt};

  HRESULT Get(int csidl, std::wstring& out) {
    // Starts as "x" so that an empty result after a failure proves the call itself wrote a
    // terminator.
    wchar_t buf[MAX_PATH] = {L'x'};
    const HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf);
    out = buf;
    return hr;
  }
};

TEST_F(DocumentsFolder, IsCreatedWhenAskedAndMissing) {
  std::wstring path;
  EXPECT_TRUE(FAILED(Get(CSIDL_PERSONAL, path))) << "missing folder without the create flag";
  EXPECT_TRUE(path.empty());
  ASSERT_EQ(Get(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, path), S_OK);
  EXPECT_EQ(path, (home.path() + "/Documents").toStdWString());
  EXPECT_TRUE(QDir(QString::fromStdWString(path)).exists());
  EXPECT_EQ(Get(CSIDL_PERSONAL, path), S_OK);  // there now
}

TEST_F(DocumentsFolder, FollowsTheXdgUserDirsFile) {
  QDir(home.path()).mkpath(".config");
  QFile dirs(home.path() + "/.config/user-dirs.dirs");
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  // $HOME goes into the file as plain text; the folder lookup has to expand it.
  dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
  dirs.close();
  std::wstring path;
  ASSERT_EQ(Get(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, path), S_OK);
  EXPECT_EQ(path, (home.path() + "/Papers").toStdWString());
  EXPECT_TRUE(QDir(home.path() + "/Papers").exists());
}

TEST_F(DocumentsFolder, FailsWithoutHomeOrForOtherFolders) {
  std::wstring path;
  EXPECT_EQ(Get(0x001A /* application data */, path), E_INVALIDARG);
  // Nested over the fixture's own HOME guard: this one ends first and brings back the temporary
  // home.
  ScopedEnv noHome("HOME", std::nullopt);
  EXPECT_TRUE(FAILED(Get(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, path)));
  EXPECT_TRUE(path.empty());
}

TEST(ModuleFileName, IsTheRunningExecutableAndTruncatesLikeWindows) {
  char exe[4096] = {};
  // readlink writes no terminator; the zeroed buffer and the one byte held back supply it.
  ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
  const std::wstring expected = QString::fromUtf8(exe).toStdWString();
  wchar_t buf[MAX_PATH] = {};
  EXPECT_EQ(GetModuleFileNameW(nullptr, buf, MAX_PATH), expected.size());
  EXPECT_EQ(std::wstring(buf), expected);
  EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buf, MAX_PATH), expected.size());

  wchar_t small[5];
  // A name that doesn't fit returns the buffer size, 5, and leaves four characters and a
  // terminator.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(small), expected.substr(0, 4));
}

TEST(Com, InitialiseSucceedsAndDoesNothingElse) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

}  // namespace
