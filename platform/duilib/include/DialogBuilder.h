// CDialogBuilder: builds a control tree from a skin XML file of the
// resource zip (or from XML text).
#pragma once

#include <vector>

#include "ControlUI.h"

namespace DuiLib {

class CDialogBuilder {
 public:
  // Builds the skin member xml of the resource zip. Returns the root control,
  // or null with GetLastErrorMessage() telling why.
  CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
  // The same from XML text in memory; name is used in messages.
  CControlUI* CreateFromMemory(const void* data, size_t size, LPCTSTR name, IDialogBuilderCallback* pCallback,
                               CPaintManagerUI* pManager, CControlUI* pParent = nullptr);

  const CDuiString& GetLastErrorMessage() const { return m_sError; }

  // Makes the kit's control for a tag ("C%sUI" without regard to case);
  // null for tags the kit lacks.
  static CControlUI* CreateKitControl(LPCTSTR tag);

 private:
  CDuiString m_sError;
};

}  // namespace DuiLib
