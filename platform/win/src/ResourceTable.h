// The executable's resources: (type, name) -> bytes, registered by the files
// that tolvex_embed_resources() generates. Keys are "#<number>" for integer
// types and names, upper-case text otherwise.
#pragma once

#include <string>

#include "windows.h"

namespace winres {

bool RegisterResource(const char* type, const char* name, const unsigned char* data,
                      unsigned long size);

struct Resource {
  std::string type;
  std::string name;
  const unsigned char* data = nullptr;
  unsigned long size = 0;
};

// Key of a type or name given as MAKEINTRESOURCEW(n) or as text.
std::string KeyOf(LPCWSTR typeOrName);
const Resource* Find(const std::string& type, const std::string& name);

}  // namespace winres
