// Simseek through its exports: the flat functions bound by their decorated names from the
// library loaded by full path (as the album program binds them), the exported picture
// holder, and the bitmap members with and without the bitmap library beside the DLL.
#include <math.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/standins/bitmaplib/BitmapLib.h"
#include "platform/testing/SuiteTest.h"
#include "simseek/QimsImage.h"

namespace {

// Runs the library end to end and compares its answers with worked numbers. A table of function
// pointers is bound once from the DLL and shared by the tests of the flat functions. Pictures are
// built in memory as DIBs and passed to a set, and the results are read back from the serialised
// block at fixed record offsets. Refused input is checked by writing the object out before and
// after the call and comparing the bytes. The later tests use the picture holder directly, then
// the bitmap library, present and absent.
struct Flat {
  HMODULE module = nullptr;
  void*(WINAPI* setCreate)();
  int32_t(WINAPI* setDelete)(void*);
  uint32_t(WINAPI* setWriteSize)(void*);
  int32_t(WINAPI* setWrite)(void*, void*);
  int32_t(WINAPI* setRead)(void*, const void*);
  int32_t(WINAPI* setByBmd)(void*, void*);
  int32_t(WINAPI* setByDib)(void*, const BITMAPINFO*, const void*);
  int32_t(WINAPI* score)(void*, void*, void*, double*);
  int32_t(WINAPI* singleScore)(void*, void*, int32_t, double*);
  void*(WINAPI* weightsCreate)();
  int32_t(WINAPI* weightsDelete)(void*);
  uint32_t(WINAPI* weightsWriteSize)(void*);
  int32_t(WINAPI* weightsWrite)(void*, void*);
  int32_t(WINAPI* weightsRead)(void*, const void*);
  int32_t(WINAPI* weightsSize)(void*);
  int32_t(WINAPI* setValue)(void*, int32_t, double);
  double(WINAPI* getValue)(void*, int32_t);
};

// ASSERT macros return from the function they stand in and need it to be void, so the pointer
// comes back through a reference. A missing export ends this call only; the caller goes on to the
// next name.
template <typename F>
void Bind(HMODULE m, const char* name, F& f) {
  f = reinterpret_cast<F>(GetProcAddress(m, name));
  ASSERT_NE(f, nullptr) << name;
}

Flat LoadFlat(const std::string& path) {
  Flat f;
  // With a full path, this flag makes the search for the DLL's own dependencies start in the DLL's
  // folder instead of the test program's.
  f.module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  EXPECT_NE(f.module, nullptr) << path;
  // Without a module no pointer is filled in, so module has to be tested before calling through
  // the table.
  if (!f.module) return f;
  Bind(f.module, "_QIMS_FeatureSet_Create@0", f.setCreate);
  Bind(f.module, "_QIMS_FeatureSet_Delete@4", f.setDelete);
  Bind(f.module, "_QIMS_FeatureSet_GetWriteSize@4", f.setWriteSize);
  Bind(f.module, "_QIMS_FeatureSet_WriteMemory@8", f.setWrite);
  Bind(f.module, "_QIMS_FeatureSet_ReadMemory@8", f.setRead);
  Bind(f.module, "_QIMS_FeatureSet_CalcValueByBMD@8", f.setByBmd);
  Bind(f.module, "_QIMS_FeatureSet_CalcValueByDIB@12", f.setByDib);
  Bind(f.module, "_QIMS_FeatureSet_GetScore@16", f.score);
  Bind(f.module, "_QIMS_FeatureSet_GetSingleScore@16", f.singleScore);
  Bind(f.module, "_QIMS_FeatureWeights_Create@0", f.weightsCreate);
  Bind(f.module, "_QIMS_FeatureWeights_Delete@4", f.weightsDelete);
  Bind(f.module, "_QIMS_FeatureWeights_GetWriteSize@4", f.weightsWriteSize);
  Bind(f.module, "_QIMS_FeatureWeights_WriteMemory@8", f.weightsWrite);
  Bind(f.module, "_QIMS_FeatureWeights_ReadMemory@8", f.weightsRead);
  Bind(f.module, "_QIMS_FeatureWeights_GetSize@4", f.weightsSize);
  // The number after @ counts argument bytes in 32-bit code: pointer 4, id 4 and double 8 make 16.
  // GetScore reaches 16 with four pointers. A changed parameter size changes the name, and the
  // lookup then fails.
  Bind(f.module, "_QIMS_FeatureWeights_SetValue@16", f.setValue);
  Bind(f.module, "_QIMS_FeatureWeights_GetValue@8", f.getValue);
  return f;
}

const Flat& Lib() {
  // Loaded at first use and not freed, so the pointers stay valid for the tests that follow.
  static Flat f = LoadFlat(suitetest::ProgramFolder() + "\\simseek.dll");
  return f;
}

// A bottom-up DIB in one block: header, colour table, rows.
struct Dib {
  std::vector<uint8_t> block;
  size_t bitsAt = 0;
  // Worked out from block at each call, so copying or returning a Dib leaves no pointer into an
  // old buffer.
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(block.data()); }
  uint8_t* Bits() { return block.data() + bitsAt; }
  uint8_t* Row(int fromTop) {
    const BITMAPINFOHEADER& h = Info()->bmiHeader;
    const uint32_t stride = (((uint32_t)h.biWidth * h.biBitCount + 31) / 32) * 4;
    // Rows are stored bottom first: with a height of 4, row 0 from the top starts 3 strides into
    // the bits. This needs a positive height, so a top-down header must get its negative sign
    // after painting.
    return Bits() + (size_t)(h.biHeight - 1 - fromTop) * stride;
  }
};

