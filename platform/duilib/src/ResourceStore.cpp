/*
 * Holds the state shared by the whole process and fills the image cache on demand. Image looks up
 * a lower-case name first and otherwise reads the member from the open zip, decodes it and keeps
 * the result. MakeFont and the UTF-8 helpers use no store state and serve the other files as well.
 */
#include "ResourceStore.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <stb/stb_image.h>

#include <cwctype>

namespace DuiLib {

ResourceStore& ResourceStore::Get() {
  static ResourceStore store;
  return store;
}

std::string ToUtf8(const std::wstring& s) { return QString::fromStdWString(s).toStdString(); }
std::wstring FromUtf8(const std::string& s) { return QString::fromStdString(s).toStdWString(); }

static std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
  return s;
}

// The store owns the returned object, and the pointer stays valid while other images are added.
// Failures are not cached, so a missing name searches the archive again on each call.
const TImageInfo* ResourceStore::Image(const std::wstring& file) {
  const std::wstring key = Lower(file);
  auto it = images.find(key);
  if (it != images.end()) return it->second.get();
  std::vector<uint8_t> bytes;
  // The decoder takes the length as an int, which sets the upper limit.
  if (!zip.Read(ToUtf8(file), bytes) || bytes.empty() || bytes.size() > 0x7fffffff) return nullptr;
  int w = 0, h = 0, n = 0;
  // The final 4 forces four channels whatever the file has, matching the RGBA8888 image that the
  // rows are copied into.
  stbi_uc* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return nullptr;
  auto img = std::make_shared<QImage>(w, h, QImage::Format_RGBA8888);
  for (int y = 0; y < h; ++y) memcpy(img->scanLine(y), px + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
  stbi_image_free(px);
  auto info = std::make_unique<TImageInfo>();
  info->nX = w;
  info->nY = h;
  // Premultiplied ARGB is the format QPainter blends fastest, so the conversion is paid once here
  // and not on each draw.
  info->image = std::make_shared<QImage>(img->convertToFormat(QImage::Format_ARGB32_Premultiplied));
  const TImageInfo* result = info.get();
  images[key] = std::move(info);
  return result;
}

void ResourceStore::Clear() {
  images.clear();
  sharedFonts.clear();
  sharedDefaultFont = -1;
  zip.Close();
  zipError = "no skin archive was given";
}

QFont MakeFont(const std::wstring& face, int pixelSize, bool bold, bool underline, bool italic) {
  static const QString kFallback = QStringLiteral("Noto Sans CJK SC");
  QFont font;
  QString family = QString::fromStdWString(face);
  QStringList families;
  if (!family.isEmpty()) families << family;
  families << kFallback << QStringLiteral("Noto Sans") << QStringLiteral("DejaVu Sans");
  // The font database needs a running application. When the named face is known to be absent it is
  // dropped, so the CJK fallback leads the list.
  if (QGuiApplication::instance() && !family.isEmpty() && !QFontDatabase::hasFamily(family))
    families.removeFirst();
  font.setFamilies(families);
  font.setPixelSize(pixelSize > 0 ? pixelSize : 12);
  font.setBold(bold);
  font.setUnderline(underline);
  font.setItalic(italic);
  font.setStyleStrategy(QFont::PreferAntialias);
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

}  // namespace DuiLib
