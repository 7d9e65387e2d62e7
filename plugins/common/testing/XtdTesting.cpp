/*
 * Gives tests both ends of a picture exchange: pixel planes held in vectors, and plain RGBA copies
 * to compare with expected pixels. OwnedImage builds a source picture through its setters, while
 * MemorySink supplies planes when a converter asks for them. ToRgba flattens such a picture,
 * ParseNetpbm makes the same form from file bytes, and Difference describes the first mismatch
 * between two of them. An XtdImage here only points into the vectors of its sink or OwnedImage, so
 * it must not be read after that owner is gone or the sink has released it.
 */
#include "XtdTesting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace xtdtest {

// Width, height, bits and maskKind must be set before the call, since the plane sizes follow from
// them. A refused attempt is counted too and leaves the image untouched. The sink backs one
// picture at a time: a second call refills the same vectors.
bool MemorySink::Allocate(xtd::XtdImage& image) {
  ++allocations;
  if (failAllocation) return false;
  image.rowBytes = (int32_t)xtd::PaddedRowBytes(image.width, image.bits);
  pixels.assign((size_t)image.rowBytes * (size_t)image.height, 0);
  image.pixels = pixels.data();
  // Every nonzero mask kind gets a 1-bit plane. It starts as zeros, which ToRgba reads as fully
  // transparent until bits are set.
  if (image.maskKind) {
    image.maskRowBytes = (int32_t)xtd::PaddedRowBytes(image.width, 1);
    mask.assign((size_t)image.maskRowBytes * (size_t)image.height, 0);
    image.mask = mask.data();
  }
  return true;
}

void MemorySink::Release(xtd::XtdImage& image) {
  ++releases;
  pixels.clear();
  mask.clear();
  image.pixels = image.mask = nullptr;
}

// Pixels and palette point into this object's own members, which is why copying is deleted. No
// mask is set up here.
OwnedImage::OwnedImage(int32_t width, int32_t height, int32_t colourType, int32_t bits, int32_t colours) {
  image.width = width;
  image.height = height;
  image.colourType = colourType;
  image.bits = bits;
  image.colours = colours;
  image.rowBytes = (int32_t)xtd::PaddedRowBytes(width, bits);
  pixels.assign((size_t)image.rowBytes * height, 0);
  image.pixels = pixels.data();
  image.palette = palette;
}

void OwnedImage::SetIndex(int32_t x, int32_t y, uint8_t index) {
  uint8_t* row = image.Row(y);
  switch (image.bits) {
    case 1:
      // Leftmost pixel is the top bit: x = 10 changes byte 1 with mask 0x80 >> 2 = 0x20 and keeps
      // the other seven pixels.
      row[x >> 3] = (uint8_t)((row[x >> 3] & ~(0x80 >> (x & 7))) | ((index & 1) ? (0x80 >> (x & 7)) : 0));
      break;
    case 4:
      // Even x is the high half of the byte: x = 5 with index 3 turns byte 2 from 0xA0 into 0xA3.
      row[x >> 1] = (x & 1) ? (uint8_t)((row[x >> 1] & 0xF0) | (index & 15))
                            : (uint8_t)((row[x >> 1] & 0x0F) | (index << 4));
      break;
    default:
      row[x] = index;
  }
}

// Valid for 24-bit pictures only, whose samples lie blue first.
void OwnedImage::SetColour(int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t* p = image.Row(y) + 3 * x;
  p[0] = blue;
  p[1] = green;
  p[2] = red;
}

// Palette entries are red first, unlike the pixels; i must be 0 to 255.
void OwnedImage::SetEntry(int i, uint8_t red, uint8_t green, uint8_t blue) {
  palette[4 * i] = red;
  palette[4 * i + 1] = green;
  palette[4 * i + 2] = blue;
  palette[4 * i + 3] = 0;
}

uint8_t IndexAt(const xtd::XtdImage& image, int32_t x, int32_t y) {
  const uint8_t* row = image.Row(y);
  switch (image.bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 15) : (row[x >> 1] >> 4);
    default: return row[x];
  }
}

Rgba ToRgba(const xtd::XtdImage& image) {
  Rgba out;
  out.width = image.width;
  out.height = image.height;
  out.data.resize((size_t)image.width * image.height * 4);
  uint8_t* d = out.data.data();
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x, d += 4) {
      if (image.bits == 24) {
        const uint8_t* p = image.Row(y) + 3 * x;
        d[0] = p[2];
        d[1] = p[1];
        d[2] = p[0];
      } else if (image.colourType == xtd::kGrey && image.bits == 8) {
        // Only 8-bit grey is its own brightness; grey of 1 or 4 bits goes through the palette
        // below.
        d[0] = d[1] = d[2] = image.Row(y)[x];
      } else {
        const uint8_t* e = image.palette + 4 * IndexAt(image, x, y);
        d[0] = e[0];
        d[1] = e[1];
        d[2] = e[2];
      }
      d[3] = 255;
      // A clear bit means transparent. The colour bytes stay as they are, and a mask kind without
      // a plane counts as opaque.
      if (image.maskKind && image.mask && !((image.MaskRow(y)[x >> 3] >> (7 - (x & 7))) & 1)) d[3] = 0;
    }
  }
  return out;
}