// The size of table sets how many entries are stored, while clrUsed sets only what the header
// claims, so the two can disagree.
Dib MakeDib(int w, int h, int bits, std::vector<RGBQUAD> table = {}, uint32_t clrUsed = 0) {
  Dib d;
  // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes.
  const uint32_t stride = (((uint32_t)w * bits + 31) / 32) * 4;
  d.bitsAt = sizeof(BITMAPINFOHEADER) + table.size() * 4;
  d.block.assign(d.bitsAt + (size_t)stride * (h < 0 ? -h : h) + 64, 0);
  BITMAPINFOHEADER* hd = &d.Info()->bmiHeader;
  hd->biSize = sizeof *hd;
  hd->biWidth = w;
  hd->biHeight = h;
  hd->biPlanes = 1;
  hd->biBitCount = (WORD)bits;
  hd->biClrUsed = clrUsed;
  memcpy(d.block.data() + sizeof *hd, table.data(), table.size() * 4);
  return d;
}

Dib FlatDib(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Dib d = MakeDib(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      d.Row(y)[3 * x] = b;
      d.Row(y)[3 * x + 1] = g;
      d.Row(y)[3 * x + 2] = r;
    }
  return d;
}

std::vector<uint8_t> WriteSet(void* set) {
  // The buffer is exactly as long as the set reports, so its size is also the check on
  // GetWriteSize.
  std::vector<uint8_t> out(Lib().setWriteSize(set));
  EXPECT_EQ(Lib().setWrite(set, out.data()), 0);
  return out;
}

// Offsets of the full block's records (kinds 1, 2, 5, 3, 4).
constexpr size_t kRecord[5] = {28, 28 + 72, 28 + 72 + 264, 28 + 72 + 264 + 200, 28 + 72 + 264 + 200 + 72};

int32_t Int(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  memcpy(&v, b.data() + at, 4);
  return v;
}
void SetInt(std::vector<uint8_t>& b, size_t at, int32_t v) { memcpy(b.data() + at, &v, 4); }

TEST(SimseekExports, NewSetIsTheFullZeroBlockAndReadsBack) {
  void* set = Lib().setCreate();
  ASSERT_NE(set, nullptr);
  std::vector<uint8_t> block = WriteSet(set);
  ASSERT_EQ(block.size(), 708u);
  EXPECT_EQ(Int(block, 0), 5);
  EXPECT_EQ(Int(block, 4), 0);
  // A record's place follows the feature id, not the kind: id 2 holds kind 5. Each size includes
  // the 8 bytes of kind and length, so the total is 28 + 72 + 264 + 200 + 72 + 72 = 708.
  const int32_t kinds[5] = {1, 2, 5, 3, 4}, lengths[5] = {64, 256, 192, 64, 64};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Int(block, 8 + 4 * i), 8 + lengths[i]);
    EXPECT_EQ(Int(block, kRecord[i]), kinds[i]);
    EXPECT_EQ(Int(block, kRecord[i] + 4), lengths[i]);
    for (int j = 0; j < lengths[i]; ++j) ASSERT_EQ(block[kRecord[i] + 8 + j], 0);
  }
  void* other = Lib().setCreate();
  EXPECT_EQ(Lib().setRead(other, block.data()), 0);
  Lib().setDelete(other);
  Lib().setDelete(set);
  EXPECT_EQ(Lib().setDelete(nullptr), 0);
}

