// The context menu handed to the client: a model with the engine's command
// ids, and the parameters of the click.
#pragma once

#include <vector>

#include "include/cef_client.h"
#include "src/engine/Engine.h"

namespace cefimpl {

// The engine's standard entries for what was clicked: edit commands in an
// editable field, Copy on a selection, else navigation, Print and View Source.
CefRefPtr<CefMenuModel> StandardMenu(const ContextMenuData& data, bool can_go_back,
                                     bool can_go_forward);
// The visible entries of a model, separators as id 0, without separators at
// either end or twice in a row.
std::vector<MenuEntry> VisibleEntries(CefRefPtr<CefMenuModel> model);
CefRefPtr<CefContextMenuParams> MakeContextMenuParams(const ContextMenuData& data);

}  // namespace cefimpl
