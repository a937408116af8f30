// Text between the program's wide strings and the byte strings of a code page.
#pragma once

#include <string>

#include "windows.h"

namespace Browser {

// The text in the code page; empty when it is empty or cannot be converted.
std::string ToCodePage(UINT code_page, const std::wstring& text);

// The bytes of the code page as wide text; empty when they are empty or cannot be converted.
std::wstring FromCodePage(UINT code_page, const std::string& bytes);

}  // namespace Browser
