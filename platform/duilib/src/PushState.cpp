/*
 * Turns mouse events into the pushed, captured and hot bits of a state word owned by the caller. A
 * press inside the item sets the capture, moves then toggle the pushed look, and the release ends
 * it and reports a click only if it lands inside.
 */
#include "PushState.h"

namespace DuiLib {
namespace {

// The right and bottom edges are outside, so neighbouring items that share an edge never both
// match.
bool Inside(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

PushResult PushEvent(UINT& state, const TEventUI& event, const RECT& rcItem, bool enabled) {
  PushResult r;
  r.handled = true;
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
      if (Inside(rcItem, event.ptMouse) && enabled) {
        state |= UISTATE_PUSHED | UISTATE_CAPTURED;
        r.repaint = true;
      }
      break;
    case UIEVENT_MOUSEMOVE:
      // While captured, leaving the item lifts the pushed look and coming back restores it.
      if (state & UISTATE_CAPTURED) {
        if (Inside(rcItem, event.ptMouse)) state |= UISTATE_PUSHED;
        else state &= ~UISTATE_PUSHED;
        r.repaint = true;
      }
      break;
    case UIEVENT_BUTTONUP:
      if (state & UISTATE_CAPTURED) {
        state &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
        r.repaint = true;
        r.clicked = Inside(rcItem, event.ptMouse);
      }
      break;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
      if (enabled) {
        if (event.Type == UIEVENT_MOUSEENTER) state |= UISTATE_HOT;
        else state &= ~UISTATE_HOT;
        r.repaint = true;
      }
      break;
    default:
      r.handled = false;
      break;
  }
  return r;
}

}  // namespace DuiLib
