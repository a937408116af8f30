// libFuzzer target: the node-list answer, from raw bytes to the list of nodes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Browser/NodeList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<Browser::NodeEntry> nodes;
  if (Browser::ParseNodeList(std::string(reinterpret_cast<const char*>(data), size), &nodes)) {
    for (const Browser::NodeEntry& node : nodes) {
      // Every text must be whole: touching each character would show a bad conversion.
      volatile size_t sum = 0;
      for (wchar_t c : node.text) sum += static_cast<size_t>(c);
      for (wchar_t c : node.url) sum += static_cast<size_t>(c);
    }
  }
  return 0;
}
