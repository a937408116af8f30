// Value containers. A value holds its data directly; dictionaries and lists
// hold values. A child handed to Set* is adopted when no other container
// owns it, else copied.
#include "include/cef_values.h"

#include <cstring>
#include <map>
#include <algorithm>

namespace cefimpl {
namespace {

// Values form a tree: a ValueImpl carries a type tag with its payload, and the dictionary and list
// containers store ValueImpl objects in their slots. A typed setter on a container puts a fresh
// value in the slot and passes the payload on to it, while SetValue goes through Adopt. Each
// object carries an owned flag, which Adopt and the SetBinary, SetDictionary and SetList of a
// value read to choose between keeping the object itself and keeping a deep copy. Typed getters on
// a container answer a missing entry with a neutral default such as 0, false or null.
class BinaryValueImpl;
class DictionaryValueImpl;
class ListValueImpl;

// type_ decides which payload field counts. While it says binary, dictionary or list, the matching
// pointer is non-null, because the setters check the object before they change the tag; IsEqual
// and Copy dereference it on that basis.
class ValueImpl : public CefValue {
 public:
  ValueImpl() = default;

  bool IsValid() override { return true; }
  bool IsOwned() override { return owned_; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefValue> that) override;
  CefRefPtr<CefValue> Copy() override;
  CefValueType GetType() override { return type_; }
  bool GetBool() override { return type_ == VTYPE_BOOL && b_; }
  int GetInt() override { return type_ == VTYPE_INT ? i_ : 0; }
  // Widens an int, so a value holding 3 reads as 3.0. GetInt does not convert the other way: on a
  // double holding 3.0 it returns 0.
  double GetDouble() override {
    if (type_ == VTYPE_DOUBLE) return d_;
    return type_ == VTYPE_INT ? i_ : 0.0;
  }
  CefString GetString() override { return type_ == VTYPE_STRING ? CefString(s_) : CefString(); }
  CefRefPtr<CefBinaryValue> GetBinary() override {
    return type_ == VTYPE_BINARY ? binary_ : nullptr;
  }
  // Returns the held dictionary itself, so changes made through the returned pointer show up in
  // this value.
  CefRefPtr<CefDictionaryValue> GetDictionary() override {
    return type_ == VTYPE_DICTIONARY ? dict_ : nullptr;
  }
  CefRefPtr<CefListValue> GetList() override { return type_ == VTYPE_LIST ? list_ : nullptr; }

  // In these setters the comma runs left to right: Reset switches the tag and drops the old
  // payload, then the new payload is stored, and the result is true.
  bool SetNull() override { return Reset(VTYPE_NULL), true; }
  bool SetBool(bool value) override { return Reset(VTYPE_BOOL), b_ = value, true; }
  bool SetInt(int value) override { return Reset(VTYPE_INT), i_ = value, true; }
  bool SetDouble(double value) override { return Reset(VTYPE_DOUBLE), d_ = value, true; }
  bool SetString(const CefString& value) override {
    return Reset(VTYPE_STRING), s_ = value.ToString16(), true;
  }
  bool SetBinary(CefRefPtr<CefBinaryValue> value) override;
  bool SetDictionary(CefRefPtr<CefDictionaryValue> value) override;
  bool SetList(CefRefPtr<CefListValue> value) override;

  void SetOwned() { owned_ = true; }

 private:
  // b_, i_ and d_ keep their old numbers, which stays invisible because the getters test type_
  // before they read a payload.
  void Reset(CefValueType type) {
    type_ = type;
    binary_ = nullptr;
    dict_ = nullptr;
    list_ = nullptr;
    s_.clear();
  }

  CefValueType type_ = VTYPE_NULL;
  // Set once a container holds this value; Adopt then stores a copy, so that one object does not
  // sit in two slots.
  bool owned_ = false;
  bool b_ = false;
  int i_ = 0;
  double d_ = 0;
  std::u16string s_;
  CefRefPtr<CefBinaryValue> binary_;
  CefRefPtr<CefDictionaryValue> dict_;
  CefRefPtr<CefListValue> list_;

