// Prints the start URL read beside this executable, then writes the address
// given as its argument, if any.
#include <cstdio>
#include <string>

#include "Browser/StartUrlFile.h"

int main(int argc, char** argv) {
  const std::wstring url = Browser::ReadStartUrlFile();
  for (wchar_t c : url) std::putchar(static_cast<char>(c));
  if (argc > 1) {
    const std::string next = argv[1];
    Browser::WriteStartUrlFile(std::wstring(next.begin(), next.end()));
  }
  return 0;
}
