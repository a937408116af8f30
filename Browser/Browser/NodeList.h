// The node-list answer: a JSON object whose "result" is "true", whose
// "appVersionWin" is not empty and whose "data" lists the nodes.
#pragma once

#include <string>
#include <vector>

namespace Browser {

struct NodeEntry {
  std::wstring text;  // name_cn(name_en)
  std::wstring url;   // trimmed; empty when the node has none or it is not http(s)
};

// The nodes of the answer in order (elements that are not objects are skipped);
// false when the answer is to be ignored as a whole.
bool ParseNodeList(const std::string& body, std::vector<NodeEntry>* nodes);

}  // namespace Browser
