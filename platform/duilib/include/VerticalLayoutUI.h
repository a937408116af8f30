// CVerticalLayoutUI: children stacked from the top.
#pragma once

#include "LinearLayoutUI.h"
