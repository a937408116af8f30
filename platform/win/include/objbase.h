// Provided by windows.h here.
#pragma once
#include "windows.h"