TEST(SimseekExports, FeatureBlockRefusals) {
  void* source = Lib().setCreate();
  Dib d = FlatDib(16, 16, 10, 200, 30);
  ASSERT_EQ(Lib().setByDib(source, d.Info(), d.Bits()), 0);
  const std::vector<uint8_t> good = WriteSet(source);
  // Each case changes one int32 of a valid block, so that field alone causes the code 4. Offset 16
  // is the third size, 8 + 4 * 2, and is made one byte too long. Kind 2 is a known kind, but not
  // the one record 0 must hold.
  struct Case {
    const char* what;
    size_t at;
    int32_t value;
  } cases[] = {
      {"count 0", 0, 0},
      {"count 6", 0, 6},
      {"size of record 2", 16, 8 + 193},
      {"kind of record 0", kRecord[0], 2},
      {"length of record 1", kRecord[1] + 4, 255},
      {"kind of record 4", kRecord[4], 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    SetInt(bad, c.at, c.value);
    void* set = Lib().setCreate();
    EXPECT_EQ(Lib().setRead(set, bad.data()), 4) << c.what;
    Lib().setDelete(set);
  }
  // A record refused after earlier ones: those keep their new bytes, the count stays 5.
  std::vector<uint8_t> bad = good;
  // Record 3 must be kind 3. Bytes 28 to 563, records 0 to 2, are already replaced when it is
  // refused, so a failed read does not roll back.
  SetInt(bad, kRecord[3], 4);
  void* set = Lib().setCreate();
  EXPECT_EQ(Lib().setRead(set, bad.data()), 4);
  std::vector<uint8_t> now = WriteSet(set);
  EXPECT_TRUE(std::equal(good.begin() + kRecord[0], good.begin() + kRecord[3], now.begin() + kRecord[0]));
  EXPECT_EQ(now[kRecord[3] + 8], 0);
  Lib().setDelete(set);
  Lib().setDelete(source);
}

TEST(SimseekExports, ShortBlockKeepsCountAndScoresRefuse) {
  void* source = Lib().setCreate();
  std::vector<uint8_t> full = WriteSet(source);
  // Count 3: the head, three sizes, then the first three records.
  std::vector<uint8_t> block;
  // Twenty bytes are the head (8) and three sizes (4 each). The records then follow directly,
  // starting at offset 20 instead of 28, because the size list is shorter.
  block.insert(block.end(), full.begin(), full.begin() + 20);
  SetInt(block, 0, 3);
  block.insert(block.end(), full.begin() + kRecord[0], full.begin() + kRecord[3]);
  void* set = Lib().setCreate();
  ASSERT_EQ(Lib().setRead(set, block.data()), 0);
  EXPECT_EQ(Lib().setWriteSize(set), 8u + 12u + 72u + 264u + 200u);
  void* weights = Lib().weightsCreate();
  // A marker value: it must survive both refusals, whichever of the two sets is the short one.
  double out = 42.0;
  EXPECT_EQ(Lib().score(set, source, weights, &out), 4);
  EXPECT_EQ(Lib().score(source, set, weights, &out), 4);
  EXPECT_EQ(out, 42.0);
  Lib().weightsDelete(weights);
  Lib().setDelete(set);
  Lib().setDelete(source);
}

std::vector<uint8_t> WriteWeights(void* w) {
  // The 0xEE fill makes bytes that WriteMemory does not touch visible, such as the rest of the
  // name field.
  std::vector<uint8_t> out(Lib().weightsWriteSize(w), 0xEE);
  EXPECT_EQ(Lib().weightsWrite(w, out.data()), 0);
  return out;
}

double WeightAt(const std::vector<uint8_t>& b, int i) {
  double v;
  memcpy(&v, b.data() + 264 + 8 * i, 8);
  return v;
}
void SetWeightAt(std::vector<uint8_t>& b, int i, double v) { memcpy(b.data() + 264 + 8 * i, &v, 8); }

TEST(SimseekExports, WeightsBlockAndValues) {
  void* w = Lib().weightsCreate();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Lib().weightsSize(w), 5);
  std::vector<uint8_t> block = WriteWeights(w);
  ASSERT_EQ(block.size(), 304u);
  EXPECT_EQ(Int(block, 0), 5);
  EXPECT_EQ(Int(block, 4), 264);
  EXPECT_EQ(block[8], 0);
  EXPECT_EQ(block[9], 0);
  EXPECT_EQ(block[10], 0xEE);  // units after the NUL are left as they were
  // Only id 1 counts in new weights, so a score with default weights equals that single distance.
  const double defaults[5] = {0.0, 1.0, 0.0, 0.0, 0.0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(WeightAt(block, i), defaults[i]);

  // Both ends of the range are accepted, so 0.0 and 1.0 are stored. The last two cases carry the
  // legal value 0.5, so their code 4 comes from the id.
  struct Case {
    int32_t id;
    double value;
    int32_t code;
  } cases[] = {
      {0, -0.1, 5}, {0, 1.0000001, 5}, {2, NAN, 5}, {3, 0.0, 0}, {4, 1.0, 0}, {0, 0.25, 0}, {5, 0.5, 4}, {-1, 0.5, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(Lib().setValue(w, c.id, c.value), c.code) << c.id << " " << c.value;
  EXPECT_EQ(Lib().getValue(w, 0), 0.25);
  EXPECT_EQ(Lib().getValue(w, 2), 0.0);  // the NaN was not stored
  EXPECT_EQ(Lib().getValue(w, 4), 1.0);
  EXPECT_EQ(Lib().getValue(w, 5), 0.0);
  EXPECT_EQ(Lib().getValue(w, -1), 0.0);
  EXPECT_EQ(Lib().getValue(w, 1000000), 0.0);
  Lib().weightsDelete(w);
  EXPECT_EQ(Lib().weightsDelete(nullptr), 0);
}

TEST(SimseekExports, WeightsBlockRefusalsLeaveEverything) {
  void* w = Lib().weightsCreate();
  std::vector<uint8_t> named(304, 0);
  SetInt(named, 0, 5);
  SetInt(named, 4, 264);
  named[8] = 'A';
  for (int i = 0; i < 5; ++i) SetWeightAt(named, i, 0.5);
  ASSERT_EQ(Lib().weightsRead(w, named.data()), 0);
  const std::vector<uint8_t> before = WriteWeights(w);

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
    int32_t code;
  } cases[] = {
      {"header size", [](std::vector<uint8_t>& b) { SetInt(b, 4, 263); }, 4},
      {"count 0", [](std::vector<uint8_t>& b) { SetInt(b, 0, 0); }, 4},
      {"count 6", [](std::vector<uint8_t>& b) { SetInt(b, 0, 6); }, 4},
      {"weight 1.5", [](std::vector<uint8_t>& b) { SetWeightAt(b, 3, 1.5); }, 5},
      {"weight -0.5", [](std::vector<uint8_t>& b) { SetWeightAt(b, 0, -0.5); }, 5},
      {"weight NaN", [](std::vector<uint8_t>& b) { SetWeightAt(b, 4, NAN); }, 5},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b(304, 0);
    SetInt(b, 0, 5);
    SetInt(b, 4, 264);
    // The refused block differs from the stored state in its name and weights, so anything stored
    // before a refusal would show. With the NaN in the last weight, the four legal ones ahead of
    // it must not be stored either.
    b[8] = 'Z';
    for (int i = 0; i < 5; ++i) SetWeightAt(b, i, 0.0);
    c.change(b);
    EXPECT_EQ(Lib().weightsRead(w, b.data()), c.code) << c.what;
    EXPECT_EQ(WriteWeights(w), before) << c.what;
  }
  // A name of 200 units is cut to 127; a block of count 2 leaves weights 2 to 4.
  std::vector<uint8_t> b(304 + 400, 0);
  SetInt(b, 0, 2);
  SetInt(b, 4, 264);
  // This fills all 128 units of the name field and leaves no NUL in it. The reader must stop at
  // the field's end, keep unit 126 and put the terminator in unit 127.
  for (int i = 0; i < 128; ++i) b[8 + 2 * i] = 'x';
  SetWeightAt(b, 0, 1.0);
  SetWeightAt(b, 1, 0.0);
  ASSERT_EQ(Lib().weightsRead(w, b.data()), 0);
  const std::vector<uint8_t> after = WriteWeights(w);
  EXPECT_EQ(after[8 + 2 * 126], 'x');
  EXPECT_EQ(after[8 + 2 * 127], 0);
  EXPECT_EQ(WeightAt(after, 0), 1.0);
  EXPECT_EQ(WeightAt(after, 1), 0.0);
  EXPECT_EQ(WeightAt(after, 2), 0.5);
  Lib().weightsDelete(w);
}

TEST(SimseekExports, FlatPictureFeatures) {
  Dib d = FlatDib(40, 30, 200, 100, 50);
  void* set = Lib().setCreate();
  ASSERT_EQ(Lib().setByDib(set, d.Info(), d.Bits()), 0);
  const std::vector<uint8_t> b = WriteSet(set);
  const uint8_t* histogram = &b[kRecord[0] + 8];
  const uint8_t* correlogram = &b[kRecord[1] + 8];
  const uint8_t* layout = &b[kRecord[2] + 8];
  const uint8_t* cumulative = &b[kRecord[3] + 8];
  const uint8_t* brightness = &b[kRecord[4] + 8];
  // Bin 52 agrees with two top bits per channel: 200 / 64 = 3, 100 / 64 = 1 and 50 / 64 = 0,
  // giving 3 * 16 + 1 * 4 + 0. A flat picture puts its full weight, 255, in that one bin.
  for (int c = 0; c < 64; ++c) EXPECT_EQ(histogram[c], c == 52 ? 255 : 0) << c;
  const uint8_t ring[4] = {252, 246, 240, 234};  // edge pixels lose ring positions
  // Each colour bin has four consecutive bytes, one per ring, so bin 52 occupies bytes 208 to 211.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(correlogram[i], i / 4 == 52 ? ring[i % 4] : 0) << i;
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(layout[3 * i], 200);
    EXPECT_EQ(layout[3 * i + 1], 100);
    EXPECT_EQ(layout[3 * i + 2], 50);
    // The usual luma weights give 59.8 + 58.7 + 5.7 = 124.2, kept as 124. The cumulative curve has
    // one entry per four brightness levels, so it jumps from 0 to 255 at entry 124 / 4 = 31.
    EXPECT_EQ(brightness[i], 124);
    EXPECT_EQ(cumulative[i], i < 124 / 4 ? 0 : 255) << i;
  }
  Lib().setDelete(set);
}

TEST(SimseekExports, DistancesAndScores) {
  Dib black = FlatDib(8, 8, 0, 0, 0), white = FlatDib(8, 8, 255, 255, 255), mixed = FlatDib(20, 10, 0, 0, 0);
  // At three bytes a pixel, byte 30 is pixel 10 of 20, and the next 30 bytes are the other ten
  // pixels.
  for (int y = 0; y < 10; ++y) memset(mixed.Row(y) + 30, 0xFF, 30);  // right half white
  void* a = Lib().setCreate();
  void* b = Lib().setCreate();
  void* c = Lib().setCreate();
  ASSERT_EQ(Lib().setByDib(a, black.Info(), black.Bits()), 0);
  ASSERT_EQ(Lib().setByDib(b, white.Info(), white.Bits()), 0);
  ASSERT_EQ(Lib().setByDib(c, mixed.Info(), mixed.Bits()), 0);
  double d = -1;
  // The last entry of both curves is 255, so 63 of the 64 entries differ, and the distance is
  // still a full 1.0.
  ASSERT_EQ(Lib().singleScore(a, b, 3, &d), 0);
  EXPECT_DOUBLE_EQ(d, 1.0);  // cumulative curves all 255 against 0 ... 0, 255
  ASSERT_EQ(Lib().singleScore(a, b, 0, &d), 0);
  EXPECT_DOUBLE_EQ(d, 2.0 / 64.0);  // two histogram bytes of 255 apart
  ASSERT_EQ(Lib().singleScore(a, c, 2, &d), 0);
  EXPECT_NEAR(d, 0.5, 1e-12);  // half of the layout cells a full diagonal apart
  d = 7.0;
  EXPECT_EQ(Lib().singleScore(a, b, 5, &d), 4);
  EXPECT_EQ(Lib().singleScore(a, b, -1, &d), 4);
  EXPECT_EQ(d, 7.0);

  void* w = Lib().weightsCreate();
  double score = -1, single = -1;
  ASSERT_EQ(Lib().score(a, c, w, &score), 0);
  ASSERT_EQ(Lib().singleScore(a, c, 1, &single), 0);
  EXPECT_EQ(score, single);
  EXPECT_GT(score, 0.0);
  for (int i = 0; i < 5; ++i) Lib().setValue(w, i, 1.0);
  ASSERT_EQ(Lib().score(c, c, w, &score), 0);
  EXPECT_EQ(score, 0.0);
  Lib().setValue(w, 1, 0.0);
  Lib().setValue(w, 3, 0.5);
  ASSERT_EQ(Lib().score(a, b, w, &score), 0);
  double parts[5];
  for (int i = 0; i < 5; ++i) Lib().singleScore(a, b, i, &parts[i]);
  // The score is a plain weighted sum, not divided by the sum of the weights. The comparison
  // allows a few units of rounding because the terms may be added in another order.
  EXPECT_DOUBLE_EQ(score, parts[0] + parts[2] + 0.5 * parts[3] + parts[4]);
  Lib().weightsDelete(w);
  Lib().setDelete(a);
  Lib().setDelete(b);
  Lib().setDelete(c);
}

TEST(SimseekExports, UnreadablePicturesLeaveTheFeatures) {
  void* set = Lib().setCreate();
  Dib flat = FlatDib(4, 4, 200, 100, 50);
  ASSERT_EQ(Lib().setByDib(set, flat.Info(), flat.Bits()), 0);
  const std::vector<uint8_t> before = WriteSet(set);
  Dib topDown = FlatDib(4, 4, 0, 0, 0);
  // The sign is flipped only after FlatDib has painted the rows, since Row needs a positive
  // height.
  topDown.Info()->bmiHeader.biHeight = -4;
  Dib deep = MakeDib(4, 4, 32);
  Dib packed = MakeDib(4, 4, 8, std::vector<RGBQUAD>(256));
  packed.Info()->bmiHeader.biCompression = BI_RLE8;
  Dib empty = MakeDib(0, 4, 24);
  Dib core = FlatDib(4, 4, 0, 0, 0);
  core.Info()->bmiHeader.biSize = sizeof(BITMAPCOREHEADER);
  struct Case {
    const char* what;
    Dib* dib;
  } cases[] = {{"top-down", &topDown}, {"32 bits", &deep}, {"RLE8", &packed}, {"no width", &empty}, {"core", &core}};
  for (const Case& c : cases) {
    EXPECT_EQ(Lib().setByDib(set, c.dib->Info(), c.dib->Bits()), 1) << c.what;
    // The set holds the features of a coloured picture and the refused ones are black or blank, so
    // a partial computation would change the block.
    EXPECT_EQ(WriteSet(set), before) << c.what;
  }
  Lib().setDelete(set);
}

// ---- the exported picture holder and its DIB reader -----------------------------------

struct Rgb {
  // Plain int channels print as numbers in a failure message; uint8_t would print as characters.
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << c.r << "," << c.g << "," << c.b; }

Rgb PixelOf(PlanarColorImage* image, int x, int y) {
  const size_t at = (size_t)y * image->width + x;
  return {image->red[at], image->green[at], image->blue[at]};
}

const std::vector<RGBQUAD> kTable16 = [] {
  std::vector<RGBQUAD> t(16);
  // RGBQUAD lists blue, green, red: entry 5 is blue 80, green 5, red 250, so it reads as (250, 5,
  // 80). The three channels follow different rules, so a swapped order shows.
  for (int i = 0; i < 16; ++i) t[i] = RGBQUAD{(BYTE)(i * 16), (BYTE)i, (BYTE)(255 - i), 0};
  return t;
}();

TEST(SimseekHolder, DibPixelReader) {
  {  // 1 bit, 10 wide: rows of 4 bytes; pixel 9 takes bit 6 of the second byte.
    Dib d = MakeDib(10, 2, 1, {{0, 0, 0, 0}, {30, 20, 10, 0}});
    // The highest bit is the leftmost pixel: in the second byte, bit 7 is pixel 8 and bit 6 is
    // pixel 9.
    d.Row(1)[1] = 0x40;
    d.Row(0)[0] = 0x80;
    QIMS_CImage holder;
    holder.AttachDIB(d.Info(), d.Bits());
    PlanarColorImage* image = holder.GetTakeImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelOf(image, 9, 1), (Rgb{10, 20, 30}));
    EXPECT_EQ(PixelOf(image, 8, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgb{10, 20, 30}));
    EXPECT_EQ(PixelOf(image, 9, 0), (Rgb{0, 0, 0}));
  }
  {  // 4 bits: pixel 0 the high nibble, pixel 1 the low one.
    Dib d = MakeDib(3, 1, 4, kTable16);
    d.Row(0)[0] = 0x5A;
    d.Row(0)[1] = 0x30;
    QIMS_CImage holder;
    holder.AttachDIB(d.Info(), d.Bits());
    PlanarColorImage* image = holder.GetTakeImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgb{250, 5, 80}));
    EXPECT_EQ(PixelOf(image, 1, 0), (Rgb{245, 10, 160}));
    EXPECT_EQ(PixelOf(image, 2, 0), (Rgb{252, 3, 48}));
  }
  {  // 16 bits: 0x7FFF is white, 0x0421 is (8, 8, 8).
    Dib d = MakeDib(2, 1, 16);
    // Pixels are little-endian words with five bits a channel. A channel of 1 becomes 8, but 31
    // must become 255, where multiplying by 8 alone would stop at 248.
    d.Row(0)[0] = 0xFF;
    d.Row(0)[1] = 0x7F;
    d.Row(0)[2] = 0x21;
    d.Row(0)[3] = 0x04;
    QIMS_CImage holder;
    holder.AttachDIB(d.Info(), d.Bits());
    PlanarColorImage* image = holder.GetTakeImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgb{255, 255, 255}));
    EXPECT_EQ(PixelOf(image, 1, 0), (Rgb{8, 8, 8}));
  }
}

