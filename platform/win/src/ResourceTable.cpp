/*
 * Keeps a locked table of resource bytes under normalised (type, name) keys and serves Windows'
 * resource calls from it. RegisterResource fills it; FindResourceW turns its arguments into keys
 * and hands out the entry's address as the handle. LoadResource passes that address on, and
 * LockResource and SizeofResource read the entry behind it.
 */
#include "ResourceTable.h"

#include <cctype>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>

#include "Application.h"

namespace winres {
namespace {

struct Table {
  std::mutex mutex;
  // Held by pointer, so an entry keeps its address as the map grows. Registering the same key
  // again frees the old entry and ends handles to it.
  std::map<std::pair<std::string, std::string>, std::unique_ptr<Resource>> entries;
};

Table& TheTable() {
  // Built on first use, so static initialisers elsewhere may register in whatever order they run.
  static Table table;
  return table;
}

std::string Normalised(std::string text) {
  // "#0101" and "#101" name the same integer id.
  if (text.size() > 1 && text[0] == '#') {
    bool digits = true;
    for (size_t i = 1; i < text.size(); ++i) digits = digits && std::isdigit(static_cast<unsigned char>(text[i]));
    // At most nine digits pass, which fit an unsigned long, so stoul cannot throw for range.
    if (digits && text.size() <= 10) return "#" + std::to_string(std::stoul(text.substr(1)));
  }
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool RegisterResource(const char* type, const char* name, const unsigned char* data,
                      unsigned long size) {
  auto res = std::make_unique<Resource>();
  res->type = Normalised(type);
  res->name = Normalised(name);
  // Just the pointer is kept: the bytes must outlive the table.
  res->data = data;
  res->size = size;
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.entries[{res->type, res->name}] = std::move(res);
  return true;
}

std::string KeyOf(LPCWSTR typeOrName) {
  // Tested first, because an integer id is no readable address.
  if (IS_INTRESOURCE(typeOrName))
    return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(typeOrName)));
  return Normalised(winapp::Narrow(typeOrName));
}

const Resource* Find(const std::string& type, const std::string& name) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.entries.find({type, name});
  return it == t.entries.end() ? nullptr : it->second.get();
}

}  // namespace winres

HRSRC WINAPI FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
  if (!name || !type) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const winres::Resource* res = winres::Find(winres::KeyOf(type), winres::KeyOf(name));
  if (!res) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<winres::Resource*>(res));
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return reinterpret_cast<HGLOBAL>(resource);
}

LPVOID WINAPI LockResource(HGLOBAL resourceData) {
  if (!resourceData) return nullptr;
  auto* res = reinterpret_cast<const winres::Resource*>(resourceData);
  return const_cast<unsigned char*>(res->data);
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(reinterpret_cast<const winres::Resource*>(resource)->size);
}

// There is nothing to free, and FALSE is Windows' success value here.
BOOL WINAPI FreeResource(HGLOBAL) { return FALSE; }
