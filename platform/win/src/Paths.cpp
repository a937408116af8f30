// Executable, temporary and documents folders.
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Application.h"
#include "windows.h"

namespace {

// Copies text with its terminator; Windows' rule for a short buffer: the
// needed size including the terminator comes back and nothing is written.
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  if (!buffer || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = L'\0';
  return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
  if (module && module != GetModuleHandleW(nullptr)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::string path(4096, '\0');
  ssize_t n;
  while ((n = readlink("/proc/self/exe", path.data(), path.size())) == static_cast<ssize_t>(path.size()))
    path.resize(path.size() * 2);
  if (n <= 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  path.resize(static_cast<size_t>(n));
  const std::wstring wide = winapp::Widen(path);
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // A short buffer gets the truncated path, terminated, and the result is size.
  if (wide.size() + 1 > size) {
    wide.copy(fileName, size - 1);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  wide.copy(fileName, wide.size());
  fileName[wide.size()] = L'\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(wide.size());
}

DWORD WINAPI GetTempPathW(DWORD bufferLength, LPWSTR buffer) {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return CopyOut(winapp::Widen(dir), buffer, bufferLength);
}

HRESULT WINAPI SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return E_INVALIDARG;
  path[0] = L'\0';
  if ((folder & ~CSIDL_FLAG_MASK) != CSIDL_PERSONAL) return E_INVALIDARG;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return E_FAIL;
  // The XDG documents folder (user-dirs.dirs), else ~/Documents.
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (docs.isEmpty()) return E_FAIL;
  const std::wstring wide = docs.toStdWString();
  if (wide.size() + 1 > MAX_PATH) return E_FAIL;
  if (!QDir(docs).exists()) {
    if (!(folder & CSIDL_FLAG_CREATE) || !QDir().mkpath(docs)) return E_FAIL;
  }
  wide.copy(path, wide.size());
  path[wide.size()] = L'\0';
  return S_OK;
}