// The row layout comes from the bit count, not from the colour-used count, and an index
// beyond the table is black.
TEST(SimseekHolder, DibReaderFollowsTheBitCount) {
  {  // 1 bit claiming 256 colours: rows stay 4 bytes for 10 pixels, read from the 2 entries.
    std::vector<RGBQUAD> table(256, RGBQUAD{9, 9, 9, 0});
    table[1] = RGBQUAD{3, 2, 1, 0};
    Dib d = MakeDib(10, 2, 1, table, 256);
    // Ten pixels of 1 bit take a 4-byte row; with one byte a pixel the row would be 12 bytes, and
    // these bits would be looked for elsewhere.
    d.Row(0)[1] = 0x40;  // pixel 9 of the top row
    d.Row(1)[0] = 0x01;  // pixel 7 of the bottom row
    QIMS_CImage holder;
    holder.AttachDIB(d.Info(), d.Bits());
    PlanarColorImage* image = holder.GetTakeImage();
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 10);
    EXPECT_EQ(PixelOf(image, 9, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(PixelOf(image, 7, 1), (Rgb{1, 2, 3}));
    EXPECT_EQ(PixelOf(image, 0, 1), (Rgb{9, 9, 9}));
  }
  {  // 8 bits with a table of 2: indexes 1 and 200.
    Dib d = MakeDib(3, 1, 8, {{1, 1, 1, 0}, {40, 50, 60, 0}}, 2);
    d.Row(0)[0] = 1;
    d.Row(0)[1] = 200;
    d.Row(0)[2] = 0;
    QIMS_CImage holder;
    holder.AttachDIB(d.Info(), d.Bits());
    PlanarColorImage* image = holder.GetTakeImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelOf(image, 0, 0), (Rgb{60, 50, 40}));
    EXPECT_EQ(PixelOf(image, 1, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(PixelOf(image, 2, 0), (Rgb{1, 1, 1}));
  }
  {  // 24 bits with a colour-used count: still three bytes a pixel.
    Dib d = MakeDib(2, 1, 24, {{0, 0, 0, 0}}, 1);
    d.Row(0)[3] = 7;
    d.Row(0)[4] = 8;
    d.Row(0)[5] = 9;
    QIMS_CImage holder;
    holder.AttachDIB(d.Info(), d.Bits());
    PlanarColorImage* image = holder.GetTakeImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelOf(image, 1, 0), (Rgb{9, 8, 7}));
  }
}

TEST(SimseekHolder, EmptyHolderAndPrivateCopy) {
  QIMS_CImage* holder = QIMS_CImage::Create();
  ASSERT_NE(holder, nullptr);
  // An empty holder answers -1 in each getter's own type, hence 0xFFFF and 0xFFFFFFFF for the
  // unsigned ones.
  EXPECT_EQ(holder->GetWidth(), -1);
  EXPECT_EQ(holder->GetHeight(), -1);
  EXPECT_EQ(holder->GetBitCount(), 0xFFFF);
  EXPECT_EQ(holder->GetColorNumber(), 0xFFFFFFFFu);
  EXPECT_EQ(holder->CreateDIB(), 4);
  EXPECT_EQ(holder->CreateBMD(), 4);

  Dib d = FlatDib(5, 3, 1, 2, 3);
  const std::vector<uint8_t> original = d.block;
  holder->AttachDIB(d.Info(), d.Bits());
  ASSERT_EQ(holder->CreatetakeImage(), 0);
  EXPECT_NE(holder->GetBITMAPINFO(), d.Info());  // the holder reads its private copy
  // MakeDib leaves biSizeImage at 0, so the 48 was filled in by the holder, and in its copy: the
  // caller's block is compared unchanged below.
  EXPECT_EQ(holder->GetBITMAPINFO()->bmiHeader.biSizeImage, 16u * 3u);
  EXPECT_EQ(holder->DeleteDIB(), 0);
  EXPECT_EQ(holder->GetWidth(), 5);  // from the colour image now
  EXPECT_EQ(holder->GetBitCount(), 24);
  EXPECT_EQ(holder->GetColorNumber(), 0u);
  EXPECT_EQ(d.block, original);
  // The DIB made back from the colour image: 24 bits, bottom-up, blue green red.
  BITMAPINFO* made = holder->GetBITMAPINFO();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->bmiHeader.biBitCount, 24);
  EXPECT_EQ(made->bmiHeader.biSizeImage, 48u);
  // Each row is 15 bytes of pixels and one of padding. The comparison covers all 48 bytes, so the
  // padding has to be zero too.
  EXPECT_EQ(memcmp(holder->GetDIBits(), d.Bits(), 48), 0);
  EXPECT_EQ(QIMS_CImage::Delete(holder), 0);
}

