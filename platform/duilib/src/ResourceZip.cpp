/*
 * Reads members of a zip archive kept entirely in memory. Open copies the bytes and gives minizip
 * a table of callbacks that treat the copy as a read-only file; Read then walks the directory and
 * unpacks one member. The callbacks point at bytes_ itself, so that vector must stay unchanged
 * while the handle is open.
 */
#include "ResourceZip.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace DuiLib {
namespace {

// One open stream: a borrowed pointer to the archive bytes and its own read position. MemOpen
// allocates it and MemClose deletes it, leaving the bytes alone.
struct MemStream {
  const std::vector<uint8_t>* bytes;
  uint64_t pos;
};

voidpf ZCALLBACK MemOpen(voidpf opaque, const void*, int mode) {
  if (mode & ZLIB_FILEFUNC_MODE_WRITE) return nullptr;
  return new MemStream{static_cast<const std::vector<uint8_t>*>(opaque), 0};
}

uLong ZCALLBACK MemRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* s = static_cast<MemStream*>(stream);
  uint64_t total = s->bytes->size();
  // At the end the read gives 0, and near it fewer bytes than asked for.
  if (s->pos >= total) return 0;
  uint64_t n = std::min<uint64_t>(size, total - s->pos);
  std::memcpy(buf, s->bytes->data() + s->pos, static_cast<size_t>(n));
  s->pos += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK MemTell(voidpf, voidpf stream) { return static_cast<MemStream*>(stream)->pos; }

long ZCALLBACK MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemStream*>(stream);
  uint64_t total = s->bytes->size();
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = s->pos; break;
    case ZLIB_FILEFUNC_SEEK_END: base = total; break;
    default: return -1;
  }
  // Written as a subtraction so that base + offset can't overflow. With 100 bytes and base 90,
  // offset 20 fails because 90 > 80, while offset 10 lands exactly on the end and is allowed.
  if (offset > total || base > total - offset) return -1;
  s->pos = base + offset;
  return 0;
}

int ZCALLBACK MemClose(voidpf, voidpf stream) {
  delete static_cast<MemStream*>(stream);
  return 0;
}

int ZCALLBACK MemError(voidpf, voidpf) { return 0; }

std::string NormalName(std::string s) {
  std::replace(s.begin(), s.end(), '\\', '/');
  while (!s.empty() && s.front() == '/') s.erase(s.begin());
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

ResourceZip::~ResourceZip() { Close(); }

void ResourceZip::Close() {
  // The handle goes first, since its stream still refers to bytes_.
  if (handle_) unzClose(static_cast<unzFile>(handle_));
  handle_ = nullptr;
  bytes_.clear();
  bytes_.shrink_to_fit();
}

bool ResourceZip::Open(const void* data, size_t size) {
  // The old archive is dropped before the input is checked, so a failed Open leaves none open.
  Close();
  error_.clear();
  if (!data || size == 0) {
    error_ = "the skin archive is missing or empty";
    return false;
  }
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.assign(p, p + size);
  zlib_filefunc64_def funcs{};
  funcs.zopen64_file = MemOpen;
  funcs.zread_file = MemRead;
  funcs.zwrite_file = MemWrite;
  funcs.ztell64_file = MemTell;
  funcs.zseek64_file = MemSeek;
  funcs.zclose_file = MemClose;
  funcs.zerror_file = MemError;
  funcs.opaque = &bytes_;
  // The name is only a label, as MemOpen ignores it and finds the bytes through opaque.
  handle_ = unzOpen2_64("resource", &funcs);
  if (!handle_) {
    bytes_.clear();
    error_ = "the skin archive is not a zip archive";
    return false;
  }
  return true;
}

// Searches the members in order, so the first of several equal names wins. It moves the handle's
// current member, so two reads on one archive must not overlap. On failure out is left empty.
bool ResourceZip::Read(const std::string& name, std::vector<uint8_t>& out) {
  out.clear();
  if (!handle_) return false;
  auto zf = static_cast<unzFile>(handle_);
  const std::string want = NormalName(name);
  for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK; rc = unzGoToNextFile(zf)) {
    char member[1024];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zf, &info, member, sizeof member, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    if (NormalName(member) != want) continue;
    if (info.flag & 1) return false;  // encrypted
    // A member larger than this is not a skin file or image.
    if (info.uncompressed_size > (256u << 20)) return false;
    if (unzOpenCurrentFile(zf) != UNZ_OK) return false;
    out.resize(static_cast<size_t>(info.uncompressed_size));
    size_t got = 0;
    bool ok = true;
    while (got < out.size()) {
      // Unpacks at most 1 MiB per call. An error or an early end, n <= 0, means the member is
      // shorter than its directory entry says.
      int n = unzReadCurrentFile(zf, out.data() + got, static_cast<unsigned>(std::min<size_t>(out.size() - got, 1u << 20)));
      if (n <= 0) { ok = false; break; }
      got += static_cast<size_t>(n);
    }
    if (ok) {
      char extra;
      // One more read has to give 0, the end of the member, before the data counts as complete.
      ok = unzReadCurrentFile(zf, &extra, 1) == 0;
    }
    // unzCloseCurrentFile reports a CRC mismatch.
    if (unzCloseCurrentFile(zf) != UNZ_OK) ok = false;
    if (!ok) out.clear();
    return ok;
  }
  return false;
}

}  // namespace DuiLib