  IMPLEMENT_REFCOUNTING(ValueImpl);
};

class BinaryValueImpl : public CefBinaryValue {
 public:
  // Copies the bytes, so the caller's buffer need not outlive the call. A null data pointer gives
  // an empty value whatever size says.
  BinaryValueImpl(const void* data, size_t size)
      : bytes_(static_cast<const unsigned char*>(data),
               static_cast<const unsigned char*>(data) + (data ? size : 0)) {}

  bool IsValid() override { return true; }
  bool IsOwned() override { return owned_; }
  bool IsSame(CefRefPtr<CefBinaryValue> that) override { return that.get() == this; }
  // Null or an object of another class fails the cast and compares unequal.
  bool IsEqual(CefRefPtr<CefBinaryValue> that) override {
    auto* other = dynamic_cast<BinaryValueImpl*>(that.get());
    return other && other->bytes_ == bytes_;
  }
  CefRefPtr<CefBinaryValue> Copy() override {
    return new BinaryValueImpl(bytes_.data(), bytes_.size());
  }
  size_t GetSize() override { return bytes_.size(); }
  size_t GetData(void* buffer, size_t buffer_size, size_t data_offset) override {
    // The offset test also keeps the subtraction below from wrapping around. With 10 bytes stored,
    // a buffer of 4 and offset 8, n is 2.
    if (!buffer || data_offset >= bytes_.size()) return 0;
    const size_t n = std::min(buffer_size, bytes_.size() - data_offset);
    std::memcpy(buffer, bytes_.data() + data_offset, n);
    return n;
  }

  // Public because ValueImpl::SetBinary reads and sets it directly.
  bool owned_ = false;

