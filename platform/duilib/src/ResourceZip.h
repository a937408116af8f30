// The resource zip held in memory, read through minizip's unzip.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DuiLib {

class ResourceZip {
 public:
  ResourceZip() = default;
  ~ResourceZip();
  ResourceZip(const ResourceZip&) = delete;
  ResourceZip& operator=(const ResourceZip&) = delete;

  // Takes a copy of the bytes. False (and no archive) when they are not a zip.
  bool Open(const void* data, size_t size);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }

  // Reads one member (name compared without regard to case, '\\' read as '/').
  // False when it is missing, encrypted or damaged.
  bool Read(const std::string& name, std::vector<uint8_t>& out);

  const std::string& error() const { return error_; }

 private:
  std::vector<uint8_t> bytes_;
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace DuiLib
