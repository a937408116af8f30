// One tab of the tab strip: draws its title, selects like an option button
// within its group, and holds the tab's close button as a child.
#pragma once

#include "UIlib.h"

namespace Browser {

class TitleUI : public DuiLib::CHorizontalLayoutUI {
 public:
  TitleUI();
  ~TitleUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override;
  bool Activate() override;
  void SetVisible(bool bVisible = true) override;
  void SetEnabled(bool bEnable = true) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(DuiLib::TEventUI& event) override;
  void SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue) override;
  void PaintBkColor(HDC hDC) override;
  void PaintText(HDC hDC) override;

  virtual void SetSelected(bool selected);

  bool IsSelected() const { return selected; }
  UINT GetButtonState() const { return button_state; }
  const DuiLib::CDuiString& GetGroup() const { return group; }
  RECT GetTextPadding() const { return text_padding; }
  DWORD GetSelectedBkColor() const { return selected_bkcolor; }
  DWORD GetTextColor() const { return text_color; }
  DWORD GetDisabledTextColor() const { return disabled_text_color; }

 private:
  bool Narrowed() const;
  bool selected = false;
  UINT button_state = 0;
  DWORD selected_bkcolor = 0;
  DuiLib::CDuiString group;
  int font = -1;
  UINT text_style = DT_VCENTER | DT_SINGLELINE;
  RECT text_padding{0, 0, 0, 0};
  DWORD text_color = 0;
  DWORD disabled_text_color = 0;
};

}  // namespace Browser