TEST(SimseekHolder, DibFromPlatformBitmap) {
  HDC screen = GetDC(nullptr);
  // Made from the screen DC because a new memory DC holds a one-bit bitmap, and a bitmap
  // compatible with that would have no colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 7, 5);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 7, 5};
  HBRUSH brush = CreateSolidBrush(RGB(10, 120, 250));
  FillRect(dc, &all, brush);
  // GDI requires a bitmap to be out of any device context before its bits are read with GetDIBits,
  // so it is deselected before the holder gets it.
  SelectObject(dc, old);
  QIMS_CImage holder;
  ASSERT_EQ(holder.CreateDIBFromGDI(bitmap, nullptr), 0);
  EXPECT_EQ(holder.GetWidth(), 7);
  EXPECT_EQ(holder.GetBitCount(), 24);
  PlanarColorImage* image = holder.GetTakeImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(PixelOf(image, 6, 4), (Rgb{10, 120, 250}));
  EXPECT_EQ(holder.CreateDIBFromGDI(nullptr, nullptr), 1);
  DeleteObject(brush);
  DeleteDC(dc);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
}

// ---- the bitmap library beside the DLL, and without it --------------------------------

struct BitmapLib {
  // Initialisers run in declaration order, so module must stay ahead of the two pointers looked up
  // from it. The functions are found by ordinal, not by name.
  HMODULE module = LoadLibraryA((suitetest::ProgramFolder() + "\\BITMAPLIB.DLL").c_str());
  StandinBitmap*(WINAPI* create)(int32_t, int32_t, int32_t) =
      reinterpret_cast<decltype(create)>(GetProcAddress(module, MAKEINTRESOURCEA(162)));
  void(WINAPI* release)(StandinBitmap*) = reinterpret_cast<decltype(release)>(GetProcAddress(module, MAKEINTRESOURCEA(163)));
};

