#include "Browser/PagePath.h"

namespace Browser {

std::string RebaseAddress(const std::string& base, const std::string& address) {
  size_t slashes = address.find("//");
  if (slashes == std::string::npos) return base;
  std::string rest = address;
  rest.erase(slashes, 2);
  size_t slash = rest.find('/');
  if (slash == std::string::npos || slash == 0) return base;
  return base + rest.substr(slash + 1);
}

}  // namespace Browser
