// MessageBoxW: a modal QMessageBox with one OK button. For automation, when
// WINQT_MESSAGEBOX_LOG names a file the box is not shown: a line
// "caption<TAB>text<TAB>style" is appended there and IDOK comes back at once.
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <mutex>
#include <string>

#include "Application.h"
#include "WindowOps.h"
#include "win_qt.h"
#include "windows.h"

namespace {

// Boxes on show (main thread), with the top-level window that owns each.
struct OpenBox {
  HWND owner;
  QPointer<QMessageBox> box;
  bool ownerGone = false;
};
std::list<OpenBox> g_open;

std::string Escaped(const std::wstring& text) {
  std::string out;
  for (char c : winapp::Narrow(text)) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

}  // namespace

namespace winwin {

void EndBoxesOf(HWND owner) {
  for (OpenBox& open : g_open)
    if (open.owner == owner && !open.ownerGone) {
      open.ownerGone = true;
      if (open.box) open.box->done(0);
    }
}

}  // namespace winwin

int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  const std::wstring body = text ? text : L"";
  const std::wstring title = caption ? caption : L"Error";
  if (const char* log = std::getenv("WINQT_MESSAGEBOX_LOG"); log && *log) {
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\t%s\t0x%x\n", Escaped(title).c_str(), Escaped(body).c_str(), type);
      std::fflush(f);
      std::fclose(f);
    }
    return IDOK;
  }
  if (!winqt::HasApplication() || !winqt::OnMainThread()) {
    std::fprintf(stderr, "%s: %s\n", winapp::Narrow(title).c_str(), winapp::Narrow(body).c_str());
    std::fflush(stderr);
    return IDOK;
  }
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONWARNING: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
  }
  // The box belongs to the owner's top-level window and ends when that window is
  // destroyed, as owned windows do; the nested loop may delete anything, the box
  // included, so it lives on the heap and is only reached through a guard.
  const HWND root = owner && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : nullptr;
  QWidget* parent = winqt::WidgetFromHwnd(root);
  QPointer<QMessageBox> box = new QMessageBox(icon, QString::fromStdWString(title), QString::fromStdWString(body),
                                              QMessageBox::Ok, parent);
  box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  if (type & MB_TOPMOST) box->setWindowFlag(Qt::WindowStaysOnTopHint);
  const auto open = g_open.insert(g_open.end(), OpenBox{root, box});
  box->exec();
  const bool ownerGone = open->ownerGone;
  g_open.erase(open);
  delete box.data();
  return ownerGone ? 0 : IDOK;
}
