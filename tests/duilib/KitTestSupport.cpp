/*
 * Packs files into a zip in memory as the kit's resources and drives a skinned test window by
 * sending it mouse messages. The usual path is SkinMembers, MakeZip, UseZip and then
 * CreateLikeProgram; the zip must be set before the window is created, because the skin is read
 * from it. Pump runs the queued work, so deletions and posted closes show only after it. TestDlg
 * logs what passes through it.
 */
#include "KitTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <minizip/zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace kittest {

std::string MakeZip(const Members& members) {
  char path[] = "/tmp/kit-test-zip-XXXXXX";
  int fd = mkstemp(path);
  // Only the unique name is needed; the zip library opens the file again by its path.
  close(fd);
  zipFile zf = zipOpen64(path, APPEND_STATUS_CREATE);
  for (const auto& [name, data] : members) {
    zip_fileinfo info{};
    zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0);
    zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zf);
  }
  // Closing writes the zip's directory, so the file is read back only after this.
  zipClose(zf, nullptr);
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::remove(path);
  return ss.str();
}

Members SkinMembers() {
  Members m;
  for (const auto& e : std::filesystem::directory_iterator(TOLVEX_SKIN_DIR)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    m[e.path().filename().string()] = ss.str();
  }
  return m;
}

void UseZip(const std::string& bytes) { DuiLib::CPaintManagerUI::SetResourceZip(bytes.data(), static_cast<unsigned>(bytes.size())); }

void Pump(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents();
  }
}

HWND TestDlg::CreateLikeProgram() {
  return Create(nullptr, L"Browser", WS_VISIBLE | WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW, 0, 0, 0, 0, nullptr);
}

POINT TestDlg::Center(const wchar_t* name) {
  const RECT rc = Find(name)->GetPos();
  return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

LRESULT TestDlg::HitTest(int x, int y) {
  // The arguments are client coordinates, but WM_NCHITTEST carries screen coordinates.
  POINT pt{x, y};
  ::ClientToScreen(m_hWnd, &pt);
  return ::SendMessageW(m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

void TestDlg::Click(int x, int y) {
  ::SendMessageW(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  ::SendMessageW(m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  ::SendMessageW(m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

DuiLib::CControlUI* TestDlg::CreateControl(LPCTSTR pstrClass) {
  if (DuiLib::CompareNoCase(pstrClass, L"BrowserUI") != 0) return nullptr;
  // One area serves all requests, so tests can compare it with the control found in the skin.
  if (!area) area = new AreaUI;
  return area;
}

void TestDlg::Notify(DuiLib::TNotifyUI& msg) {
  notifications.push_back(msg.sType.str() + L":" + (msg.pSender ? msg.pSender->GetName().str() : L""));
  WindowImplBase::Notify(msg);
}

LRESULT TestDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_PAINT) ++paints;
  if (uMsg == WM_CLOSE) {
    // The code is logged even when the message is swallowed below.
    closeCodes.push_back(wParam);
    if (wParam == 0 && swallowCloseZero) return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void TestDlg::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  finalMessage = true;
}

}  // namespace kittest
