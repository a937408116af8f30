// The HTTP check of one node: GET of "checkenv.php" under the node's address.
#pragma once

#include <cstddef>
#include <string>

#include "windows.h"

namespace Browser {

// Largest answer a check takes.
constexpr size_t kNodeCheckBodyLimit = 102400;

// The answer's body bytes received so far.
struct NodeCheckBody {
  char data[kNodeCheckBodyLimit];
  size_t size = 0;
};

// libcurl's write callback of a check: takes the bytes, or refuses them (0) when
// the body would grow past the limit.
size_t CheckNodeWriteCallback(char* bytes, size_t size, size_t count, void* body);

// Checks the node: the answer's body when the transfer succeeded, otherwise empty.
// When stop_event is given, a check in progress ends (empty) once it is signalled.
std::string CheckNode(const std::wstring& url, HANDLE stop_event = nullptr);

// The libcurl the first check opens, for tests only: another name (null: the usual one).
// Has effect only before the first check of the process.
void SetCurlLibraryForTesting(const char* name);

}  // namespace Browser
