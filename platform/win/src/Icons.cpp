/*
 * Produces the objects behind HICON and HCURSOR from stock ids, embedded resources and image
 * files. Cursors are shared and cached per id, while LoadImageW builds a new icon on each
 * successful call by finding or loading an image and passing it to MakeIcon. The shared flag joins
 * the two kinds at the end: DestroyIcon frees an icon without it and leaves stock objects alone.
 * Failed lookups come back as null.
 */
#include "Icons.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <map>
#include <mutex>

#include "Application.h"
#include "ResourceTable.h"

namespace {

HICON StockCursor(ULONG_PTR id) {
  static std::mutex mutex;
  static std::map<ULONG_PTR, HICON__*> cursors;
  static const std::map<ULONG_PTR, Qt::CursorShape> shapes = {
      {32512, Qt::ArrowCursor},     {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
      {32515, Qt::CrossCursor},     {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
      {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor},   {32645, Qt::SizeVerCursor},
      {32646, Qt::SizeAllCursor},   {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
      {32650, Qt::BusyCursor},      {32651, Qt::WhatsThisCursor},
  };
  auto shape = shapes.find(id);
  if (shape == shapes.end()) return nullptr;
  // Guards only the cache; the shape table does not change after its initialisation, so it is
  // searched without the lock.
  std::lock_guard<std::mutex> lock(mutex);
  // operator[] adds a null entry on first use, and the reference lets the new cursor be stored in
  // place. Later calls return the same handle.
  HICON__*& c = cursors[id];
  if (!c) {
    c = new HICON__;
    c->cursorShape = shape->second;
    c->shared = true;
  }
  return c;
}

// Icon bytes of a resource id: RT_GROUP_ICON, RT_ICON, or the types "ICON"
// and "PNG" (what tolvex_embed_resources(... FILE ICON <id> <png>) gives).
const winres::Resource* FindIconResource(LPCWSTR name) {
  const std::string key = winres::KeyOf(name);
  // The order sets the priority: if several types hold the same id, the first one listed wins.
  for (const char* type : {"#14", "#3", "ICON", "PNG"})
    if (const winres::Resource* res = winres::Find(type, key)) return res;
  return nullptr;
}

// Image bytes as Qt reads them. PNG and BMP, which Qt reads itself, are read
// without asking the image plugins: asking loads every one of them.
QImage ReadImage(const unsigned char* data, size_t size) {
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const char* format = nullptr;
  // The size is tested first, so data shorter than the signature is not read past its end.
  if (size >= sizeof kPng && std::equal(kPng, kPng + sizeof kPng, data))
    format = "png";
  else if (size >= 2 && data[0] == 'B' && data[1] == 'M')
    format = "bmp";
  // fromRawData does not copy, so the caller's bytes must stay valid until read() has decoded
  // them.
  QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data),
                                             static_cast<qsizetype>(size));
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, format);
  // Detection stays on only when neither signature matched; otherwise the named format alone is
  // tried.
  reader.setAutoDetectImageFormat(format == nullptr);
  return reader.read();
}

HICON MakeIcon(QImage image, int cx, int cy) {
  if (image.isNull()) return nullptr;
  // Scaling needs both sizes: a 48x48 image becomes 32x32 for (32, 32) but stays as it is for (32,
  // 0). The aspect ratio is not kept.
  if (cx > 0 && cy > 0 && image.size() != QSize(cx, cy))
    image = image.scaled(cx, cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  auto* icon = new HICON__;
  icon->image = std::move(image);
  return icon;
}

}  // namespace

namespace winicons {

HCURSOR Arrow() { return StockCursor(32512); }

HCURSOR CursorForHitTest(int hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return StockCursor(32644);
    case HTTOP:
    case HTBOTTOM: return StockCursor(32645);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return StockCursor(32642);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return StockCursor(32643);
    default: return nullptr;
  }
}

}  // namespace winicons

HCURSOR WINAPI LoadCursorW(HINSTANCE, LPCWSTR cursorName) {
  // Only numeric ids are looked up; a cursor given by a string name fails.
  if (!IS_INTRESOURCE(cursorName)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  HCURSOR c = StockCursor(reinterpret_cast<ULONG_PTR>(cursorName));
  if (!c) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return c;
}

HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
  if (type == IMAGE_CURSOR) return LoadCursorW(instance, name);
  if (type != IMAGE_ICON || !name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The system size replaces only a dimension passed as 0, so an explicit one is kept.
  if (flags & LR_DEFAULTSIZE) {
    if (cx == 0) cx = GetSystemMetrics(SM_CXICON);
    if (cy == 0) cy = GetSystemMetrics(SM_CYICON);
  }
  QImage image;
  if (flags & LR_LOADFROMFILE) {
    if (IS_INTRESOURCE(name)) return nullptr;
    image.load(QString::fromStdWString(name));
  } else if (const winres::Resource* res = FindIconResource(name)) {
    image = ReadImage(res->data, res->size);
  }
  HICON icon = MakeIcon(std::move(image), cx, cy);
  // A missing resource, an unreadable file and undecodable bytes all end here as a null image and
  // give the same error.
  if (!icon) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return icon;
}

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name) {
  // A resource the program embeds under this id takes precedence over the stock icon.
  if (IS_INTRESOURCE(name) && reinterpret_cast<ULONG_PTR>(name) == 32512 && !FindIconResource(name)) {
    // The stock application icon: a plain square.
    static HICON__* stock = [] {
      auto* icon = new HICON__;
      icon->image = QImage(32, 32, QImage::Format_ARGB32);
      icon->image.fill(QColor(0x40, 0x60, 0xA0));
      icon->shared = true;
      return icon;
    }();
    return stock;
  }
  // Zero sizes without LR_DEFAULTSIZE keep the image's own dimensions.
  return static_cast<HICON>(LoadImageW(instance, name, IMAGE_ICON, 0, 0, 0));
}

BOOL WINAPI DestroyIcon(HICON icon) {
  if (!icon) return FALSE;
  // Destroying a stock icon succeeds without effect, since other callers hold the same pointer.
  if (!icon->shared) delete icon;
  return TRUE;
}
