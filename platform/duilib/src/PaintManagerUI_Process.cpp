// The process-wide services of CPaintManagerUI.
#include "PaintManagerUI.h"

#include <filesystem>
#include <system_error>

#include "ResourceStore.h"

namespace DuiLib {

void CPaintManagerUI::SetInstance(HINSTANCE hInst) { ResourceStore::Get().instance = hInst; }

HINSTANCE CPaintManagerUI::GetInstance() { return ResourceStore::Get().instance; }

// Follows the /proc/self/exe link to find the running program, so /opt/app/bin/tool gives
// /opt/app/bin/. The trailing slash lets a caller append a file name directly; a link that can't
// be read gives ./ instead.
CDuiString CPaintManagerUI::GetInstancePath() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return CDuiString(L"./");
  std::wstring dir = exe.parent_path().wstring();
  if (dir.empty() || dir.back() != L'/') dir += L'/';
  return CDuiString(dir);
}

void CPaintManagerUI::SetResourcePath(LPCTSTR pStrPath) {
  CDuiString path(pStrPath);
  // An empty path stays empty; adding the slash would turn it into the file system root.
  if (!path.IsEmpty() && path[path.GetLength() - 1] != L'/') path += L'/';
  ResourceStore::Get().resourcePath = path;
}

const CDuiString& CPaintManagerUI::GetResourcePath() { return ResourceStore::Get().resourcePath; }

void CPaintManagerUI::SetResourceZip(const void* pVoid, unsigned int len, LPCTSTR /*password*/) {
  auto& store = ResourceStore::Get();
  // Cached images are keyed by name alone, so pictures of the previous archive would otherwise be
  // served for the new one. Pointers handed out by GetImageEx end here.
  store.images.clear();
  if (store.zip.Open(pVoid, len)) store.zipError.clear();
  else store.zipError = store.zip.error();
}

bool CPaintManagerUI::IsResourceZipOpen() { return ResourceStore::Get().zip.IsOpen(); }

CDuiString CPaintManagerUI::GetResourceZipError() { return CDuiString(FromUtf8(ResourceStore::Get().zipError)); }

bool CPaintManagerUI::ReadResourceFile(LPCTSTR name, std::vector<unsigned char>& out) {
  return ResourceStore::Get().zip.Read(ToUtf8(name ? name : L""), out);
}

// Ends the image pointers too; the module instance and resource path are kept.
void CPaintManagerUI::Term() { ResourceStore::Get().Clear(); }

void CPaintManagerUI::AddSharedFont(int id, LPCTSTR name, int size, bool bold, bool underline, bool italic,
                                    bool setDefault) {
  auto& store = ResourceStore::Get();
  SharedFont f;
  f.font = MakeFont(name ? name : L"", size, bold, underline, italic);
  f.size = size;
  // Registering an id again replaces its font. The size is stored as passed, even where MakeFont
  // substitutes 12.
  store.sharedFonts[id] = f;
  if (setDefault) store.sharedDefaultFont = id;
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR file) {
  if (!file || !*file) return nullptr;
  return ResourceStore::Get().Image(file);
}

}  // namespace DuiLib
