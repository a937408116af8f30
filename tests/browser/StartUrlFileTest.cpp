// The start-URL file beside the executable (here: beside the test executable).
#include "Browser/StartUrlFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

class StartUrlFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(Browser::StartUrlFilePath()).parent_path();
    fs::remove_all(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  void Store(const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / "data.txt", std::ios::binary) << bytes;
  }
  std::string Stored() {
    std::ifstream in(folder / "data.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder;
};

TEST_F(StartUrlFileTest, LivesInUserDataBesideTheExecutable) {
  fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(fs::path(Browser::StartUrlFilePath()), exe.parent_path() / "UserData" / "data.txt");
}

TEST_F(StartUrlFileTest, ReadsTheFirstLineWithoutItsLineEnd) {
  struct Case {
    std::string bytes;
    std::wstring url;
  } cases[] = {
      {"http://a.example/", L"http://a.example/"},
      {"http://a.example/\n", L"http://a.example/"},
      {"http://a.example/\r\n", L"http://a.example/"},
      {"http://a.example/\nhttp://b.example/\n", L"http://a.example/"},
      {"\n", L""},
      {"\r\n", L""},
      {"", L""},
      {std::string(600, 'a'), std::wstring(511, L'a')},
      {"http://例え.jp/路径/", L"http://例え.jp/路径/"},
  };
  for (const Case& c : cases) {
    Store(c.bytes);
    EXPECT_EQ(Browser::ReadStartUrlFile(), c.url) << c.bytes;
  }
}

TEST_F(StartUrlFileTest, MissingFileIsCreatedEmptyOnlyWhereTheProgramReadsIt) {
  // Without the folder nothing is created, neither there nor in the current folder.
  fs::path cwd = fs::temp_directory_path() / ("tolvex-cwd-" + std::to_string(::getpid()));
  fs::create_directories(cwd / "UserData");
  fs::path old = fs::current_path();
  fs::current_path(cwd);
  EXPECT_EQ(Browser::ReadStartUrlFile(), L"");
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_FALSE(fs::exists(cwd / "UserData" / "data.txt"));

  // With the folder the empty file appears; an existing file is never emptied.
  fs::create_directories(folder);
  EXPECT_EQ(Browser::ReadStartUrlFile(), L"");
  EXPECT_TRUE(fs::exists(folder / "data.txt"));
  EXPECT_EQ(fs::file_size(folder / "data.txt"), 0u);
  EXPECT_FALSE(fs::exists(cwd / "UserData" / "data.txt"));
  fs::current_path(old);
  fs::remove_all(cwd);
}

TEST_F(StartUrlFileTest, WriteReplacesTheContentWithoutALineEnd) {
  Store("http://a.example/a-long-old-address/\n");
  Browser::WriteStartUrlFile(L"http://b.example/");
  EXPECT_EQ(Stored(), "http://b.example/");
  Browser::WriteStartUrlFile(L"http://例え.jp/路径/");
  EXPECT_EQ(Stored(), "http://例え.jp/路径/");
  EXPECT_EQ(Browser::ReadStartUrlFile(), L"http://例え.jp/路径/");
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(StartUrlFileTest, WriteWithoutTheFolderChangesNothing) {
  Browser::WriteStartUrlFile(L"http://b.example/");
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(StartUrlFileTest, FailedWriteLeavesNoPartialFile) {
  // A folder stands where the file goes, so the new content cannot replace it.
  fs::create_directories(folder / "data.txt" / "keep");
  Browser::WriteStartUrlFile(L"http://b.example/");
  EXPECT_TRUE(fs::is_directory(folder / "data.txt" / "keep"));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

}  // namespace
