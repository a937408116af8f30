#include "Browser/StartUrlFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "windows.h"

namespace Browser {

namespace {

constexpr char kStartUrlFileName[] = "UserData/data.txt";
constexpr size_t kLineBufferSize = 512;

std::string ToAnsi(const std::wstring& text) {
  // Up to the first zero character, as a C string would be.
  std::wstring cut(text.c_str());
  if (cut.empty()) return std::string();
  int size = WideCharToMultiByte(CP_ACP, 0, cut.c_str(), static_cast<int>(cut.size()), nullptr, 0,
                                 nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, cut.c_str(), static_cast<int>(cut.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring FromAnsi(const std::string& bytes) {
  if (bytes.empty()) return std::wstring();
  int size = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), size);
  return out;
}

}  // namespace

std::string StartUrlFilePath() {
  wchar_t module[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, module, MAX_PATH);
  std::wstring folder(module);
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
  return FromAnsi(std::string(line, length));
}

void WriteStartUrlFile(const std::wstring& url) {
  const std::string path = StartUrlFilePath();
  const std::string bytes = ToAnsi(url);

  // Write beside the file, then replace it in one step, so that a failed
  // write never leaves a partial start URL behind.
  std::string temp = path + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return;
  ::fchmod(fd, 0644);
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(name.data(), path.c_str()) != 0) ::unlink(name.data());
}

}  // namespace Browser
