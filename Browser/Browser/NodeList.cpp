/*
 * Turns the server's JSON answer into display texts and addresses. The checks on the whole answer
 * come before the first node is added, so a false result leaves the list empty.
 */
#include "Browser/NodeList.h"

#include <cwctype>

#include "include/cef_parser.h"

namespace Browser {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\f' || c == L'\v'; }

// The prefix must be in lower case, because only the text's characters are lowered.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i)
    if (i >= text.size() || std::towlower(text[i]) != prefix[i]) return false;
  return true;
}

// A node's address without its surrounding blanks; empty unless it is an
// http or https address, so that no other scheme is ever loaded or checked.
std::wstring NodeAddress(const std::wstring& raw) {
  size_t begin = 0, end = raw.size();
  while (begin < end && IsBlank(raw[begin])) ++begin;
  while (end > begin && IsBlank(raw[end - 1])) --end;
  std::wstring url = raw.substr(begin, end - begin);
  if (!StartsWithNoCase(url, L"http://") && !StartsWithNoCase(url, L"https://")) return {};
  return url;
}

}  // namespace

bool ParseNodeList(const std::string& body, std::vector<NodeEntry>* nodes) {
  nodes->clear();
  if (body.empty()) return false;
  CefRefPtr<CefValue> value = CefParseJSON(CefString(body), JSON_PARSER_ALLOW_TRAILING_COMMAS);
  if (!value || !value->IsValid()) return false;
  CefRefPtr<CefDictionaryValue> answer = value->GetDictionary();
  if (!answer || !answer->IsValid()) return false;
  // Compared as a string: a JSON boolean true reads as an empty string here and is refused.
  if (answer->GetString("result") != "true") return false;
  if (answer->GetString("appVersionWin").empty()) return false;
  CefRefPtr<CefListValue> data = answer->GetList("data");
  if (!data || !data->IsValid() || data->GetSize() == 0) return false;

  for (size_t i = 0; i < data->GetSize(); ++i) {
    CefRefPtr<CefDictionaryValue> node = data->GetDictionary(i);
    // Skipping shifts later nodes, so a position in the result need not match the one in "data";
    // the result may even be empty with true returned.
    if (!node) continue;
    // A node with a refused address stays in the list, with an empty url.
    nodes->push_back({node->GetString("name_cn").ToWString() + L"(" +
                          node->GetString("name_en").ToWString() + L")",
                      NodeAddress(node->GetString("url").ToWString())});
  }
  return true;
}

}  // namespace Browser
