// JSON parsing and the value classes' type rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "include/cef_parser.h"
#include "include/cef_values.h"

namespace {

// A value as text that names every type: i1, d1.5, btrue, n, s"x", [..], {k:..}.
std::string Dump(CefRefPtr<CefValue> v) {
  // Keeps a refused parse apart from a JSON null, which is an existing value and gives "n".
  if (!v) return "<none>";
  switch (v->GetType()) {
    case VTYPE_NULL: return "n";
    case VTYPE_BOOL: return v->GetBool() ? "btrue" : "bfalse";
    case VTYPE_INT: return "i" + std::to_string(v->GetInt());
    case VTYPE_DOUBLE: {
      char buf[32];
      // %g keeps six significant digits, so 2147483648 prints as d2.14748e+09 and 1e3 as d1000.
      std::snprintf(buf, sizeof(buf), "d%g", v->GetDouble());
      return buf;
    }
    case VTYPE_STRING: return "s\"" + v->GetString().ToString() + "\"";
    case VTYPE_LIST: {
      auto list = v->GetList();
      std::string out = "[";
      for (size_t i = 0; i < list->GetSize(); ++i)
        out += (i ? "," : "") + Dump(list->GetValue(i));
      return out + "]";
    }
    case VTYPE_DICTIONARY: {
      auto dict = v->GetDictionary();
      CefDictionaryValue::KeyList keys;
      // The expected texts rely on the keys coming sorted, not in source order: "result" is
      // written first in the first table row but is dumped last.
      dict->GetKeys(keys);
      std::string out = "{";
      for (size_t i = 0; i < keys.size(); ++i)
        out += (i ? "," : "") + keys[i].ToString() + ":" + Dump(dict->GetValue(keys[i]));
      return out + "}";
    }
    // Reached by the types that JSON text does not produce, such as binary.
    default: return "?";
  }
}

// Builds balanced empty lists: Nest(2) is "[[]]".
std::string Nest(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct JsonCase {
  std::string text;
  std::string rfc;     // what JSON_PARSER_RFC gives
  std::string commas;  // what JSON_PARSER_ALLOW_TRAILING_COMMAS gives
};

// The rows sit on the parser's limits. 2147483647 stays an int and 2147483648 becomes a double;
// 200 levels of nesting parse and 201 do not; a repeated key keeps its last value. The lenient
// mode forgives one comma after an element, so "[1,,]" and "[,]" fail in both modes.
TEST(Json, TableOfBodies) {
  // Rows with a zero byte pass an explicit length. Built from the literal alone, the text would
  // end at that byte and leave "{}" or "[1]", which parse.
  const std::vector<JsonCase> cases = {
      {R"({"result":"true","appVersionWin":"1.0","data":[]})",
       R"({appVersionWin:s"1.0",data:[],result:s"true"})",
       R"({appVersionWin:s"1.0",data:[],result:s"true"})"},
      {R"({"result":true})", "{result:btrue}", "{result:btrue}"},
      {R"({"a":1,})", "<none>", "{a:i1}"},
      {R"({"data":[{"url":"u",},],})", "<none>", R"({data:[{url:s"u"}]})"},
      {"[1,,]", "<none>", "<none>"},
      {"[,]", "<none>", "<none>"},
      {"[0,-7,2147483647,2147483648,1.5,1e3,-2147483649]", "[i0,i-7,i2147483647,d2.14748e+09,d1.5,d1000,d-2.14748e+09]",
       "[i0,i-7,i2147483647,d2.14748e+09,d1.5,d1000,d-2.14748e+09]"},
      {R"([[1,[2,[]]],{},null,false])", "[[i1,[i2,[]]],{},n,bfalse]", "[[i1,[i2,[]]],{},n,bfalse]"},
      {R"({"name_cn":"电信节点一","name_en":"Telecom 1"})", R"({name_cn:s"电信节点一",name_en:s"Telecom 1"})",
       R"({name_cn:s"电信节点一",name_en:s"Telecom 1"})"},
      {R"(["\u8282\u70b9","\ud83d\ude00","a\"b\\c"])", R"([s"节点",s"😀",s"a"b\c"])",
       R"([s"节点",s"😀",s"a"b\c"])"},
      {"<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>", "<none>",
       "<none>"},
      {"", "<none>", "<none>"},
      {"  \n ", "<none>", "<none>"},
      {R"("just text")", R"(s"just text")", R"(s"just text")"},
      {"{} trailing", "<none>", "<none>"},
      {std::string("{}\0<html>", 8), "<none>", "<none>"},
      {std::string("[1]\0", 4), "<none>", "<none>"},
      {"[1] \r\n\t", "[i1]", "[i1]"},
      {"// comment\n{}", "<none>", "<none>"},
      {"[NaN]", "<none>", "<none>"},
      {"{'a':1}", "<none>", "<none>"},
      {R"({"a":1,"a":2})", "{a:i2}", "{a:i2}"},
      {Nest(200), Nest(200), Nest(200)},
      {Nest(201), "<none>", "<none>"},
      {Nest(100000), "<none>", "<none>"},
      {std::string(100000, '['), "<none>", "<none>"},
  };
  for (const JsonCase& c : cases) {
    // Cut to 60 characters because the longest row has 200000.
    SCOPED_TRACE(c.text.substr(0, 60));
    // Goes through a CefString, so the zero bytes inside a text must survive that conversion for
    // the parser to refuse them.
    EXPECT_EQ(Dump(CefParseJSON(CefString(c.text), JSON_PARSER_RFC)), c.rfc);
    EXPECT_EQ(Dump(CefParseJSON(CefString(c.text), JSON_PARSER_ALLOW_TRAILING_COMMAS)), c.commas);
  }
}

TEST(Json, BytesMustBeUtf8) {
  // These three bytes are the UTF-8 form of one character, while 0xFF in the next line can never
  // occur in UTF-8.
  const std::string good = "[\"\xE4\xB8\xAD\"]";
  const std::string bad = "[\"\xFF\xFE\"]";
  EXPECT_EQ(Dump(CefParseJSON(good.data(), good.size(), JSON_PARSER_RFC)), "[s\"中\"]");
  EXPECT_FALSE(CefParseJSON(bad.data(), bad.size(), JSON_PARSER_RFC));
  // A null pointer with zero length is refused like empty text.
  EXPECT_FALSE(CefParseJSON(nullptr, 0, JSON_PARSER_RFC));
}

TEST(Values, AccessorsGiveEmptyOrNullForMissingKeysAndOtherTypes) {
  CefRefPtr<CefValue> value = CefParseJSON(
      CefString(R"({"s":"x","t":true,"n":3,"l":[1,{"k":"v"},"w"],"d":{"k":"v"},"z":null})"),
      JSON_PARSER_RFC);
  ASSERT_TRUE(value && value->IsValid());
  // The parsed value holds a dictionary, so asking it for a list gives null and for a string gives
  // an empty one; nothing is converted.
  EXPECT_FALSE(value->GetList());
  EXPECT_EQ(value->GetString().ToString(), "");
  CefRefPtr<CefDictionaryValue> dict = value->GetDictionary();
  ASSERT_TRUE(dict && dict->IsValid());

  EXPECT_EQ(dict->GetString("s").ToString(), "x");
  // Includes the number 3 and true, which must give "" and not "3" or "true".
  for (const char* key : {"t", "n", "l", "d", "z", "missing"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(dict->GetString(key).ToString(), "");
  }
  // "l" is left out because it is the list; likewise the next line leaves out "d".
  for (const char* key : {"s", "t", "d", "missing"}) EXPECT_FALSE(dict->GetList(key)) << key;
  for (const char* key : {"s", "l", "z", "missing"}) EXPECT_FALSE(dict->GetDictionary(key)) << key;
  EXPECT_TRUE(dict->GetBool("t"));
  EXPECT_FALSE(dict->GetBool("s"));
  EXPECT_EQ(dict->GetInt("n"), 3);
  EXPECT_EQ(dict->GetInt("s"), 0);
  // The type is what tells a missing key from a stored null: the first is VTYPE_INVALID, the
  // second VTYPE_NULL.
  EXPECT_EQ(dict->GetType("missing"), VTYPE_INVALID);
  EXPECT_EQ(dict->GetType("z"), VTYPE_NULL);
  EXPECT_FALSE(dict->GetValue("missing"));

  CefRefPtr<CefListValue> list = dict->GetList("l");
  ASSERT_TRUE(list && list->IsValid());
  EXPECT_EQ(list->GetSize(), 3u);
  EXPECT_FALSE(list->GetDictionary(0));
  ASSERT_TRUE(list->GetDictionary(1));
  EXPECT_EQ(list->GetDictionary(1)->GetString("k").ToString(), "v");
  EXPECT_FALSE(list->GetDictionary(2));
  // The list has three entries, so index 3 is the first past the end; it gives null, and
  // VTYPE_INVALID as its type, without failing.
  EXPECT_FALSE(list->GetDictionary(3));
  EXPECT_EQ(list->GetString(2).ToString(), "w");
  EXPECT_EQ(list->GetType(3), VTYPE_INVALID);
}

TEST(Values, ContainersShareFreeChildrenAndCopyOwnedOnes) {
  CefRefPtr<CefDictionaryValue> child = CefDictionaryValue::Create();
  child->SetString("name_cn", "节点");
  CefRefPtr<CefDictionaryValue> a = CefDictionaryValue::Create();
  CefRefPtr<CefDictionaryValue> b = CefDictionaryValue::Create();
  // The first container takes the free child itself rather than a copy, which makes it owned from
  // here on.
  ASSERT_TRUE(a->SetDictionary("node", child));
  ASSERT_TRUE(b->SetDictionary("node", child));  // child is owned by a now: b gets a copy
  // The getter returns the live child, so the change shows on the next read through a, while b's
  // copy keeps only what was there when it was made.
  a->GetDictionary("node")->SetString("url", "https://a/");
  EXPECT_EQ(a->GetDictionary("node")->GetString("url").ToString(), "https://a/");
  EXPECT_EQ(b->GetDictionary("node")->GetString("url").ToString(), "");
  EXPECT_EQ(b->GetDictionary("node")->GetString("name_cn").ToString(), "节点");

  // A copy is equal in content but is a separate object, down to its nested dictionaries.
  CefRefPtr<CefDictionaryValue> copy = a->Copy(false);
  EXPECT_TRUE(copy->IsEqual(a));
  EXPECT_FALSE(copy->IsSame(a));
  // Replaces the string under "url" with an int in the copy only, so the two stop being equal and
  // a keeps its text.
  copy->GetDictionary("node")->SetInt("url", 1);
  EXPECT_FALSE(copy->IsEqual(a));
  EXPECT_EQ(a->GetDictionary("node")->GetString("url").ToString(), "https://a/");

  CefRefPtr<CefListValue> list = CefListValue::Create();
  // Setting index 2 of an empty list fills 0 and 1 with nulls, which makes the size 3.
  EXPECT_TRUE(list->SetString(2, "third"));
  EXPECT_EQ(list->GetSize(), 3u);
  EXPECT_EQ(list->GetType(0), VTYPE_NULL);
  EXPECT_FALSE(list->Remove(3));
  // Later entries move down by one, so "third" goes from index 2 to 1.
  EXPECT_TRUE(list->Remove(0));
  EXPECT_EQ(list->GetString(1).ToString(), "third");

  const unsigned char bytes[] = {1, 2, 3, 4};
  CefRefPtr<CefBinaryValue> bin = CefBinaryValue::Create(bytes, sizeof(bytes));
  unsigned char out[8] = {};
  // The last argument is the offset: from 1, three of the four bytes are left, and the first one
  // copied is 2. Offset 4 equals the size, so nothing is copied.
  EXPECT_EQ(bin->GetData(out, sizeof(out), 1), 3u);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(bin->GetData(out, sizeof(out), 4), 0u);
  EXPECT_FALSE(CefBinaryValue::Create(nullptr, 0));
}

}  // namespace
