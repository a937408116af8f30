#include "Browser/NodeCheck.h"

#include <cstring>
#include <memory>
#include <mutex>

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
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const std::string check_url = ToOem(url) + kCheckPage;
  CURL* curl = curl_easy_init();
  if (!curl) return std::string();

  auto body = std::make_unique<NodeCheckBody>();
  curl_slist* headers = curl_slist_append(nullptr, kCheckHeader);

  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
  curl_easy_setopt(curl, CURLOPT_URL, check_url.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 20L);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, CheckNodeWriteCallback);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, body.get());
  // A worker thread must not get signals from name resolution time-outs.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (stop_event) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, StopProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, stop_event);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }

  std::string result;
  if (curl_easy_perform(curl) == CURLE_OK) result.assign(body->data, body->size);

  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return result;
}

}  // namespace Browser
