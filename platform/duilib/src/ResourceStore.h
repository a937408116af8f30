// Process-wide state of the kit: module instance, resource folder, the
// resource zip, decoded images and the shared fonts.
#pragma once

#include <QFont>
#include <QImage>

#include <map>
#include <memory>
#include <string>

#include "PaintManagerUI.h"
#include "ResourceZip.h"

namespace DuiLib {

struct SharedFont {
  QFont font;
  int size = 0;
};

class ResourceStore {
 public:
  static ResourceStore& Get();

  HINSTANCE instance = nullptr;
  CDuiString resourcePath;
  ResourceZip zip;
  std::string zipError = "no skin archive was given";
  std::map<std::wstring, std::unique_ptr<TImageInfo>> images;  // lower-case names
  std::map<int, SharedFont> sharedFonts;
  int sharedDefaultFont = -1;

  const TImageInfo* Image(const std::wstring& file);
  void Clear();
};

// Builds a font of the system for a skin face name, falling back to a
// CJK-capable face when the named one is not installed.
QFont MakeFont(const std::wstring& face, int pixelSize, bool bold, bool underline, bool italic);

std::string ToUtf8(const std::wstring& s);
std::wstring FromUtf8(const std::string& s);

}  // namespace DuiLib
