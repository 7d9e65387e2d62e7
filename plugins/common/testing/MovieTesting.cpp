/*
 * Builds AVI files as byte vectors and checks the pictures a plug-in delivers. A recipe comes from
 * PlainAvi or ColourTableAvi, a test may alter it, and MakeAvi writes it out through Riff: the
 * header lists first, then Finish adds the frames and their index. Header fields and frame bytes
 * go out as the recipe holds them, without being checked against each other, so a recipe can
 * describe a damaged file. On the reading side the Expect functions compare colours channel by
 * channel within a tolerance, taking them from PixelAt or from reader functions.
 */
#include "MovieTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "platform/testing/SuiteTest.h"

namespace xtdtest {

namespace {

// Appends little-endian values to one growing vector. An open chunk is remembered by the offset of
// its size field, not by a pointer, because the vector may move its storage as it grows.
class Riff {
 public:
  void U32(uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back((uint8_t)(v >> (8 * i))); }
  void U16(uint16_t v) { bytes.push_back((uint8_t)v), bytes.push_back((uint8_t)(v >> 8)); }
  void Tag(const char* t) { bytes.insert(bytes.end(), t, t + 4); }
  void Raw(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  // Starts a chunk (or a list with its type); End fills in its size and pads it.
  size_t Begin(const char* tag, const char* type = nullptr) {
    Tag(tag);
    const size_t at = bytes.size();
    U32(0);
    if (type) Tag(type);
    return at;
  }
  // The size counts everything after the size field, a list's type included, but not the padding
  // byte. A first chunk with 5 bytes of data has at = 4 and 13 bytes written, so its size is 13 -
  // 4 - 4 = 5, and one zero makes the end even. Inner chunks must be ended before the outer one,
  // or the outer size misses their padding.
  void End(size_t at) {
    const uint32_t size = (uint32_t)(bytes.size() - at - 4);
    std::memcpy(&bytes[at], &size, 4);
    if (size & 1) bytes.push_back(0);
  }
  std::vector<uint8_t> bytes;
};

void StreamHeader(Riff& r, const char* type, const char* handler, uint32_t rate, uint32_t length,
                  uint32_t sampleSize, int16_t width, int16_t height) {
  const size_t strh = r.Begin("strh");
  r.Tag(type);
  r.Tag(handler);
  r.U32(0);          // flags
  r.U32(0);          // priority, language
  r.U32(0);          // initial frames
  // Rate over scale gives the frames per second: 10 over 1 agrees with the main header's 100000
  // microseconds a frame.
  r.U32(1);          // scale
  r.U32(rate);       // rate
  r.U32(0);          // start
  r.U32(length);     // length
  r.U32(0);          // suggested buffer size
  r.U32(0xFFFFFFFF); // quality
  r.U32(sampleSize);
  r.U16(0), r.U16(0), r.U16((uint16_t)width), r.U16((uint16_t)height);
  r.End(strh);
}

void MainHeader(Riff& r, uint32_t frames, uint32_t streams, int32_t width, int32_t height) {
  const size_t avih = r.Begin("avih");
  r.U32(100000);  // microseconds a frame
  r.U32(0);
  r.U32(0);
  r.U32(0x10);    // has an index
  r.U32(frames);
  r.U32(0);
  r.U32(streams);
  r.U32(0);
  r.U32((uint32_t)width);
  r.U32((uint32_t)height);
  for (int i = 0; i < 4; ++i) r.U32(0);
  r.End(avih);
}

// Expects the header lists ended and the RIFF chunk still open, and closes that chunk itself.
std::vector<uint8_t> Finish(Riff& r, size_t riff, const char* chunkId, const std::vector<std::vector<uint8_t>>& chunks) {
  const size_t movi = r.Begin("LIST", "movi");
  const size_t moviStart = movi + 4;  // the index counts from the list's type
  std::vector<std::pair<uint32_t, uint32_t>> index;
  for (const auto& c : chunks) {
    // Noted before the chunk is begun, so the offset points at its tag. The first is 4, just past
    // the list's type; after a 5-byte frame the next is 4 + 8 + 6 = 18, while the index keeps the
    // unpadded size 5.
    index.push_back({(uint32_t)(r.bytes.size() - moviStart), (uint32_t)c.size()});
    const size_t chunk = r.Begin(chunkId);
    r.Raw(c.data(), c.size());
    r.End(chunk);
  }
  r.End(movi);
  const size_t idx = r.Begin("idx1");
  for (const auto& e : index) {
    r.Tag(chunkId);
    r.U32(0x10);  // key frame
    r.U32(e.first);
    r.U32(e.second);
  }
  r.End(idx);
  r.End(riff);
  return r.bytes;
}

}  // namespace

AviRecipe PlainAvi(int32_t width, int32_t height, uint16_t bits, int frames, uint8_t fill) {
  AviRecipe recipe;
  BITMAPINFOHEADER& h = recipe.header;
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = BI_RGB;
  // Rows are padded to 4 bytes: 5 pixels of 8 bits are 40 bits, which round up to 2 words, or 8
  // bytes. The height must be positive here, as it is multiplied unsigned.
  const size_t stride = (((size_t)width * bits + 31) / 32) * 4;
  h.biSizeImage = (DWORD)(stride * (size_t)height);
  if (bits <= 8) {
    h.biClrUsed = 1u << bits;
    for (uint32_t i = 0; i < h.biClrUsed; ++i) {
      // An even grey ramp from 0 to 255; with 16 entries the step is 17.
      const BYTE v = (BYTE)(i * 255 / (h.biClrUsed - 1));
      recipe.colours.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  for (int i = 0; i < frames; ++i) recipe.frames.emplace_back(h.biSizeImage, fill);
  return recipe;
}

std::vector<uint8_t> MakeAvi(const AviRecipe& recipe) {
  const BITMAPINFOHEADER& h = recipe.header;
  Riff r;
  const size_t riff = r.Begin("RIFF", "AVI ");
  const size_t hdrl = r.Begin("LIST", "hdrl");
  MainHeader(r, (uint32_t)recipe.frames.size(), 1, h.biWidth, h.biHeight);
  const size_t strl = r.Begin("LIST", "strl");
  // The stream's frame size takes the height without its sign, while the main header and the
  // format keep a negative height as it is.
  StreamHeader(r, "vids", "DIB ", 10, (uint32_t)recipe.frames.size(), 0, (int16_t)h.biWidth,
               (int16_t)(h.biHeight < 0 ? -h.biHeight : h.biHeight));
  const size_t strf = r.Begin("strf");
  r.Raw(&h, sizeof h);
  if (!recipe.colours.empty()) r.Raw(recipe.colours.data(), recipe.colours.size() * sizeof(RGBQUAD));
  // Added before the chunk is ended, so the padding counts towards the format's size.
  r.bytes.insert(r.bytes.end(), recipe.formatPadding, 0);
  r.End(strf);
  r.End(strl);
  r.End(hdrl);
  return Finish(r, riff, "00db", recipe.frames);
}

std::string MovieFixture(const std::string& name) {
  return suitetest::SourcePath("plugins/common/testing/movies/" + name);
}

// Reads the stored bits by depth: 24-bit pixels lie blue first, and smaller ones are indices
// packed from the high bits down. At 4 bits, x = 5 is the low half of byte 2; at 1 bit, x = 10 is
// byte 1 shifted right by 5. Any other depth reads entry 0. Coordinates are not checked against
// the picture.
Bgr PixelAt(const HostPicture& picture, uint32_t x, uint32_t y) {
  const XTNDPicture& r = picture.record;
  const uint8_t* row = picture.pixels.data() + (size_t)y * r.rowBytes;
  uint32_t index = 0;
  switch (r.bitsPerPixel) {
    case 24: return Bgr{row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    case 8: index = row[x]; break;
    case 4: index = (row[x / 2] >> ((x & 1) ? 0 : 4)) & 15; break;
    case 1: index = (row[x / 8] >> (7 - (x & 7))) & 1; break;
  }
  // Palette bytes are red, green, blue, 0 in memory, so red is the lowest byte of the word.
  const uint32_t c = picture.palette[index];
  return Bgr{(int)((c >> 16) & 255), (int)((c >> 8) & 255), (int)(c & 255)};
}

bool Near(const Bgr& c, int r, int g, int b, int tolerance) {
  return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

void ExpectFirstFrame(const HostPicture& picture, int tolerance) {
  const XTNDPicture& r = picture.record;
  ASSERT_EQ(64u, r.width);
  ASSERT_EQ(48u, r.height);
  // A failed ASSERT returns from this function, so PixelAt never runs on a picture without pixels.
  ASSERT_FALSE(picture.pixels.empty());
  const struct {
    uint32_t x, y;
    int r, g, b;
  } points[] = {{4, 4, 255, 0, 0}, {60, 18, 255, 0, 0}, {4, 30, 0, 255, 0}, {60, 44, 0, 255, 0}};
  for (const auto& p : points) {
    const Bgr c = PixelAt(picture, p.x, p.y);
    EXPECT_TRUE(Near(c, p.r, p.g, p.b, tolerance))
        << "(" << p.x << "," << p.y << ") is " << c.r << "," << c.g << "," << c.b;
  }
}

// Needs a width and a table of at least 2, since both are divided by one less, and at most 256
// entries, since an index is one byte. Only the first frame gets the slope; the second stays all
// zero.
AviRecipe ColourTableAvi(int32_t width, uint32_t used) {
  const int32_t height = 480;
  AviRecipe recipe = PlainAvi(width, height, 8, 2, 0);
  recipe.header.biClrUsed = used;
  recipe.colours.clear();
  for (uint32_t i = 0; i < used; ++i) {
    const int v = (int)(i * 255 / (used - 1));
    recipe.colours.push_back(RGBQUAD{BYTE(255 - v), BYTE(v), BYTE(32 + v * 3 / 4), 0});
  }
  const size_t stride = ((size_t)width + 3) & ~size_t(3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      recipe.frames[0][(size_t)y * stride + x] =
          BYTE((x * (used - 1) / (width - 1) + y * (used - 1) / (height - 1)) / 2);
  return recipe;
}

void ExpectReducedFrame(const PixelReader& preview, const PixelReader& frame, uint32_t frameWidth, uint32_t frameHeight) {
  std::set<uint32_t> shown, sampled;
  double shownGreen = 0, sampledGreen = 0;
  int pixels = 0, off = 0;
  for (uint32_t y = 0; y < 72; ++y)
    for (uint32_t x = 0; x < 96; ++x) {
      // The corner under the movie mark is left out, as its pixels do not come from the frame
      // alone.
      if (x < 32 && y < 32) continue;
      // Each preview pixel is held against the frame pixel at the same proportion, rounded down:
      // in a 640-wide frame, x = 95 looks at column 633.
      const Bgr p = preview(x, y), f = frame(x * frameWidth / 96, y * frameHeight / 72);
      shown.insert(uint32_t(p.r << 16 | p.g << 8 | p.b));
      sampled.insert(uint32_t(f.r << 16 | f.g << 8 | f.b));
      shownGreen += p.g, sampledGreen += f.g, ++pixels;
      off += !Near(p, f.r, f.g, f.b, 16);
    }
  EXPECT_NEAR(sampledGreen / pixels / 255, shownGreen / pixels / 255, 0.02);
  // Nine tenths in whole numbers: 100 sampled colours need at least 90 shown.
  EXPECT_GE(shown.size() * 10, sampled.size() * 9) << shown.size() << " colours shown of " << sampled.size();
  EXPECT_EQ(0, off) << "pixels off the frame's colours";
  // Around the strip of film the frame shows through.
  for (const auto& at : {std::pair<uint32_t, uint32_t>{0, 0}, {31, 2}, {16, 29}}) {
    const Bgr f = frame(at.first * frameWidth / 96, at.second * frameHeight / 72);
    EXPECT_TRUE(Near(preview(at.first, at.second), f.r, f.g, f.b, 16)) << at.first << "," << at.second;
  }
}

// The points count from the preview's top-left pixel and reach 25 both ways, so the picture must
// be at least 26 x 26.
void ExpectPreviewIcon(const HostPicture& picture, int tolerance) {
  const struct {
    uint32_t x, y;
    int r, g, b;
  } points[] = {{2, 8, 24, 24, 24}, {4, 6, 255, 255, 255}, {24, 25, 255, 255, 255}, {25, 12, 70, 96, 140},
                {14, 15, 255, 255, 255}};
  for (const auto& p : points) {
    const Bgr c = PixelAt(picture, p.x, p.y);
    EXPECT_TRUE(Near(c, p.r, p.g, p.b, tolerance))
        << "icon (" << p.x << "," << p.y << ") is " << c.r << "," << c.g << "," << c.b;
  }
}

}  // namespace xtdtest
