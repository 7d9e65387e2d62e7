#include "PngCodec.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace png {

namespace {

const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr size_t kStoredBlock = 65535;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v >> 24));
  out.push_back(uint8_t(v >> 16));
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

uint32_t Get32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  Put32(out, uint32_t(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  Put32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks around the raw bytes.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min(kStoredBlock, raw.size() - at);
    const bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
  } while (at < raw.size());
  Put32(z, Adler32(raw.data(), raw.size()));
  return z;
}

bool ReadFileBytes(const char* path, std::vector<uint8_t>& bytes, xtd::XtdError& error) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (!f) {
    error = ::GetFileAttributesA(path ? path : "") == INVALID_FILE_ATTRIBUTES ? xtd::kErrNoFile : xtd::kErrRead;
    return false;
  }
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
  std::fclose(f);
  return true;
}

struct Parsed {
  uint32_t width = 0, height = 0;
  uint8_t depth = 0, type = 0, interlace = 0;
  std::vector<uint8_t> palette;  // RGB triples
  std::vector<uint8_t> data;     // the joined IDAT chunks
};

bool Parse(const std::vector<uint8_t>& file, Parsed& p, bool wantData, xtd::XtdError& error) {
  error = xtd::kErrNotFormat;
  if (file.size() < 8 + 25 || std::memcmp(file.data(), kSignature, 8) != 0) return false;
  size_t at = 8;
  bool header = false;
  while (at + 12 <= file.size()) {
    const uint32_t length = Get32(&file[at]);
    if (length > file.size() - at - 12) {
      error = xtd::kErrRead;
      return false;
    }
    const uint8_t* type = &file[at + 4];
    const uint8_t* data = &file[at + 8];
    if (Get32(data + length) != Crc32(type, length + 4)) {
      error = xtd::kErrRead;
      return false;
    }
    if (!std::memcmp(type, "IHDR", 4) && length == 13) {
      p.width = Get32(data);
      p.height = Get32(data + 4);
      p.depth = data[8];
      p.type = data[9];
      p.interlace = data[12];
      header = true;
      if (!wantData) return true;
    } else if (!std::memcmp(type, "PLTE", 4)) {
      p.palette.assign(data, data + length);
    } else if (!std::memcmp(type, "IDAT", 4)) {
      p.data.insert(p.data.end(), data, data + length);
    } else if (!std::memcmp(type, "IEND", 4)) {
      break;
    }
    at += 12 + length;
  }
  if (!header) return false;
  return true;
}

bool Supported(const Parsed& p) {
  if (p.width == 0 || p.height == 0 || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF || p.interlace) return false;
  if (p.type == 3) return p.depth == 1 || p.depth == 2 || p.depth == 4 || p.depth == 8;
  if (p.type == 0) return p.depth == 8;
  if (p.type == 2) return p.depth == 8;
  return false;
}

void Describe(const Parsed& p, xtd::XtdImage& image) {
  image.width = int32_t(p.width);
  image.height = int32_t(p.height);
  image.xDpi = image.yDpi = 0;
  if (p.type == 2) {
    image.colourType = xtd::kFullColour;
    image.bits = 24;
    image.colours = 0x1000000;
  } else if (p.type == 0) {
    image.colourType = xtd::kGrey;
    image.bits = 8;
    image.colours = 256;
  } else {
    image.colourType = p.depth == 1 ? xtd::kMono : xtd::kIndexed;
    image.bits = p.depth == 1 ? 1 : 8;
    image.colours = int32_t(p.palette.size() / 3);
  }
  image.rowBytes = int32_t((int64_t(p.width) * image.bits + 7) / 8);
  image.maskKind = image.maskBits = image.maskRowBytes = 0;
}

// The bytes of a zlib stream made of stored blocks; false for any other deflate block.
bool Unstore(const std::vector<uint8_t>& z, std::vector<uint8_t>& raw, xtd::XtdError& error) {
  error = xtd::kErrVariant;
  if (z.size() < 2 || (z[0] & 0x0F) != 8) return false;
  size_t at = 2;
  for (;;) {
    if (at + 5 > z.size()) return error = xtd::kErrRead, false;
    const uint8_t head = z[at];
    if ((head >> 1) != 0) return false;  // a packed block: not this stand-in's variant
    const uint16_t n = uint16_t(z[at + 1] | (z[at + 2] << 8));
    const uint16_t check = uint16_t(z[at + 3] | (z[at + 4] << 8));
    if (uint16_t(~n) != check || at + 5 + n > z.size()) return error = xtd::kErrRead, false;
    raw.insert(raw.end(), z.begin() + long(at + 5), z.begin() + long(at + 5 + n));
    at += 5 + n;
    if (head & 1) return true;
  }
}

uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static uint32_t table[256];
  static bool made = false;
  if (!made) {
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
    made = true;
  }
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

uint32_t Adler32(const uint8_t* data, size_t size) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    a = (a + data[i]) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

