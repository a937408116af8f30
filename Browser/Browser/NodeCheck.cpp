#include "Browser/NodeCheck.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include <curl/curl.h>

namespace Browser {

namespace {

constexpr char kCheckPage[] = "checkenv.php";
constexpr char kCheckHeader[] =
    "Content-Type:application/x-www-form-urlencoded;charset=GBK;Accept:application/json";

std::string ToOem(const std::wstring& text) {
  if (text.empty()) return std::string();
  int size = WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_OEMCP, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

// libcurl, opened when the first check runs rather than at start-up: its
// twenty-odd libraries, loaded before the engine, slowed every symbol lookup
// of the engine's own start.
struct Curl {
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// The library's functions, or null when it cannot be opened.
const Curl* OpenCurl() {
  static Curl curl;
  static bool ready = false;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    auto find = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    ready = find(curl.global_init, "curl_global_init") && find(curl.easy_init, "curl_easy_init") &&
            find(curl.easy_setopt, "curl_easy_setopt") &&
            find(curl.easy_perform, "curl_easy_perform") &&
            find(curl.easy_cleanup, "curl_easy_cleanup") &&
            find(curl.slist_append, "curl_slist_append") &&
            find(curl.slist_free_all, "curl_slist_free_all") &&
            curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  });
  return ready ? &curl : nullptr;
}

// Ends the transfer once the window's stop event is signalled.
int StopProgressCallback(void* stop_event, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return WaitForSingleObject(static_cast<HANDLE>(stop_event), 0) == WAIT_OBJECT_0 ? 1 : 0;
}

}  // namespace

size_t CheckNodeWriteCallback(char* bytes, size_t size, size_t count, void* body) {
  auto* buffer = static_cast<NodeCheckBody*>(body);
  size_t n = size * count;
  if (n > kNodeCheckBodyLimit - buffer->size) return 0;
  std::memcpy(buffer->data + buffer->size, bytes, n);
  buffer->size += n;
  return n;
}

std::string CheckNode(const std::wstring& url, HANDLE stop_event) {
  const Curl* lib = OpenCurl();
  if (!lib) return std::string();

  const std::string check_url = ToOem(url) + kCheckPage;
  CURL* curl = lib->easy_init();
  if (!curl) return std::string();

  auto body = std::make_unique<NodeCheckBody>();
  curl_slist* headers = lib->slist_append(nullptr, kCheckHeader);

  lib->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
  lib->easy_setopt(curl, CURLOPT_URL, check_url.c_str());
  lib->easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  lib->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  lib->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  lib->easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
  lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, CheckNodeWriteCallback);
  lib->easy_setopt(curl, CURLOPT_WRITEDATA, body.get());
  // A worker thread must not get signals from name resolution time-outs.
  lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (stop_event) {
    lib->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopProgressCallback);
    lib->easy_setopt(curl, CURLOPT_XFERINFODATA, stop_event);
    lib->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }

  std::string result;
  if (lib->easy_perform(curl) == CURLE_OK) result.assign(body->data, body->size);

  lib->easy_cleanup(curl);
  lib->slist_free_all(headers);
  return result;
}

}  // namespace Browser
