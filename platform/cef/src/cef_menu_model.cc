/*
 * Builds the default context menu and flattens a menu model into the entries to display.
 * StandardMenu fills a model from ContextMenuData, callers can edit it through the CefMenuModel
 * interface, and VisibleEntries reduces it to a list in which command id 0 marks a separator. The
 * model is an ordered vector: calls that take a command id first look up its index, and an unknown
 * id becomes -1, which the index check rejects. The menu parameters are a separate read-only view
 * of the same kind of data.
 */
#include "src/cef_menu_model.h"

#include <string>

namespace cefimpl {
namespace {

struct Item {
  int id = 0;
  cef_menu_item_type_t type = MENUITEMTYPE_COMMAND;
  CefString label;
  bool visible = true;
  bool enabled = true;
};

class MenuModelImpl : public CefMenuModel {
 public:
  bool IsSubMenu() override { return false; }
  // clear() returns nothing, so the comma operator supplies the true result.
  bool Clear() override { return items_.clear(), true; }
  int GetCount() override { return static_cast<int>(items_.size()); }
  bool AddSeparator() override {
    Item item;
    item.id = -1;
    item.type = MENUITEMTYPE_SEPARATOR;
    items_.push_back(item);
    return true;
  }
  bool AddItem(int command_id, const CefString& label) override {
    return InsertItemAt(GetCount(), command_id, label);
  }
  bool InsertItemAt(int index, int command_id, const CefString& label) override {
    // An index equal to the count is allowed and appends, which AddItem relies on.
    if (index < 0 || index > GetCount()) return false;
    Item item;
    item.id = command_id;
    item.label = label;
    items_.insert(items_.begin() + index, item);
    return true;
  }
  bool Remove(int command_id) override { return RemoveAt(GetIndexOf(command_id)); }
  bool RemoveAt(int index) override {
    if (!Valid(index)) return false;
    items_.erase(items_.begin() + index);
    return true;
  }
  // Returns the first match, so when ids repeat, only the first item can be reached by id.
  // Separators are skipped, so looking up -1 does not find one by its stored id.
  int GetIndexOf(int command_id) override {
    for (int i = 0; i < GetCount(); ++i)
      if (items_[i].type != MENUITEMTYPE_SEPARATOR && items_[i].id == command_id) return i;
    return -1;
  }
  int GetCommandIdAt(int index) override { return Valid(index) ? items_[index].id : -1; }
  CefString GetLabel(int command_id) override { return GetLabelAt(GetIndexOf(command_id)); }
  CefString GetLabelAt(int index) override { return Valid(index) ? items_[index].label : CefString(); }
  MenuItemType GetType(int command_id) override { return GetTypeAt(GetIndexOf(command_id)); }
  MenuItemType GetTypeAt(int index) override {
    return Valid(index) ? items_[index].type : MENUITEMTYPE_NONE;
  }
  bool IsVisible(int command_id) override { return IsVisibleAt(GetIndexOf(command_id)); }
  bool IsVisibleAt(int index) override { return Valid(index) && items_[index].visible; }
  bool SetVisible(int command_id, bool visible) override {
    const int i = GetIndexOf(command_id);
    // The && keeps an unknown id from touching items_, and the comma makes the result true after
    // the assignment even when visible is false.
    return Valid(i) && (items_[i].visible = visible, true);
  }
  bool IsEnabled(int command_id) override {
    const int i = GetIndexOf(command_id);
    return Valid(i) && items_[i].enabled;
  }
  bool SetEnabled(int command_id, bool enabled) override {
    const int i = GetIndexOf(command_id);
    return Valid(i) && (items_[i].enabled = enabled, true);
  }