namespace {

// Reads the next whitespace-separated token of a Netpbm header.
std::string Token(const std::vector<uint8_t>& f, size_t& pos) {
  while (pos < f.size()) {
    if (f[pos] == '#') {
      while (pos < f.size() && f[pos] != '\n') ++pos;
    } else if (f[pos] == ' ' || f[pos] == '\n' || f[pos] == '\r' || f[pos] == '\t') {
      ++pos;
    } else {
      break;
    }
  }
  std::string t;
  while (pos < f.size() && f[pos] != ' ' && f[pos] != '\n' && f[pos] != '\r' && f[pos] != '\t') t += (char)f[pos++];
  // Stops on the whitespace after the token without consuming it, and returns an empty string at
  // the end of the data.
  return t;
}

}  // namespace

Rgba ParseNetpbm(const std::vector<uint8_t>& f) {
  Rgba out;
  size_t pos = 0;
  const std::string magic = Token(f, pos);
  // Depth 3 serves P6, which has no depth field; maxval 0 makes a P7 header without MAXVAL fail
  // below.
  int32_t w = 0, h = 0, depth = 3, maxval = 0;
  if (magic == "P6") {
    w = std::atoi(Token(f, pos).c_str());
    h = std::atoi(Token(f, pos).c_str());
    maxval = std::atoi(Token(f, pos).c_str());
  } else if (magic == "P7") {
    for (;;) {
      const std::string key = Token(f, pos);
      if (key.empty()) return out;
      if (key == "ENDHDR") break;
      // Unknown keys such as TUPLTYPE still have their value consumed, or it would be taken for
      // the next key.
      const std::string value = Token(f, pos);
      if (key == "WIDTH") w = std::atoi(value.c_str());
      else if (key == "HEIGHT") h = std::atoi(value.c_str());
      else if (key == "DEPTH") depth = std::atoi(value.c_str());
      else if (key == "MAXVAL") maxval = std::atoi(value.c_str());
    }
  } else {
    return out;
  }
  ++pos;  // the single whitespace before the samples
  if (maxval != 255 || (depth != 3 && depth != 4) || w <= 0 || h <= 0) return out;
  if (f.size() < pos + (size_t)w * h * depth) return out;
  out.width = w;
  out.height = h;
  out.data.resize((size_t)w * h * 4);
  for (size_t i = 0; i < (size_t)w * h; ++i) {
    const uint8_t* s = f.data() + pos + i * depth;
    out.data[i * 4] = s[0];
    out.data[i * 4 + 1] = s[1];
    out.data[i * 4 + 2] = s[2];
    out.data[i * 4 + 3] = depth == 4 ? s[3] : 255;
  }
  return out;
}

std::vector<uint8_t> ToPam(const Rgba& rgba) {
  char head[128];
  const int n = std::snprintf(head, sizeof head,
                              "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                              rgba.width, rgba.height);
  std::vector<uint8_t> out(head, head + n);
  out.insert(out.end(), rgba.data.begin(), rgba.data.end());
  return out;
}

std::string Difference(const Rgba& expected, const Rgba& actual) {
  char text[160];
  if (expected.width != actual.width || expected.height != actual.height) {
    std::snprintf(text, sizeof text, "size %dx%d, expected %dx%d", actual.width, actual.height,
                  expected.width, expected.height);
    return text;
  }
  for (size_t i = 0; i < expected.data.size(); i += 4) {
    const uint8_t* e = expected.data.data() + i;
    const uint8_t* a = actual.data.data() + i;
    const bool bothClear = e[3] == 0 && a[3] == 0;
    if ((e[3] == 0) != (a[3] == 0) || (!bothClear && std::memcmp(e, a, 3) != 0)) {
      // With width 10, p = 23 is reported as pixel (3, 2).
      const int p = (int)(i / 4);
      std::snprintf(text, sizeof text, "pixel (%d, %d): %d,%d,%d,%d expected %d,%d,%d,%d", p % expected.width,
                    p / expected.width, a[0], a[1], a[2], a[3], e[0], e[1], e[2], e[3]);
      return text;
    }
  }
  return "";
}

}  // namespace xtdtest
