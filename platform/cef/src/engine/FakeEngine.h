/*
 * Lets the recording engine create pages without knowing their class.
 */
#pragma once

#include <memory>

#include "src/engine/Engine.h"

namespace cefimpl {

std::unique_ptr<EnginePage> MakeFakePage(int browser_id, long profile_index, PageEvents* events);

}  // namespace cefimpl
