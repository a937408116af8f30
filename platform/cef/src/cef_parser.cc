// JSON on RapidJSON: the document is parsed iteratively (no recursion on
// the input's depth), then turned into values.
#include "include/cef_parser.h"

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>

#include <string>

namespace cefimpl {
namespace {

// Parsing is iterative but the conversion below recurses, so this bounds the stack. The root has
// depth 0: 200 nested arrays convert, the innermost at depth 199, and a 201st makes the whole
// parse fail.
constexpr int kMaxDepth = 200;

bool Convert(const rapidjson::Value& in, CefRefPtr<CefValue> out, int depth);

bool ConvertInto(const rapidjson::Value& in, CefRefPtr<CefValue> out, int depth) {
  if (in.IsObject()) {
    if (depth >= kMaxDepth) return false;
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    for (auto it = in.MemberBegin(); it != in.MemberEnd(); ++it) {
      CefRefPtr<CefValue> child = CefValue::Create();
      // One failed child abandons the whole tree, since out is set only after all members have
      // been converted.
      if (!Convert(it->value, child, depth + 1)) return false;
      // The explicit length keeps keys that contain a NUL character whole.
      const std::string key(it->name.GetString(), it->name.GetStringLength());
      dict->SetValue(CefString(key), child);
    }
    return out->SetDictionary(dict);
  }
  if (in.IsArray()) {
    if (depth >= kMaxDepth) return false;
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetSize(in.Size());
    for (rapidjson::SizeType i = 0; i < in.Size(); ++i) {
      CefRefPtr<CefValue> child = CefValue::Create();
      if (!Convert(in[i], child, depth + 1)) return false;
      list->SetValue(i, child);
    }
    return out->SetList(list);
  }
  return false;
}

bool Convert(const rapidjson::Value& in, CefRefPtr<CefValue> out, int depth) {
  switch (in.GetType()) {
    case rapidjson::kNullType: return out->SetNull();
    case rapidjson::kFalseType: return out->SetBool(false);
    case rapidjson::kTrueType: return out->SetBool(true);
    case rapidjson::kNumberType:
      // Integers that fit an int stay integers; everything else is a double.
      if (in.IsInt()) return out->SetInt(in.GetInt());
      // 7 becomes an int, while 1.5 and 2147483648, one above the largest int, become doubles.
      // Integers beyond 2^53 may be rounded here.
      return out->SetDouble(in.GetDouble());
    case rapidjson::kStringType:
      return out->SetString(
          CefString(cef_internal::Utf8ToUtf16(std::string(in.GetString(), in.GetStringLength()))));
    default: return ConvertInto(in, out, depth);
  }
}

// The four whitespace characters JSON allows. Anything else after the value, a NUL included, makes
// ParseWith fail.
bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The whole text must be one value: the reader takes a NUL byte for the end
// of its input, so it stops after the value and the rest is checked here.
template <unsigned Flags>
CefRefPtr<CefValue> ParseWith(const char* text, size_t size) {
  rapidjson::Document doc;
  rapidjson::MemoryStream bytes(text, size);
  rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
  // Stopping when done leaves Tell just behind the value. For "{} x" the reader stops after the
  // brace and the loop below rejects the x; "{}" followed by a newline passes.
  doc.ParseStream<Flags | rapidjson::kParseStopWhenDoneFlag>(stream);
  if (doc.HasParseError()) return nullptr;
  for (size_t i = stream.Tell(); i < size; ++i)
    if (!IsJsonBlank(text[i])) return nullptr;
  CefRefPtr<CefValue> value = CefValue::Create();
  if (!Convert(doc, value, 0)) return nullptr;
  return value;
}

CefRefPtr<CefValue> Parse(const char* text, size_t size, cef_json_parser_options_t options) {
  if (!text || size == 0) return nullptr;
  // Encoding validation makes malformed UTF-8 a parse error instead of letting it reach Convert.
  // RapidJSON takes its flags as template arguments, hence the two separate calls below for one
  // runtime option.
  constexpr unsigned kBase = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
  if (options & JSON_PARSER_ALLOW_TRAILING_COMMAS)
    return ParseWith<kBase | rapidjson::kParseTrailingCommasFlag>(text, size);
  return ParseWith<kBase>(text, size);
}

}  // namespace
}  // namespace cefimpl

CefRefPtr<CefValue> CefParseJSON(const CefString& json_string, cef_json_parser_options_t options) {
  // ToString turns a lone surrogate into U+FFFD, so text holding one still passes the encoding
  // check. The local string must live until Parse returns, which reads it through a pointer.
  const std::string utf8 = json_string.ToString();
  return cefimpl::Parse(utf8.data(), utf8.size(), options);
}

CefRefPtr<CefValue> CefParseJSON(const void* json, size_t json_size,
                                 cef_json_parser_options_t options) {
  return cefimpl::Parse(static_cast<const char*>(json), json_size, options);
}
