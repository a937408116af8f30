/*
 * Runs the pop-up list of a combo: Init sizes and creates the window, WM_CREATE puts the owner's
 * items into a layout under a paint manager of its own, and closing hands them back. The closing
 * paths meet in GiveItemsBack, which does its work once; later calls find m_pOwner null and
 * return. The object deletes itself in OnFinalMessage.
 */
#include "ComboWnd.h"

#include <QWidget>

#include "ComboUI.h"
#include "VerticalLayoutUI.h"
#include "win_qt.h"

namespace DuiLib {

void CComboWnd::Init(CComboUI* pOwner) {
  // Must be set before Create, because the WM_CREATE handler reads the items through it.
  m_pOwner = pOwner;
  CPaintManagerUI* ownerPm = pOwner->GetManager();
  const RECT pos = pOwner->GetPos();
  POINT origin{pos.left, pos.bottom};
  ::ClientToScreen(ownerPm->GetPaintWindow(), &origin);
  const SIZE box = pOwner->GetDropBoxSize();
  // Starts at 2 for the inset of 1 above and below. Three visible items of 24 give 74, a box
  // height of 50 would cut that to 50, and an empty list still gets a window height of 8.
  int height = 2;
  for (int i = 0; i < pOwner->GetCount(); ++i) {
    CControlUI* item = pOwner->GetItemAt(i);
    if (item->IsVisible()) height += item->EstimateSize(SIZE{pos.right - pos.left, 0}).cy;
  }
  if (box.cy > 0 && height > box.cy) height = box.cy;
  const int width = box.cx > 0 ? box.cx : pos.right - pos.left;
  Create(ownerPm->GetPaintWindow(), nullptr, WS_POPUP, WS_EX_TOOLWINDOW, origin.x, origin.y + 1, width,
         std::max(height, 8));
  // A Qt pop-up closes itself on a click elsewhere and takes the keyboard.
  if (QWidget* w = winqt::WidgetFromHwnd(m_hWnd)) w->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
  ::ShowWindow(m_hWnd, SW_SHOW);
}

void CComboWnd::GiveItemsBack() {
  if (!m_pOwner) return;
  CComboUI* owner = m_pOwner;
  m_pOwner = nullptr;
  // The layout lets go first, without deleting anything. After that SetManager points each item
  // back to the combo and its manager, which adding it to the layout had replaced.
  if (m_pLayout) m_pLayout->RemoveAll();
  for (int i = 0; i < owner->GetCount(); ++i) owner->GetItemAt(i)->SetManager(owner->GetManager(), owner, false);
  owner->m_pWindow = nullptr;
  owner->m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
  owner->Invalidate();
}

void CComboWnd::CloseList() {
  GiveItemsBack();
  // WM_CLOSE is posted, not sent, so the handler that led here can finish before OnFinalMessage
  // deletes the object. The flag keeps a second one from being queued.
  if (m_bClosing || !m_hWnd) return;
  m_bClosing = true;
  ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

LRESULT CComboWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: {
      m_pm.Init(m_hWnd);
      m_pLayout = new CVerticalLayoutUI;
      // The items still belong to the combo, so the layout must not delete them.
      m_pLayout->SetAutoDestroy(false);
      m_pLayout->SetBkColor(0xFFFFFFFF);
      m_pLayout->SetBorderColor(0xFFB8C2CE);
      m_pLayout->SetBorderSize(1);
      m_pLayout->SetInset(RECT{1, 1, 1, 1});
      m_pm.AttachDialog(m_pLayout);
      for (int i = 0; i < m_pOwner->GetCount(); ++i) m_pLayout->Add(m_pOwner->GetItemAt(i));
      m_pm.SetDefaultFontColor(m_pOwner->GetManager()->GetDefaultFontColor());
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
        CloseList();
        return 0;
      }
      if (m_pOwner && (wParam == VK_UP || wParam == VK_DOWN)) {
        const int cur = m_pOwner->GetCurSel();
        const int next = wParam == VK_UP ? std::max(0, cur - 1) : std::min(m_pOwner->GetCount() - 1, cur + 1);
        m_pOwner->SelectItem(next, false);
        return 0;
      }
      break;
    case WM_LBUTTONUP: {
      const int before = m_pOwner ? m_pOwner->GetCurSel() : -1;
      LRESULT lRes = 0;
      m_pm.MessageHandler(uMsg, wParam, lParam, lRes);
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      CControlUI* hit = m_pm.FindControl(pt);
      // Clicking the item that is already selected changes no index, so the hit alone closes the
      // list. A click on the bare layout closes it only if the selection changed.
      if (hit && hit != m_pLayout) CloseList();
      else if (m_pOwner && m_pOwner->GetCurSel() != before) CloseList();
      return 0;
    }
    case WM_LBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      RECT rc{};
      ::GetClientRect(m_hWnd, &rc);
      if (!::PtInRect(&rc, pt)) {
        CloseList();
        return 0;
      }
      break;
    }
    case WM_KILLFOCUS:
      CloseList();
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) CloseList();
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        CloseList();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Covers a close that did not start in CloseList.
      GiveItemsBack();
      break;
    case WM_DESTROY:
      GiveItemsBack();
      break;
    default:
      break;
  }
  LRESULT lRes = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CComboWnd::OnFinalMessage(HWND) {
  GiveItemsBack();
  delete this;
}

}  // namespace DuiLib
