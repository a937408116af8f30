// Fill time of the node store: a node-list answer of N nodes parsed and added
// to a combo, as the main window does it. Prints one line per size.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Browser/NodeList.h"
#include "UIlib.h"
#include "win_qt.h"

namespace {

// Runs before the first clock reading, so building the text is not part of either printed time.
// The comma goes in front of each node but the first: two nodes give two objects with one comma
// between them, and 0 gives an empty array.
std::string Answer(int nodes) {
  std::string body = "{\"result\":\"true\",\"appVersionWin\":\"1.0.0\",\"data\":[";
  for (int i = 0; i < nodes; ++i) {
    if (i) body += ',';
    body += "{\"name_cn\":\"节点" + std::to_string(i) + "\",\"name_en\":\"Node " + std::to_string(i) +
            "\",\"url\":\"http://n" + std::to_string(i) + ".example.com/\"}";
  }
  return body + "]}";
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment. Qt reads the variable
  // when the application object is made, so this has to come before EnsureApplication.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  winqt::SetArguments(argc, argv);
  winqt::EnsureApplication();
  DuiLib::CPaintManagerUI manager;
  auto* combo = new DuiLib::CComboUI;
  manager.AttachDialog(combo);
  std::vector<int> sizes{1000, 10000, 100000};
  // An argument replaces all three sizes with one: 500 gives a single run with 500 nodes.
  if (argc > 1) sizes.assign(1, std::atoi(argv[1]));
  for (int n : sizes) {
    const std::string body = Answer(n);
    const auto start = std::chrono::steady_clock::now();
    std::vector<Browser::NodeEntry> nodes;
    if (!Browser::ParseNodeList(body, &nodes)) return 1;
    const auto parsed = std::chrono::steady_clock::now();
    // Counted in the fill time: from the second size on, it includes removing the rows of the size
    // before.
    combo->RemoveAll();
    for (const Browser::NodeEntry& node : nodes) {
      auto* item = new DuiLib::CListLabelElementUI();
      item->SetAttribute(L"text", node.text.c_str());
      item->SetAttribute(L"userdata", node.url.c_str());
      combo->Add(item);
    }
    const auto filled = std::chrono::steady_clock::now();
    using ms = std::chrono::duration<double, std::milli>;
    std::printf("%7d nodes (%5.2f MB): parse %8.1f ms, fill %8.1f ms\n", n, body.size() / 1e6,
                ms(parsed - start).count(), ms(filled - parsed).count());
  }
  return 0;
}
