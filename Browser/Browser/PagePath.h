// Carrying the current page's path over to another base address.
#pragma once

#include <string>

namespace Browser {

// The base (UTF-8, ending in "/") followed by the path, query and fragment of
// address; the base alone when address has no "//" or no path after its host.
std::string RebaseAddress(const std::string& base, const std::string& address);

}  // namespace Browser