bool WritePng(const char* path, const xtd::XtdImage& image, xtd::XtdProgress progress, xtd::XtdError& error) {
  error = xtd::kErrVariant;
  if (image.width <= 0 || image.height <= 0 || !image.pixels) return false;
  uint8_t type, depth;
  if (image.bits == 24) {
    type = 2;
    depth = 8;
  } else if (image.bits == 8 && image.colourType == xtd::kGrey) {
    type = 0;
    depth = 8;
  } else if (image.bits == 8 || image.bits == 1) {
    type = 3;
    depth = uint8_t(image.bits);
  } else {
    return false;
  }
  const size_t rowOut = (size_t(image.width) * (type == 2 ? 24 : depth) + 7) / 8;
  const size_t stride = image.rowBytes > 0 ? size_t(image.rowBytes) : xtd::PaddedRowBytes(image.width, image.bits);
  std::vector<uint8_t> raw;
  raw.reserve((rowOut + 1) * size_t(image.height));
  for (int32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels + size_t(y) * stride;
    raw.push_back(0);  // no filter
    if (type == 2) {
      for (int32_t x = 0; x < image.width; ++x) {
        raw.push_back(row[x * 3 + 2]);
        raw.push_back(row[x * 3 + 1]);
        raw.push_back(row[x * 3]);
      }
    } else {
      raw.insert(raw.end(), row, row + rowOut);
    }
    xtd::Report(progress, (y + 1) * 100 / image.height, 100);
  }

  std::vector<uint8_t> out(kSignature, kSignature + 8);
  std::vector<uint8_t> ihdr;
  Put32(ihdr, uint32_t(image.width));
  Put32(ihdr, uint32_t(image.height));
  ihdr.insert(ihdr.end(), {depth, type, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  if (type == 3) {
    int colours = image.colours > 0 && image.colours <= (1 << depth) ? image.colours : (1 << depth);
    std::vector<uint8_t> plte;
    for (int i = 0; i < colours; ++i) {
      const uint8_t* c = image.palette ? image.palette + i * 4 : nullptr;
      plte.push_back(c ? c[0] : uint8_t(i * 255 / (colours - 1)));
      plte.push_back(c ? c[1] : uint8_t(i * 255 / (colours - 1)));
      plte.push_back(c ? c[2] : uint8_t(i * 255 / (colours - 1)));
    }
    Chunk(out, "PLTE", plte);
  }
  Chunk(out, "IDAT", StoredZlib(raw));
  Chunk(out, "IEND", {});

  FILE* f = path ? std::fopen(path, "wb") : nullptr;
  if (!f) {
    error = xtd::kErrWrite;
    return false;
  }
  const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    ::DeleteFileA(path);
    error = xtd::kErrDiskFull;
    return false;
  }
  return true;
}

bool ReadPngInfo(const char* path, xtd::XtdImage& image, xtd::XtdError& error) {
  std::vector<uint8_t> file;
  if (!ReadFileBytes(path, file, error)) return false;
  Parsed p;
  if (!Parse(file, p, true, error)) return false;
  if (!Supported(p)) {
    error = xtd::kErrVariant;
    return false;
  }
  Describe(p, image);
  return true;
}

bool ReadPng(const char* path, xtd::XtdImage& image, xtd::XtdImageSink& sink, xtd::XtdError& error) {
  std::vector<uint8_t> file;
  if (!ReadFileBytes(path, file, error)) return false;
  Parsed p;
  if (!Parse(file, p, true, error)) return false;
  if (!Supported(p)) {
    error = xtd::kErrVariant;
    return false;
  }
  std::vector<uint8_t> raw;
  if (!Unstore(p.data, raw, error)) return false;
  const size_t bpp = p.type == 2 ? 3 : 1;  // bytes per complete pixel for the filters
  const size_t rowIn = (size_t(p.width) * (p.type == 2 ? 24 : p.depth) + 7) / 8;
  if (raw.size() < (rowIn + 1) * p.height) {
    error = xtd::kErrRead;
    return false;
  }
  Describe(p, image);
  if (uint64_t(xtd::PaddedRowBytes(image.width, image.bits)) * uint64_t(image.height) > xtd::kMaxPlaneBytes) {
    error = xtd::kErrMemory;
    return false;
  }
  if (image.palette && p.type == 3) {
    for (size_t i = 0; i < p.palette.size() / 3 && i < 256; ++i) {
      image.palette[i * 4] = p.palette[i * 3];
      image.palette[i * 4 + 1] = p.palette[i * 3 + 1];
      image.palette[i * 4 + 2] = p.palette[i * 3 + 2];
      image.palette[i * 4 + 3] = 0;
    }
  }
  if (!sink.Allocate(image)) {
    error = xtd::kErrMemory;
    return false;
  }
  std::vector<uint8_t> previous(rowIn, 0), current(rowIn);
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* in = &raw[y * (rowIn + 1)];
    const uint8_t filter = in[0];
    for (size_t i = 0; i < rowIn; ++i) {
      const int a = i >= bpp ? current[i - bpp] : 0, b = previous[i], c = i >= bpp ? previous[i - bpp] : 0;
      uint8_t v = in[1 + i];
      switch (filter) {
        case 1: v = uint8_t(v + a); break;
        case 2: v = uint8_t(v + b); break;
        case 3: v = uint8_t(v + (a + b) / 2); break;
        case 4: v = uint8_t(v + Paeth(a, b, c)); break;
        default: break;
      }
      current[i] = v;
    }
    uint8_t* out = image.Row(int32_t(y));
    if (p.type == 2) {
      for (uint32_t x = 0; x < p.width; ++x) {
        out[x * 3] = current[x * 3 + 2];
        out[x * 3 + 1] = current[x * 3 + 1];
        out[x * 3 + 2] = current[x * 3];
      }
    } else if (p.type == 3 && (p.depth == 2 || p.depth == 4)) {
      // Widened to one byte a pixel.
      const int per = 8 / p.depth, mask = (1 << p.depth) - 1;
      for (uint32_t x = 0; x < p.width; ++x)
        out[x] = uint8_t((current[x / per] >> ((per - 1 - int(x % per)) * p.depth)) & mask);
    } else {
      std::memcpy(out, current.data(), rowIn);
    }
    previous.swap(current);
  }
  return true;
}

}  // namespace png