 private:
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(items_.size()); }
  std::vector<Item> items_;
  IMPLEMENT_REFCOUNTING(MenuModelImpl);
};

// Keeps a copy of the data, so the object stays usable after the caller's ContextMenuData is gone.
class ContextMenuParamsImpl : public CefContextMenuParams {
 public:
  explicit ContextMenuParamsImpl(const ContextMenuData& d) : d_(d) {}
  int GetXCoord() override { return d_.x; }
  int GetYCoord() override { return d_.y; }
  TypeFlags GetTypeFlags() override { return d_.type_flags; }
  CefString GetLinkUrl() override { return d_.link_url; }
  CefString GetUnfilteredLinkUrl() override { return d_.link_url; }
  CefString GetSourceUrl() override { return d_.source_url; }
  bool HasImageContents() override { return d_.has_image; }
  CefString GetTitleText() override { return d_.title; }
  CefString GetPageUrl() override { return d_.page_url; }
  CefString GetFrameUrl() override { return d_.frame_url; }
  CefString GetFrameCharset() override { return CefString(); }
  CefString GetSelectionText() override { return d_.selection; }
  bool IsEditable() override { return d_.editable; }
  EditStateFlags GetEditStateFlags() override { return d_.edit_flags; }

 private:
  ContextMenuData d_;
  IMPLEMENT_REFCOUNTING(ContextMenuParamsImpl);
};

}  // namespace

// The first matching case decides the whole menu: editable, then selected text, then page or
// frame. Text selected in an editable field therefore gets the edit menu, while text selected on a
// plain page gets only Copy. If no case matches, the menu is empty but not null.
CefRefPtr<CefMenuModel> StandardMenu(const ContextMenuData& data, bool can_go_back,
                                     bool can_go_forward) {
  CefRefPtr<CefMenuModel> m = new MenuModelImpl();
  // Enabling goes by id and reaches the first item with that id, so an id should be added only
  // once per menu.
  auto add = [&](int id, const char* label, bool enabled) {
    m->AddItem(id, label);
    m->SetEnabled(id, enabled);
  };
  if (data.editable) {
    const uint32 f = data.edit_flags;
    add(MENU_ID_UNDO, "&Undo", f & CM_EDITFLAG_CAN_UNDO);
    add(MENU_ID_REDO, "&Redo", f & CM_EDITFLAG_CAN_REDO);
    m->AddSeparator();
    add(MENU_ID_CUT, "Cu&t", f & CM_EDITFLAG_CAN_CUT);
    add(MENU_ID_COPY, "&Copy", f & CM_EDITFLAG_CAN_COPY);
    add(MENU_ID_PASTE, "&Paste", f & CM_EDITFLAG_CAN_PASTE);
    add(MENU_ID_DELETE, "&Delete", f & CM_EDITFLAG_CAN_DELETE);
    m->AddSeparator();
    add(MENU_ID_SELECT_ALL, "Select &All", f & CM_EDITFLAG_CAN_SELECT_ALL);
  } else if (!data.selection.empty()) {
    add(MENU_ID_COPY, "&Copy", true);
  } else if (data.type_flags & (CM_TYPEFLAG_PAGE | CM_TYPEFLAG_FRAME)) {
    add(MENU_ID_BACK, "&Back", can_go_back);
    add(MENU_ID_FORWARD, "&Forward", can_go_forward);
    m->AddSeparator();
    add(MENU_ID_PRINT, "&Print...", true);
    add(MENU_ID_VIEW_SOURCE, "View s&ource", true);
  }
  return m;
}

// Skips hidden items and keeps a separator only between entries that remain. For example,
// separator, A, separator, hidden B, separator, C, separator comes out as A, separator, C. The
// model must not be null.
std::vector<MenuEntry> VisibleEntries(CefRefPtr<CefMenuModel> model) {
  std::vector<MenuEntry> out;
  for (int i = 0; i < model->GetCount(); ++i) {
    if (model->GetTypeAt(i) == MENUITEMTYPE_SEPARATOR) {
      // Drops a separator at the start or right after another one. Hidden items add nothing to
      // out, so separators around them collapse into one.
      if (!out.empty() && out.back().command_id != 0) out.push_back(MenuEntry());
      continue;
    }
    if (!model->IsVisibleAt(i)) continue;
    MenuEntry e;
    e.command_id = model->GetCommandIdAt(i);
    e.label = model->GetLabelAt(i).ToString();
    e.enabled = model->IsEnabled(e.command_id);
    out.push_back(e);
  }
  // Removing one entry is enough for a trailing separator, since the loop never adds two in a row.
  if (!out.empty() && out.back().command_id == 0) out.pop_back();
  return out;
}

CefRefPtr<CefContextMenuParams> MakeContextMenuParams(const ContextMenuData& data) {
  return new ContextMenuParamsImpl(data);
}

}  // namespace cefimpl