TEST(SimseekHolder, LibraryBitmapMembers) {
  BitmapLib lib;
  ASSERT_NE(lib.create, nullptr);
  StandinBitmap* grey = lib.create(6, 4, 8);
  ASSERT_NE(grey, nullptr);
  for (int i = 0; i < 24; ++i) grey->pixels[i] = 77;
  QIMS_CImage holder;
  holder.AttachBMD(reinterpret_cast<LibraryBitmap*>(grey));
  EXPECT_EQ(holder.GetWidth(), 6);
  EXPECT_EQ(holder.GetHeight(), 4);
  EXPECT_EQ(holder.GetBitCount(), 8);
  EXPECT_EQ(holder.GetColorNumber(), 256u);
  PlanarColorImage* image = holder.GetTakeImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(PixelOf(image, 5, 3), (Rgb{77, 77, 77}));

  QIMS_CImage copy;
  ASSERT_EQ(copy.CreateBMD(reinterpret_cast<LibraryBitmap*>(grey)), 0);
  // A different address with the same last pixel shows that the holder made its own bitmap and
  // copied the contents.
  EXPECT_NE(copy.libraryBitmap, reinterpret_cast<LibraryBitmap*>(grey));
  EXPECT_EQ(reinterpret_cast<StandinBitmap*>(copy.libraryBitmap)->pixels[23], 77);

  // A bitmap made from the colour image, and features from a library bitmap.
  QIMS_CImage made;
  made.CreateTakeImage(image);
  ASSERT_EQ(made.CreateBMD(), 0);
  EXPECT_EQ(made.GetBitCount(), 24);
  void* set = Lib().setCreate();
  EXPECT_EQ(Lib().setByBmd(set, made.libraryBitmap), 0);
  const std::vector<uint8_t> b = WriteSet(set);
  EXPECT_EQ(b[kRecord[4] + 8], 77);
  Lib().setDelete(set);
  // The bitmap was only attached, so it remains the test's to release. The holder drops its
  // reference first and is not left pointing at freed memory.
  holder.DeleteAllImages();
  lib.release(grey);
}

TEST(SimseekHolder, WithoutTheBitmapLibraryOnlyItsMembersAnswer6) {
  suitetest::TempFolder folder("simseek");
  const std::string alone = folder.File("simseek_alone.dll");
  ASSERT_TRUE(CopyFileA((suitetest::ProgramFolder() + "\\simseek.dll").c_str(), alone.c_str(), FALSE));
  {
    Flat f = LoadFlat(alone);
    ASSERT_NE(f.module, nullptr);
    BitmapLib lib;
    StandinBitmap* bitmap = lib.create(4, 4, 24);
    void* set = f.setCreate();
    // The bitmap library is loaded in this process at this point, yet the answer is still 6: the
    // DLL looks in its own folder, where there is none.
    EXPECT_EQ(f.setByBmd(set, bitmap), 6);
    Dib d = FlatDib(4, 4, 1, 2, 3);
    EXPECT_EQ(f.setByDib(set, d.Info(), d.Bits()), 0);
    f.setDelete(set);
    lib.release(bitmap);
    // Windows cannot delete the file of a loaded DLL, so the copy is unloaded before the temporary
    // folder goes out of scope, and after the set it created is deleted.
    FreeLibrary(f.module);
  }
}

}  // namespace
