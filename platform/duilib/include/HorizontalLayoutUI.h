// CHorizontalLayoutUI: children side by side from the left.
#pragma once

#include "ContainerUI.h"

namespace DuiLib {

class CHorizontalLayoutUI : public CContainerUI {
 public:
  CHorizontalLayoutUI() = default;
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override { return 0; }
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

}  // namespace DuiLib
