// The push-button state that buttons and the program's tabs share: how mouse
// events change the hot, pushed and captured bits of a control's state.
#pragma once

#include "UIDefine.h"

namespace DuiLib {

// What a mouse event asks of the control once its state bits have changed.
struct PushResult {
  bool handled = false;  // a press, move, release, enter or leave
  bool repaint = false;
  bool clicked = false;  // released inside after a press inside: the control activates
};

// Applies a mouse event to the state bits of a control at rcItem: a press (button
// down or double click) inside an enabled control pushes and captures it; while
// captured, the push follows the pointer in and out, and the release ends the
// capture and is a click when inside; entering and leaving an enabled control set
// and clear hot. Other bits of state, and other events, are left alone.
PushResult PushEvent(UINT& state, const TEventUI& event, const RECT& rcItem, bool enabled);

// Drops hot, pushed and captured, as a control does when it is disabled.
inline void DropPushState(UINT& state) { state &= ~(UISTATE_HOT | UISTATE_PUSHED | UISTATE_CAPTURED); }

}  // namespace DuiLib
