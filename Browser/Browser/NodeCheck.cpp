/*
 * Fetches a node's check page with a libcurl that is opened at run time. CheckNode sets up one
 * transfer and Perform drives it through the multi interface, because that wait can be woken from
 * another thread when the stop event is set. The body gathers in a fixed-size buffer through
 * CheckNodeWriteCallback. Whatever goes wrong, from a missing library to a stopped transfer, the
 * caller sees an empty string.
 */
#include "Browser/NodeCheck.h"

#include "Browser/Conversions.h"

#include <dlfcn.h>

#include <cstdio>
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

// libcurl, opened when the first check runs rather than at start-up: its
// twenty-odd libraries, loaded before the engine, slowed every symbol lookup
// of the engine's own start.
struct Curl {
  // The types come from curl's own header, so calls through these pointers are checked like direct
  // ones. A new function needs a member here and a find line in OpenCurl.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&curl_slist_append) slist_append = nullptr;
  decltype(&curl_slist_free_all) slist_free_all = nullptr;
  decltype(&curl_multi_init) multi_init = nullptr;
  decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&curl_multi_perform) multi_perform = nullptr;
  decltype(&curl_multi_poll) multi_poll = nullptr;
  decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&curl_multi_info_read) multi_info_read = nullptr;
  decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
};

constexpr char kCurlLibrary[] = "libcurl.so.4";
const char* g_curl_library = kCurlLibrary;

// The library's functions, or null when it cannot be opened (said once on standard error).
const Curl* OpenCurl() {
  static Curl curl;
  static bool ready = false;
  static std::once_flag once;
  // Checks on several threads may arrive together: one does the loading and the others wait for
  // it. A failure is remembered too, so the library is not tried again in this process.
  std::call_once(once, [] {
    void* lib = dlopen(g_curl_library, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* error = dlerror();
      std::fprintf(stderr, "tolvex: cannot load libcurl: %s\n", error ? error : g_curl_library);
      return;
    }
    // Looks up one function and reports whether it was there; the && chain below stops at the
    // first missing name, so only that one is printed.
    auto find = [lib](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (!fn) std::fprintf(stderr, "tolvex: cannot load libcurl: %s has no %s\n", g_curl_library, name);
      return fn != nullptr;
    };
    const bool found = find(curl.global_init, "curl_global_init") && find(curl.easy_init, "curl_easy_init") &&
            find(curl.easy_setopt, "curl_easy_setopt") &&
            find(curl.multi_init, "curl_multi_init") &&
            find(curl.multi_add_handle, "curl_multi_add_handle") &&
            find(curl.multi_remove_handle, "curl_multi_remove_handle") &&
            find(curl.multi_perform, "curl_multi_perform") &&
            find(curl.multi_poll, "curl_multi_poll") &&
            find(curl.multi_wakeup, "curl_multi_wakeup") &&
            find(curl.multi_info_read, "curl_multi_info_read") &&
            find(curl.multi_cleanup, "curl_multi_cleanup") &&
            find(curl.easy_cleanup, "curl_easy_cleanup") &&
            find(curl.slist_append, "curl_slist_append") &&
            find(curl.slist_free_all, "curl_slist_free_all");
    ready = found && curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (found && !ready) std::fprintf(stderr, "tolvex: cannot start libcurl\n");
  });
  return ready ? &curl : nullptr;
}

// A zero time-out makes this a test without waiting; a null event counts as not set.
bool Signalled(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// Runs when the stop event is set: wakes the transfer's wait.
struct Wake {
  const Curl* lib;
  CURLM* multi;
};
void CALLBACK WakeTransfer(PVOID context, BOOLEAN) {
  auto* wake = static_cast<Wake*>(context);
  wake->lib->multi_wakeup(wake->multi);
}

// Runs the transfer until it ends or the stop event is set (then it fails).
CURLcode Perform(const Curl* lib, CURL* curl, HANDLE stop_event) {
  CURLM* multi = lib->multi_init();
  if (!multi) return CURLE_OUT_OF_MEMORY;
  // The result when the loop is left through the stop event, so a stopped check never looks
  // successful.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  if (lib->multi_add_handle(multi, curl) != CURLM_OK) {
    lib->multi_cleanup(multi);
    return CURLE_FAILED_INIT;
  }
  Wake wake{lib, multi};
  HANDLE wait = nullptr;
  // Should the registration fail, the stop event is still noticed, only later: the poll below
  // returns after at most 1000 ms and the loop tests the event again.
  if (stop_event &&
      !RegisterWaitForSingleObject(&wait, stop_event, &WakeTransfer, &wake, INFINITE,
                                   WT_EXECUTEDEFAULT)) {
    wait = nullptr;
  }
  for (;;) {
    if (Signalled(stop_event)) break;
    int running = 0;
    if (lib->multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
    if (!running) {
      int left = 0;
      // The transfer's own result arrives as a message; multi_perform's return code tells only
      // whether the driving worked.
      while (CURLMsg* msg = lib->multi_info_read(multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) result = msg->data.result;
      break;
    }
    // The wait ends on socket activity, on libcurl's own timers or on the wake-up.
    if (lib->multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
      result = CURLE_FAILED_INIT;
      break;
    }
  }
  // INVALID_HANDLE_VALUE makes this wait for a callback that is still running. It must come before
  // the cleanup, because the callback uses wake on this stack and the multi handle.
  if (wait) UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
  lib->multi_remove_handle(multi, curl);
  lib->multi_cleanup(multi);
  return result;
}

}  // namespace

// Keeps the pointer, not a copy, so the name must live until the library has been opened.
void SetCurlLibraryForTesting(const char* name) { g_curl_library = name ? name : kCurlLibrary; }

size_t CheckNodeWriteCallback(char* bytes, size_t size, size_t count, void* body) {
  auto* buffer = static_cast<NodeCheckBody*>(body);
  size_t n = size * count;
  // Subtracting from the limit avoids a sum that could overflow. With 102000 bytes stored, 400
  // more still fit (102400), while 401 return 0, which libcurl takes as a write error that fails
  // the transfer.
  if (n > kNodeCheckBodyLimit - buffer->size) return 0;
  std::memcpy(buffer->data + buffer->size, bytes, n);
  buffer->size += n;
  return n;
}

std::string CheckNode(const std::wstring& url, HANDLE stop_event) {
  const Curl* lib = OpenCurl();
  if (!lib) return std::string();

  const std::string check_url = ToCodePage(CP_OEMCP, url) + kCheckPage;
  CURL* curl = lib->easy_init();
  if (!curl) return std::string();

  // On the heap, as the buffer's 100 KB would weigh on a worker thread's stack.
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

  std::string result;
  // An HTTP error status still counts as success, since CURLOPT_FAILONERROR is not set; its body
  // is returned like any other.
  if (Perform(lib, curl, stop_event) == CURLE_OK) result.assign(body->data, body->size);

  lib->easy_cleanup(curl);
  // libcurl does not copy the header list, so it is freed only after the handle that uses it.
  lib->slist_free_all(headers);
  return result;
}

}  // namespace Browser
