#include "Browser/NodeList.h"

#include "include/cef_parser.h"

namespace Browser {

bool ParseNodeList(const std::string& body, std::vector<NodeEntry>* nodes) {
  nodes->clear();
  if (body.empty()) return false;
  CefRefPtr<CefValue> value = CefParseJSON(CefString(body), JSON_PARSER_ALLOW_TRAILING_COMMAS);
  if (!value || !value->IsValid()) return false;
  CefRefPtr<CefDictionaryValue> answer = value->GetDictionary();
  if (!answer || !answer->IsValid()) return false;
  if (answer->GetString("result") != "true") return false;
  if (answer->GetString("appVersionWin").empty()) return false;
  CefRefPtr<CefListValue> data = answer->GetList("data");
  if (!data || !data->IsValid() || data->GetSize() == 0) return false;

  for (size_t i = 0; i < data->GetSize(); ++i) {
    CefRefPtr<CefDictionaryValue> node = data->GetDictionary(i);
    if (!node) continue;
    nodes->push_back({node->GetString("name_cn").ToWString() + L"(" +
                          node->GetString("name_en").ToWString() + L")",
                      node->GetString("url").ToWString()});
  }
  return true;
}

}  // namespace Browser
