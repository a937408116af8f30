// CHorizontalLayoutUI: children side by side from the left.
#pragma once

#include "LinearLayoutUI.h"
