// The horizontal and vertical layouts: children placed one after another
// along one axis, sharing its length; one class does both axes.
#pragma once

#include "ContainerUI.h"

namespace DuiLib {

enum class LayoutAxis { Horizontal, Vertical };

class CLinearLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR pstrName) override;
  UINT GetControlFlags() const override { return 0; }
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;

 protected:
  explicit CLinearLayoutUI(LayoutAxis axis) : m_axis(axis) {}

 private:
  LayoutAxis m_axis;
};

// Children side by side from the left.
class CHorizontalLayoutUI : public CLinearLayoutUI {
 public:
  CHorizontalLayoutUI() : CLinearLayoutUI(LayoutAxis::Horizontal) {}
};

// Children stacked from the top.
class CVerticalLayoutUI : public CLinearLayoutUI {
 public:
  CVerticalLayoutUI() : CLinearLayoutUI(LayoutAxis::Vertical) {}
};

}  // namespace DuiLib
