// The start-URL file beside the executable (here: beside the test executable).
#include "Browser/StartUrlFile.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <algorithm>
#include <vector>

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
  std::string Stored() { return Contents(folder / "data.txt"); }
  static std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Put(const fs::path& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary) << bytes;
    fs::permissions(path, static_cast<fs::perms>(mode));
  }
  static mode_t Mode(const fs::path& path) {
    struct stat st = {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
  std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs write with the folder not writable for this process, data.txt itself
  // still writable (when its mode allows). Root writes anywhere the mode bits
  // say no: there the folder is a read-only mount, in a mount namespace of a
  // child process, with data.txt mounted writable over it. False: not possible here.
  bool WithReadOnlyFolder(const std::function<void()>& write) {
    if (::geteuid() != 0) {
      fs::permissions(folder, fs::perms(0555));
      write();
      fs::permissions(folder, fs::perms(0755));
      return true;
    }
    const std::string dir = folder.string(), file = (folder / "data.txt").string();
    pid_t child = ::fork();
    if (child == 0) {
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        ::_exit(77);
      if (fs::exists(file) &&
          (::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
           ::mount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) != 0))
        ::_exit(77);
      write();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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

TEST_F(StartUrlFileTest, WriteStopsAtTheFirstZeroCharacter) {
  Store("http://a.example/\n");
  Browser::WriteStartUrlFile(std::wstring(L"http://\u8def.example/\0tail", 22));
  EXPECT_EQ(Stored(), "http://\xe8\xb7\xaf.example/");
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

TEST_F(StartUrlFileTest, WriteReachesTheFileWhereverItMayBeWritten) {
  // The file, a symbolic link to a file elsewhere (or to none yet), or one of two hard links;
  // the folder writable or not; the file's mode with or without write permission.
  enum Kind { kFile, kLink, kDanglingLink, kHardLink };
  struct Case {
    const char* name;
    Kind kind;
    mode_t mode;
    bool folder_read_only;
    bool written;
  } cases[] = {
      {"file", kFile, 0644, false, true},
      {"private file", kFile, 0600, false, true},
      {"group-writable file", kFile, 0664, false, true},
      {"read-only file", kFile, 0444, false, false},
      {"file in a read-only folder", kFile, 0640, true, true},
      {"read-only file in a read-only folder", kFile, 0444, true, false},
      {"link to a file elsewhere", kLink, 0640, false, true},
      {"link to a read-only file", kLink, 0444, false, false},
      {"link to a file not there yet", kDanglingLink, 0644, false, true},
      {"hard link", kHardLink, 0600, false, true},
  };
  const fs::path elsewhere = folder.parent_path() / "UserDataElsewhere";
  // A shorter and a longer address than the one before.
  for (const auto& [old_url, new_url] :
       {std::pair<std::string, std::string>{"http://a.example/a-long-old-address/", "http://b.example/"},
        {"http://a.example/", "http://b.example/a-longer-new-address/"}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " -> " + new_url);
      fs::remove_all(folder);
      fs::remove_all(elsewhere);
      fs::create_directories(folder);
      fs::create_directories(elsewhere);
      const fs::path data = folder / "data.txt";
      const fs::path kept = c.kind == kFile ? data : elsewhere / "url.txt";
      if (c.kind != kDanglingLink) Put(kept, old_url, c.mode);
      if (c.kind == kLink || c.kind == kDanglingLink)
        fs::create_symlink(fs::path("..") / "UserDataElsewhere" / "url.txt", data);
      if (c.kind == kHardLink) fs::create_hard_link(kept, data);

      auto write = [&] { Browser::WriteStartUrlFile(std::wstring(new_url.begin(), new_url.end())); };
      if (!c.folder_read_only) write();
      else if (!WithReadOnlyFolder(write)) GTEST_SKIP() << "no read-only mount here";

      EXPECT_EQ(Contents(kept), c.written ? new_url : old_url);
      EXPECT_EQ(Mode(kept), c.mode);
      EXPECT_EQ(Browser::ReadStartUrlFile(), std::wstring(c.written ? new_url.begin() : old_url.begin(),
                                                          c.written ? new_url.end() : old_url.end()));
      EXPECT_EQ(fs::is_symlink(data), c.kind == kLink || c.kind == kDanglingLink);
      if (c.kind == kHardLink) {
        EXPECT_TRUE(fs::equivalent(data, kept));
      }
      // No temporary file stays behind, here or beside the link's target.
      EXPECT_EQ(Entries(folder), std::vector<std::string>{"data.txt"});
      EXPECT_LE(Entries(elsewhere).size(), 1u);
    }
  }
  fs::remove_all(elsewhere);
}

TEST_F(StartUrlFileTest, WriteRemovesTheLeftoversOfAKilledWrite) {
  // What a write killed between its write and its rename leaves: the file's name, a dot and
  // six letters or digits. Names of any other shape are not the writer's.
  Store("http://a.example/");
  const std::vector<std::string> leftovers = {"data.txt.Ab12Cd", "data.txt.000000"};
  const std::vector<std::string> others = {"data.txt.bak", "data.txt.backup", "data.txt.Ab12Cd5", "data.txt.Ab-2Cd",
                                           "other.txt.Ab12Cd", "data.txt.Qw12Er"};
  for (const auto& name : leftovers) Put(folder / name, "http://old.example/", 0644);
  for (const auto& name : others) {
    if (name == "data.txt.Qw12Er") fs::create_directory(folder / name);
    else Put(folder / name, "keep", 0644);
  }
  Browser::WriteStartUrlFile(L"http://b.example/");
  EXPECT_EQ(Stored(), "http://b.example/");
  std::vector<std::string> expected = others;
  expected.push_back("data.txt");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Entries(folder), expected);
}

TEST_F(StartUrlFileTest, AnExecutableDeepInFoldersFindsItsFile) {
  // A folder path far longer than a Windows path buffer.
  fs::path deep = folder.parent_path() / "deep";
  fs::remove_all(deep);
  for (char c = 'a'; c < 'g'; ++c) deep /= std::string(60, c);
  ASSERT_GT(deep.string().size(), 360u);
  fs::create_directories(deep / "UserData");
  Put(deep / "UserData" / "data.txt", "http://deep.example/", 0644);
  const fs::path probe = deep / "start_url_file_probe";
  std::error_code ec;
  fs::create_hard_link(TOLVEX_START_URL_PROBE, probe, ec);
  if (ec) fs::copy_file(TOLVEX_START_URL_PROBE, probe);

  const std::string command = "'" + probe.string() + "' http://deeper.example/";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buffer[256] = {};
  const size_t n = std::fread(buffer, 1, sizeof(buffer) - 1, out);
  EXPECT_EQ(::pclose(out), 0);
  EXPECT_EQ(std::string(buffer, n), "http://deep.example/");
  EXPECT_EQ(Contents(deep / "UserData" / "data.txt"), "http://deeper.example/");
  fs::remove_all(folder.parent_path() / "deep");
}

}  // namespace
