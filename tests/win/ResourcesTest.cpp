/*
 * Checks the resources built into the test program: lookup by type and name, the bytes behind
 * them, and icons that end up on a window. Byte tests read a resource into a string and compare it
 * with the source file under WIN_TEST_DATA; a zipped folder is unpacked first, through a temporary
 * file. Icon tests load an icon, send it to a window made by the WinTest fixture and read it back
 * from the Qt widget.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QWidget>
#include <QTemporaryDir>
#include <map>
#include <string>
#include <unzip.h>

#include "WinTestSupport.h"
#include "windows.h"

namespace {

// A file that can't be opened records a test failure but doesn't stop the test; the result is then
// empty.
std::string ReadFile(const std::string& path) {
  QFile f(QString::fromStdString(path));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path;
  return f.readAll().toStdString();
}

std::string Bytes(LPCWSTR name, LPCWSTR type) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC res = FindResourceW(module, name, type);
  // A marker rather than an empty string, so a missing resource can't be taken for an empty one.
  if (!res) return "<missing>";
  HGLOBAL data = LoadResource(module, res);
  const auto* p = static_cast<const char*>(LockResource(data));
  // The length comes from the resource table, since the data has no terminator and may hold zero
  // bytes.
  return std::string(p, SizeofResource(module, res));
}

// Members and contents of a zip held in memory.
std::map<std::string, std::string> Unzip(const std::string& zip) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("r.zip").toStdString();
  QFile f(QString::fromStdString(path));
  f.open(QIODevice::WriteOnly);
  f.write(zip.data(), static_cast<qint64>(zip.size()));
  f.close();
  std::map<std::string, std::string> out;
  // unzOpen reads from a path, so the bytes must be written out and the file closed before this.
  unzFile uf = unzOpen(path.c_str());
  if (!uf) return out;
  // Moving past the last member returns a code other than UNZ_OK, which ends the loop.
  for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
    char name[256];
    unz_file_info info;
    unzGetCurrentFileInfo(uf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string content(info.uncompressed_size, '\0');
    unzOpenCurrentFile(uf);
    unzReadCurrentFile(uf, content.data(), static_cast<unsigned>(content.size()));
    unzCloseCurrentFile(uf);
    out[name] = content;
  }
  unzClose(uf);
  return out;
}

TEST(Resources, ZippedFolderHasItsFilesAtTheRoot) {
  const auto members = Unzip(Bytes(MAKEINTRESOURCEW(101), L"ZIPRES"));
  const std::string data = WIN_TEST_DATA;
  ASSERT_EQ(members.size(), 2u);
  // Member names are relative to the zipped folder, with no "skinlike/" in front; at() throws if
  // one is missing.
  EXPECT_EQ(members.at("Main.xml"), ReadFile(data + "/skinlike/Main.xml"));
  EXPECT_EQ(members.at("img/dot.txt"), ReadFile(data + "/skinlike/img/dot.txt"));
}

TEST(Resources, TypesAndNamesAsIntegersOrText) {
  const std::string blob = ReadFile(std::string(WIN_TEST_DATA) + "/blob.bin");
  ASSERT_EQ(blob.size(), 28u);  // holds a zero byte: the size is not a string length
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(7), RT_RCDATA), blob);
  // "#7" is the text form of the integer name 7, and RT_RCDATA is type 10, so this finds the same
  // resource as the line above.
  EXPECT_EQ(Bytes(L"#7", L"#10"), blob);
  EXPECT_EQ(Bytes(MAKEINTRESOURCEW(101), L"zipres"), Bytes(MAKEINTRESOURCEW(101), L"ZIPRES"));
}

TEST(Resources, MissingOnesAreNotFound) {
  // Cleared first, so the code read below must come from this lookup.
  SetLastError(0);
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(102), L"ZIPRES"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(101), RT_RCDATA), nullptr);
  // A failed lookup can be passed down the chain: null in gives null data and size 0.
  EXPECT_EQ(LockResource(LoadResource(nullptr, nullptr)), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

class Icons : public WinTest {};

bool ImagePluginLoaded() {
  // A loaded plugin is mapped into the process, so its path, with the plugin folder's name in it,
  // shows up here.
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

TEST_F(Icons, PngIconIsReadWithoutLoadingTheImagePlugins) {
  // Asking every image plugin about the bytes would load them all, on the way to the first page.
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr);
  // This looks at the whole process, so a plugin loaded by an earlier test would fail it too. It
  // is asked before the icon is drawn.
  EXPECT_FALSE(ImagePluginLoaded());
  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  EXPECT_EQ(winqt::WidgetFromHwnd(hwnd)->windowIcon().pixmap(QSize(32, 32)).toImage().size(),
            QSize(32, 32));
}

TEST_F(Icons, IconResourceBecomesTheWindowIcon) {
  HICON big = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128));
  ASSERT_NE(big, nullptr);
  HICON small = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(128), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(129)), nullptr);

  HWND hwnd = Create(WS_OVERLAPPEDWINDOW, 0, 0, 100, 100);
  // WM_SETICON returns the icon it replaces; 0 means that slot was empty. Big and small have
  // separate slots, so the second call gives 0 as well.
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
  EXPECT_EQ(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
  const QIcon icon = winqt::WidgetFromHwnd(hwnd)->windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = icon.availableSizes();
  // Both sizes must sit in one QIcon: setting the small icon must not drop the big one.
  EXPECT_TRUE(sizes.contains(QSize(24, 24)) && sizes.contains(QSize(16, 16)));
  const QImage pixels = icon.pixmap(QSize(24, 24)).toImage();
  // (12, 12) is the middle of the 24 by 24 image.
  EXPECT_EQ(pixels.pixelColor(12, 12), QColor(Qt::red));
  // The window goes before the icons it uses.
  DestroyWindow(hwnd);
  DestroyIcon(big);
  DestroyIcon(small);
}

}  // namespace
