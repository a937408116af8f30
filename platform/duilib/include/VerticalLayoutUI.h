// CVerticalLayoutUI: children stacked from the top.
#pragma once

#include "ContainerUI.h"

namespace DuiLib {

class CVerticalLayoutUI : public CContainerUI {
 public:
  CVerticalLayoutUI() = default;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override { return 0; }
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

}  // namespace DuiLib