 private:
  std::vector<unsigned char> bytes_;
  IMPLEMENT_REFCOUNTING(BinaryValueImpl);
};

// A value for a container slot: adopted when free, else a copy.
CefRefPtr<CefValue> Adopt(CefRefPtr<CefValue> value) {
  // Null and other CefValue implementations both fail the cast and give a null result, which the
  // SetValue methods report as false.
  auto* impl = dynamic_cast<ValueImpl*>(value.get());
  if (!impl) return nullptr;
  if (impl->IsOwned()) value = value->Copy();
  // Casts value again instead of using impl: after a copy, impl still points at the original, and
  // the flag belongs on the object being stored.
  static_cast<ValueImpl*>(value.get())->SetOwned();
  return value;
}

CefRefPtr<CefValue> MakeValue() { return new ValueImpl(); }

// Stored pointers are non-null and marked owned, so IsEqual and Copy call through the entries
// without checking them.
class DictionaryValueImpl : public CefDictionaryValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return owned_; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefDictionaryValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefDictionaryValue> that) override {
    auto* other = dynamic_cast<DictionaryValueImpl*>(that.get());
    if (!other || other->map_.size() != map_.size()) return false;
    // Both maps iterate in key order, so the order of insertion does not matter. The size check
    // above keeps b from running past its end.
    for (auto a = map_.begin(), b = other->map_.begin(); a != map_.end(); ++a, ++b)
      if (a->first != b->first || !a->second->IsEqual(b->second)) return false;
    return true;
  }
  // Deep copy; the result is unowned and is returned even when it has no entries. The flag prunes
  // through nested dictionaries but does not reach into lists.
  CefRefPtr<CefDictionaryValue> Copy(bool exclude_empty_children) override {
    CefRefPtr<DictionaryValueImpl> copy = new DictionaryValueImpl();
    for (auto& [key, value] : map_) {
      CefRefPtr<CefValue> child = value->Copy();
      if (exclude_empty_children) {
        if (auto dict = child->GetDictionary()) {
          // Copy(true) returns a new unowned dictionary, so SetDictionary takes it without copying
          // again.
          child->SetDictionary(dict->Copy(true));
          // Tested after the nested pruning, so emptiness spreads upward: in {a: {b: {}}} b is
          // dropped first, a is then empty and is dropped too.
          if (child->GetDictionary()->GetSize() == 0) continue;
        } else if (auto list = child->GetList()) {
          // Only the length counts here: an empty list is left out, while a list holding one empty
          // dictionary stays as it is.
          if (list->GetSize() == 0) continue;
        }
      }
      // child is fresh and unowned, so Adopt only marks it.
      copy->Put(key, Adopt(child));
    }
    return copy.get();
  }
  size_t GetSize() override { return map_.size(); }
  bool Clear() override { return map_.clear(), true; }
  bool HasKey(const CefString& key) override { return map_.count(key.ToString16()) != 0; }
  // Replaces whatever the caller's list held; the keys come out in the map's sorted order.
  bool GetKeys(KeyList& keys) override {
    keys.clear();
    for (auto& entry : map_) keys.emplace_back(entry.first);
    return true;
  }
  bool Remove(const CefString& key) override { return map_.erase(key.ToString16()) != 0; }
  // Tells a missing key (VTYPE_INVALID) from a key that holds a null value (VTYPE_NULL).
  CefValueType GetType(const CefString& key) override {
    auto v = Find(key);
    return v ? v->GetType() : VTYPE_INVALID;
  }
  // Hands out the stored object, so setting it changes the dictionary in place.
  CefRefPtr<CefValue> GetValue(const CefString& key) override { return Find(key); }
  bool GetBool(const CefString& key) override {
    auto v = Find(key);
    return v && v->GetBool();
  }
  int GetInt(const CefString& key) override {
    auto v = Find(key);
    return v ? v->GetInt() : 0;
  }
  double GetDouble(const CefString& key) override {
    auto v = Find(key);
    return v ? v->GetDouble() : 0.0;
  }
  CefString GetString(const CefString& key) override {
    auto v = Find(key);
    return v ? v->GetString() : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(const CefString& key) override {
    auto v = Find(key);
    return v ? v->GetBinary() : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(const CefString& key) override {
    auto v = Find(key);
    return v ? v->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(const CefString& key) override {
    auto v = Find(key);
    return v ? v->GetList() : nullptr;
  }
  bool SetValue(const CefString& key, CefRefPtr<CefValue> value) override {
    // Adopt runs before the map is touched, so a rejected value leaves the existing entry alone.
    value = Adopt(value);
    return value ? (Put(key.ToString16(), value), true) : false;
  }
  bool SetNull(const CefString& key) override { return With(key)->SetNull(); }
  bool SetBool(const CefString& key, bool value) override { return With(key)->SetBool(value); }
  bool SetInt(const CefString& key, int value) override { return With(key)->SetInt(value); }
  bool SetDouble(const CefString& key, double value) override {
    return With(key)->SetDouble(value);
  }
  bool SetString(const CefString& key, const CefString& value) override {
    return With(key)->SetString(value);
  }
  bool SetBinary(const CefString& key, CefRefPtr<CefBinaryValue> value) override {
    // The null test comes first because With already replaces the entry; a null argument therefore
    // leaves the old one in place.
    return value && With(key)->SetBinary(value);
  }
  bool SetDictionary(const CefString& key, CefRefPtr<CefDictionaryValue> value) override {
    return value && With(key)->SetDictionary(value);
  }
  bool SetList(const CefString& key, CefRefPtr<CefListValue> value) override {
    return value && With(key)->SetList(value);
  }

  bool owned_ = false;

 private:
  CefRefPtr<CefValue> Find(const CefString& key) {
    auto it = map_.find(key.ToString16());
    return it == map_.end() ? nullptr : it->second;
  }
  void Put(const std::u16string& key, CefRefPtr<CefValue> value) { map_[key] = value; }
  // A fresh slot for key (replacing what was there).
  CefRefPtr<CefValue> With(const CefString& key) {
    // The old value object is not modified. A pointer taken earlier with GetValue keeps its former
    // contents and no longer affects this dictionary.
    CefRefPtr<CefValue> v = MakeValue();
    static_cast<ValueImpl*>(v.get())->SetOwned();
    Put(key.ToString16(), v);
    return v;
  }

  std::map<std::u16string, CefRefPtr<CefValue>> map_;
  IMPLEMENT_REFCOUNTING(DictionaryValueImpl);
};

// No element pointer is null: gaps are filled with values of type VTYPE_NULL, which lets IsEqual
// and Copy use the items unchecked.
class ListValueImpl : public CefListValue {
 public:
  bool IsValid() override { return true; }
  bool IsOwned() override { return owned_; }
  bool IsReadOnly() override { return false; }
  bool IsSame(CefRefPtr<CefListValue> that) override { return that.get() == this; }
  bool IsEqual(CefRefPtr<CefListValue> that) override {
    auto* other = dynamic_cast<ListValueImpl*>(that.get());
    if (!other || other->items_.size() != items_.size()) return false;
    for (size_t i = 0; i < items_.size(); ++i)
      if (!items_[i]->IsEqual(other->items_[i])) return false;
    return true;
  }
  CefRefPtr<CefListValue> Copy() override {
    CefRefPtr<ListValueImpl> copy = new ListValueImpl();
    // item->Copy() is new and unowned, so Adopt marks that copy and makes no second one.
    for (auto& item : items_) copy->items_.push_back(Adopt(item->Copy()));
    return copy.get();
  }
  bool SetSize(size_t size) override {
    while (items_.size() < size) items_.push_back(Adopt(MakeValue()));
    // Only ever cuts, since the loop above has already padded a short list. Growing from 2 to 5 by
    // resize alone would leave three null pointers.
    items_.resize(size);
    return true;
  }
  size_t GetSize() override { return items_.size(); }
  bool Clear() override { return items_.clear(), true; }
  bool Remove(size_t index) override {
    if (index >= items_.size()) return false;
    // Later items move down, so their indexes drop by one.
    items_.erase(items_.begin() + index);
    return true;
  }
  CefValueType GetType(size_t index) override {
    return index < items_.size() ? items_[index]->GetType() : VTYPE_INVALID;
  }
  CefRefPtr<CefValue> GetValue(size_t index) override { return At(index); }
  bool GetBool(size_t index) override {
    auto v = At(index);
    return v && v->GetBool();
  }
  int GetInt(size_t index) override {
    auto v = At(index);
    return v ? v->GetInt() : 0;
  }
  double GetDouble(size_t index) override {
    auto v = At(index);
    return v ? v->GetDouble() : 0.0;
  }
  CefString GetString(size_t index) override {
    auto v = At(index);
    return v ? v->GetString() : CefString();
  }
  CefRefPtr<CefBinaryValue> GetBinary(size_t index) override {
    auto v = At(index);
    return v ? v->GetBinary() : nullptr;
  }
  CefRefPtr<CefDictionaryValue> GetDictionary(size_t index) override {
    auto v = At(index);
    return v ? v->GetDictionary() : nullptr;
  }
  CefRefPtr<CefListValue> GetList(size_t index) override {
    auto v = At(index);
    return v ? v->GetList() : nullptr;
  }
  bool SetValue(size_t index, CefRefPtr<CefValue> value) override {
    // Done before any growth, so a rejected value leaves the length unchanged.
    value = Adopt(value);
    if (!value) return false;
    // Writing past the end extends the list: with one item, index 3 adds null values at 1, 2 and
    // 3, and the last is then replaced.
    if (index >= items_.size()) SetSize(index + 1);
    items_[index] = value;
    return true;
  }
  bool SetNull(size_t index) override { return Slot(index)->SetNull(); }
  bool SetBool(size_t index, bool value) override { return Slot(index)->SetBool(value); }
  bool SetInt(size_t index, int value) override { return Slot(index)->SetInt(value); }
  bool SetDouble(size_t index, double value) override { return Slot(index)->SetDouble(value); }
  bool SetString(size_t index, const CefString& value) override {
    return Slot(index)->SetString(value);
  }
  bool SetBinary(size_t index, CefRefPtr<CefBinaryValue> value) override {
    return value && Slot(index)->SetBinary(value);
  }
  bool SetDictionary(size_t index, CefRefPtr<CefDictionaryValue> value) override {
    return value && Slot(index)->SetDictionary(value);
  }
  bool SetList(size_t index, CefRefPtr<CefListValue> value) override {
    return value && Slot(index)->SetList(value);
  }

  bool owned_ = false;

 private:
  CefRefPtr<CefValue> At(size_t index) { return index < items_.size() ? items_[index] : nullptr; }
  // Counterpart of the dictionary's With: the slot gets a new object, so a value handed out
  // earlier for this index is detached, not changed.
  CefRefPtr<CefValue> Slot(size_t index) {
    if (index >= items_.size()) SetSize(index + 1);
    items_[index] = Adopt(MakeValue());
    return items_[index];
  }

  std::vector<CefRefPtr<CefValue>> items_;
  IMPLEMENT_REFCOUNTING(ListValueImpl);
};

// The types must match exactly, so an int 1 and a double 1.0 differ even though GetDouble reads
// both as 1.0.
bool ValueImpl::IsEqual(CefRefPtr<CefValue> that) {
  if (!that || that->GetType() != type_) return false;
  switch (type_) {
    case VTYPE_BOOL: return that->GetBool() == b_;
    case VTYPE_INT: return that->GetInt() == i_;
    case VTYPE_DOUBLE: return that->GetDouble() == d_;
    case VTYPE_STRING: return that->GetString().ToString16() == s_;
    case VTYPE_BINARY: return binary_->IsEqual(that->GetBinary());
    case VTYPE_DICTIONARY: return dict_->IsEqual(that->GetDictionary());
    case VTYPE_LIST: return list_->IsEqual(that->GetList());
    // Two null values are equal, as they have no payload to compare.
    default: return true;
  }
}

// Deep copy with the owned flag clear, whatever the state of the source, so the result can be
// adopted directly.
CefRefPtr<CefValue> ValueImpl::Copy() {
  CefRefPtr<ValueImpl> copy = new ValueImpl();
  switch (type_) {
    case VTYPE_BOOL: copy->SetBool(b_); break;
    case VTYPE_INT: copy->SetInt(i_); break;
    case VTYPE_DOUBLE: copy->SetDouble(d_); break;
    case VTYPE_STRING: copy->s_ = s_, copy->type_ = VTYPE_STRING; break;
    case VTYPE_BINARY: copy->SetBinary(binary_->Copy()); break;
    // Passes false to keep empty children; pruning is left to DictionaryValueImpl::Copy, which
    // redoes the nested dictionary when asked.
    case VTYPE_DICTIONARY: copy->SetDictionary(dict_->Copy(false)); break;
    case VTYPE_LIST: copy->SetList(list_->Copy()); break;
    default: break;
  }
  return copy.get();
}

// A null or foreign object is refused before Reset, so the current payload survives a failed call.
bool ValueImpl::SetBinary(CefRefPtr<CefBinaryValue> value) {
  auto* impl = dynamic_cast<BinaryValueImpl*>(value.get());
  if (!impl) return false;
  if (impl->owned_) {
    value = value->Copy();
    // Points impl at the copy, so that the flag set below lands on the object being kept.
    impl = static_cast<BinaryValueImpl*>(value.get());
  }
  impl->owned_ = true;
  Reset(VTYPE_BINARY);
  binary_ = value;
  return true;
}

// An unowned dictionary is kept as the same object, so the caller's pointer still edits it
// afterwards. An owned one is copied, and the caller's pointer has no effect on this value.
bool ValueImpl::SetDictionary(CefRefPtr<CefDictionaryValue> value) {
  auto* impl = dynamic_cast<DictionaryValueImpl*>(value.get());
  if (!impl) return false;
  if (impl->owned_) {
    value = value->Copy(false);
    impl = static_cast<DictionaryValueImpl*>(value.get());
  }
  impl->owned_ = true;
  // Dropping the old payload cannot free the incoming dictionary, because value holds its own
  // reference.
  Reset(VTYPE_DICTIONARY);
  dict_ = value;
  return true;
}

// Follows SetDictionary: refuse, copy if owned, mark, and only then replace the payload.
bool ValueImpl::SetList(CefRefPtr<CefListValue> value) {
  auto* impl = dynamic_cast<ListValueImpl*>(value.get());
  if (!impl) return false;
  if (impl->owned_) {
    value = value->Copy();
    impl = static_cast<ListValueImpl*>(value.get());
  }
  impl->owned_ = true;
  Reset(VTYPE_LIST);
  list_ = value;
  return true;
}

}  // namespace
}  // namespace cefimpl

// Starts as VTYPE_NULL and unowned, so the first container it is given to takes this very object.
CefRefPtr<CefValue> CefValue::Create() { return new cefimpl::ValueImpl(); }

CefRefPtr<CefBinaryValue> CefBinaryValue::Create(const void* data, size_t data_size) {
  // Empty data gives no object at all, so callers must expect null here.
  if (!data || data_size == 0) return nullptr;
  return new cefimpl::BinaryValueImpl(data, data_size);
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new cefimpl::DictionaryValueImpl();
}

CefRefPtr<CefListValue> CefListValue::Create() { return new cefimpl::ListValueImpl(); }
