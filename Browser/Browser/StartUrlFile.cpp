#include "Browser/StartUrlFile.h"

#include "Browser/Conversions.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "windows.h"

namespace Browser {

namespace fs = std::filesystem;

namespace {

constexpr char kStartUrlFileName[] = "UserData/data.txt";
constexpr size_t kLineBufferSize = 512;
// mkstemp's pattern: the file's name, a dot and six letters or digits.
constexpr char kTempPattern[] = ".XXXXXX";
constexpr size_t kTempSuffixLength = sizeof(kTempPattern) - 1;
constexpr int kMaxLinks = 40;

// Up to the first zero character, as a C string would be.
std::string ToAnsi(const std::wstring& text) { return ToCodePage(CP_ACP, std::wstring(text.c_str())); }

// The executable's full path, however long.
std::wstring ModuleFileName() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) return std::wstring(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

// The file that path stands for once symbolic links are followed (it need
// not exist); empty for a loop of links.
fs::path FollowLinks(fs::path path) {
  std::error_code ec;
  for (int i = 0; i < kMaxLinks; ++i) {
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return fs::path();
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return fs::path();
}

// Whether an existing file may be rewritten: the system lets this process
// write it, and its mode lets someone write it. A file without any write
// permission has been pinned, also for a user whom the system would let write.
bool MayRewrite(const fs::path& path, const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
         ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool WriteAt(int fd, const std::string& bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + done);
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Temporary files of earlier writes that never got to their rename (the
// process was killed in between).
void RemoveLeftovers(const fs::path& file) {
  const std::string prefix = file.filename().string() + ".";
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() != prefix.size() + kTempSuffixLength - 1 || name.rfind(prefix, 0) != 0) continue;
    // A suffix of lower-case letters only is a word ("backup"), the user's name and not ours.
    bool pattern = true, word = true;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
      const char c = name[i];
      pattern = pattern && ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
      word = word && c >= 'a' && c <= 'z';
    }
    pattern = pattern && !word;
    std::error_code ignored;
    if (pattern && entry.symlink_status(ignored).type() == fs::file_type::regular)
      fs::remove(entry.path(), ignored);
  }
}

// Writes the new content beside the file and renames it over the file, with
// the old file's mode and owner; false when the folder or the owner do not
// allow it.
bool Replace(const fs::path& file, const std::string& bytes, const struct stat* old) {
  std::string temp = file.string() + kTempPattern;
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  struct stat made;
  if (old && ::fstat(fd, &made) == 0 && (made.st_uid != old->st_uid || made.st_gid != old->st_gid))
    ok = ::fchown(fd, old->st_uid, old->st_gid) == 0;
  ok = ok && ::fchmod(fd, old ? (old->st_mode & 07777) : 0644) == 0;
  ok = ok && WriteAt(fd, bytes, 0) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temp.c_str(), file.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

// Rewrites the file where it stands. The file reads back as the old URL or
// the new one at every step: room is made first (a full disk leaves the old
// content), and a shorter URL is ended by a line end before the rest is cut.
void Rewrite(const fs::path& file, const std::string& bytes) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return;
  }
  const off_t old_size = st.st_size;
  const off_t size = static_cast<off_t>(bytes.size());
  if (size > old_size && ::posix_fallocate(fd, old_size, size - old_size) != 0) {
    if (::fstat(fd, &st) == 0 && st.st_size != old_size) ::ftruncate(fd, old_size);
    ::close(fd);
    return;
  }
  const std::string line = old_size > size ? bytes + "\n" : bytes;
  if (WriteAt(fd, line, 0) && ::ftruncate(fd, size) == 0) ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string StartUrlFilePath() {
  std::wstring folder = ModuleFileName();
  size_t slash = folder.find_last_of(L'/');
  folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash + 1);
  return ToAnsi(folder) + kStartUrlFileName;
}

std::wstring ReadStartUrlFile() {
  const std::string path = StartUrlFilePath();
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    // Leave an empty file for the next write, without touching one that exists.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    return std::wstring();
  }
  char line[kLineBufferSize] = {};
  if (!std::fgets(line, sizeof(line), file)) line[0] = '\0';
  std::fclose(file);

  size_t length = std::strlen(line);
  if (length > 0 && line[length - 1] == '\n') --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return FromCodePage(CP_ACP, std::string(line, length));
}

void WriteStartUrlFile(const std::wstring& url) {
  const std::string bytes = ToAnsi(url);
  // Through a symbolic link to the file it names.
  const fs::path file = FollowLinks(StartUrlFilePath());
  if (file.empty()) return;
  int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  // One writer at a time, also between processes, so that a temporary file
  // found under the lock is a leftover and no running write's.
  ::flock(folder, LOCK_EX);
  RemoveLeftovers(file);

  struct stat st;
  const bool exists = ::stat(file.c_str(), &st) == 0;
  if (!exists || MayRewrite(file, st)) {
    // Atomically where the folder allows it; in place for a file whose other
    // hard links must see the change, or when the folder is not writable.
    const bool linked = exists && st.st_nlink > 1;
    if (linked || !Replace(file, bytes, exists ? &st : nullptr)) {
      if (exists) Rewrite(file, bytes);
    }
  }
  ::close(folder);
}

}  // namespace Browser
