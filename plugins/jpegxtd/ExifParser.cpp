// Exif (TIFF) reading for the JPEG plug-in.
#include "ExifParser.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "plugins/contract/ExifItemNames.h"

namespace {

// Tags read from the first image directory and from the Exif directory.
enum Tag : uint16_t {
  // ParseExif decides which directory each tag is looked up in. A tag added here also needs a case
  // in Wanted, or ReadDirectory drops it.
  kModel = 0x0110, kOrientation = 0x0112, kXResolution = 0x011A, kYResolution = 0x011B,
  kResolutionUnit = 0x0128, kDateTime = 0x0132, kExifIfd = 0x8769,
  kExposureTime = 0x829A, kFNumber = 0x829D, kExposureProgram = 0x8822, kIso = 0x8827,
  kDateTimeOriginal = 0x9003, kCompressedBpp = 0x9102, kShutterSpeed = 0x9201,
  kAperture = 0x9202, kExposureBias = 0x9204, kMaxAperture = 0x9205, kDistance = 0x9206,
  kMetering = 0x9207, kLightSource = 0x9208, kFlash = 0x9209, kFocalLength = 0x920A,
};

// A directory holds at most this many entries that are looked at.
constexpr uint32_t kMaxEntries = 512;

// A view of the segment that does not own its bytes; offsets count from its first byte. U16, U32
// and At do no range check, so a range has to pass Has before it is read. Begin must come first
// because it sets the byte order.
class Tiff {
 public:
  Tiff(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool Begin(uint32_t& ifd0) {
    if (n_ < 8) return false;
    if (d_[0] == 'I' && d_[1] == 'I') big_ = false;
    else if (d_[0] == 'M' && d_[1] == 'M') big_ = true;
    else return false;
    // The byte order has to be known by now: 42 is stored as 2A 00 after "II" and as 00 2A after
    // "MM".
    if (U16(2) != 42) return false;
    ifd0 = U32(4);
    return true;
  }
  // Subtracting instead of adding means a huge size cannot wrap around. With 100 bytes, offset 90
  // and size 20 fail because 20 > 10.
  bool Has(uint64_t offset, uint64_t size) const { return offset <= n_ && size <= n_ - offset; }
  uint16_t U16(size_t o) const {
    return big_ ? uint16_t(d_[o] << 8 | d_[o + 1]) : uint16_t(d_[o] | d_[o + 1] << 8);
  }
  uint32_t U32(size_t o) const {
    return big_ ? uint32_t(d_[o]) << 24 | uint32_t(d_[o + 1]) << 16 | uint32_t(d_[o + 2]) << 8 | d_[o + 3]
                : uint32_t(d_[o + 3]) << 24 | uint32_t(d_[o + 2]) << 16 | uint32_t(d_[o + 1]) << 8 | d_[o];
  }
  const uint8_t* At(size_t o) const { return d_ + o; }

 private:
  const uint8_t* d_;
  size_t n_;
  bool big_ = false;
};

// One directory entry whose value lies within the segment.
struct Entry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  size_t value = 0;  // offset of the value
  bool present = false;
};

// Size of one value in bytes; 0 marks an unknown type, whose entries ReadDirectory skips.
size_t TypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: return 4;
    case 5: case 10: return 8;
    default: return 0;
  }
}

struct Directory {
  static const int kSlots = 24;
  Entry entries[kSlots];
  int used = 0;
  // The first entry wins when a tag is repeated. Null for a missing tag can go straight to
  // Unsigned, Rational or Ascii, which treat it as no value.
  const Entry* Find(uint16_t tag) const {
    for (int i = 0; i < used; ++i)
      if (entries[i].tag == tag) return &entries[i];
    return nullptr;
  }
};

bool Wanted(uint16_t tag) {
  switch (tag) {
    case kModel: case kOrientation: case kXResolution: case kYResolution: case kResolutionUnit:
    case kDateTime: case kExifIfd: case kExposureTime: case kFNumber: case kExposureProgram:
    case kIso: case kDateTimeOriginal: case kCompressedBpp: case kShutterSpeed: case kAperture:
    case kExposureBias: case kMaxAperture: case kDistance: case kMetering: case kLightSource:
    case kFlash: case kFocalLength:
      return true;
    default:
      return false;
  }
}

// Fails only when the entry table itself does not fit the segment. A single bad entry is passed
// over so that the others still count.
bool ReadDirectory(const Tiff& t, uint32_t offset, Directory& dir) {
  if (!t.Has(offset, 2)) return false;
  const uint32_t count = t.U16(offset);
  if (!t.Has(uint64_t(offset) + 2, uint64_t(count) * 12)) return false;
  for (uint32_t i = 0; i < count && i < kMaxEntries; ++i) {
    const size_t e = offset + 2 + size_t(i) * 12;
    Entry entry;
    entry.tag = t.U16(e);
    if (!Wanted(entry.tag) || dir.used >= Directory::kSlots) continue;
    entry.type = t.U16(e + 2);
    entry.count = t.U32(e + 4);
    const size_t unit = TypeSize(entry.type);
    if (!unit || entry.count == 0) continue;
    const uint64_t bytes = uint64_t(unit) * entry.count;
    // Values of up to 4 bytes sit in the entry itself: one type 3 number takes 2 bytes at e + 8. A
    // rational takes 8, so there the field holds its offset instead.
    const uint64_t at = bytes <= 4 ? e + 8 : t.U32(e + 8);
    // This check covers the whole value, which is what lets the readers below use a stored entry
    // without testing ranges again.
    if (!t.Has(at, bytes)) continue;
    entry.value = size_t(at);
    entry.present = true;
    dir.entries[dir.used++] = entry;
  }
  return true;
}

// Reads the first value only. On failure v keeps its old content, which the resolution unit in
// ParseExif relies on for its default.
bool Unsigned(const Tiff& t, const Entry* e, uint32_t& v) {
  if (!e) return false;
  if (e->type == 3) v = t.U16(e->value);
  else if (e->type == 4) v = t.U32(e->value);
  else if (e->type == 1 || e->type == 7) v = *t.At(e->value);
  else return false;
  return true;
}

bool Rational(const Tiff& t, const Entry* e, double& v, uint32_t* num = nullptr,
              uint32_t* den = nullptr) {
  if (!e || (e->type != 5 && e->type != 10)) return false;
  const uint32_t n = t.U32(e->value), d = t.U32(e->value + 4);
  if (d == 0) return false;
  // Type 10 is signed: the words 0xFFFFFFFF and 3 give -1/3. The raw words go out through num and
  // den unchanged.
  v = e->type == 10 ? double(int32_t(n)) / double(int32_t(d)) : double(n) / double(d);
  if (num) *num = n;
  if (den) *den = d;
  return true;
}

// ASCII value with the separators of the item text (and other control bytes) made blanks.
std::string Ascii(const Tiff& t, const Entry* e) {
  if (!e || e->type != 2) return std::string();
  std::string s(reinterpret_cast<const char*>(t.At(e->value)), e->count);
  // The count bounds the string, so a missing terminating zero does no harm; anything after the
  // first zero is dropped.
  s = s.substr(0, s.find('\0'));
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The format must take exactly one double; results are cut at 63 characters.
std::string Format(const char* format, double v) {
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

// An empty result makes ParseExif leave the item out. 0.008 becomes "1/125 秒".
std::string Seconds(double seconds) {
  if (seconds <= 0) return std::string();
  if (seconds < 1.0) return Format("1/%.0f 秒", 1.0 / seconds);
  return Format("%.1f 秒", seconds);
}

const char* ExposureProgramText(uint32_t v) {
  static const char* const kTexts[] = {"不明", "マニュアル", "ノーマルプログラム", "絞り優先",
                                       "シャッター優先", "クリエイティブプログラム",
                                       "アクションプログラム", "ポートレートモード",
                                       "風景モード"};
  return v < 9 ? kTexts[v] : "不明";
}

const char* MeteringText(uint32_t v) {
  switch (v) {
    case 1: return "平均";
    case 2: return "中央重点";
    case 3: return "スポット";
    case 4: return "マルチスポット";
    case 5: return "分割測光";
    case 6: return "部分測光";
    default: return "その他";
  }
}

const char* LightSourceText(uint32_t v) {
  switch (v) {
    case 0: return "不明";
    case 1: return "昼光";
    case 2: return "蛍光灯";
    case 3: return "タングステン";
    case 4: return "フラッシュ";
    case 9: return "晴天";
    case 10: return "曇天";
    case 11: return "日陰";
    default: return "その他";
  }
}

// "YYYY:MM:DD HH:MM:SS" into the packed words; false for anything else.
bool ParseDate(const std::string& s, uint32_t& date, uint32_t& time) {
  unsigned y, mo, d, h, mi, se;
  if (std::sscanf(s.c_str(), "%4u:%2u:%2u %2u:%2u:%2u", &y, &mo, &d, &h, &mi, &se) != 6)
    return false;
  // Second 60 is accepted for leap seconds. The outputs are written only after every field has
  // passed, so a failed try leaves them alone.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60)
    return false;
  // "2004:05:06 07:08:09" packs into date 0x07D40506 and time 0x07080900.
  date = y << 16 | mo << 8 | d;
  time = h << 24 | mi << 16 | se << 8;
  return true;
}

}  // namespace

// Null for values outside 1 to 8, which ParseExif uses as its validity test.
const char* OrientationText(int orientation) {
  switch (orientation) {
    case 1: return "標準";
    case 2: return "左右反転";
    case 3: return "180度回転";
    case 4: return "上下反転";
    case 6: return "右90度回転";
    case 8: return "左90度回転";
    case 5: case 7: return "回転と反転";
    default: return nullptr;
  }
}

// Returns false only when the header or the first directory is unusable; single missing items are
// normal. Apart from the text, fields of out without a usable value keep what they held, so the
// caller should pass a fresh summary.
bool ParseExif(const uint8_t* data, size_t size, ExifSummary& out) {
  Tiff t(data, size);
  uint32_t ifd0;
  if (!t.Begin(ifd0)) return false;
  Directory main, exif;
  if (!ReadDirectory(t, ifd0, main)) return false;
  uint32_t exifOffset;
  // The result is ignored on purpose: without a readable Exif directory, exif stays empty and its
  // items are simply absent.
  if (Unsigned(t, main.Find(kExifIfd), exifOffset)) ReadDirectory(t, exifOffset, exif);

  // The index is the position in kExifItemNames, so the numbers below must follow the order of
  // that table.
  std::string items[kExifKnownItems];
  uint32_t v;
  double r;
  uint32_t num, den;
  if (Unsigned(t, main.Find(kOrientation), v) && OrientationText(int(v))) {
    out.orientation = int(v);
    items[0] = OrientationText(int(v));
  }
  // The time the picture was taken is preferred; the general date of the first directory is used
  // only when that one is missing or malformed.
  std::string when = Ascii(t, exif.Find(kDateTimeOriginal));
  if (!ParseDate(when, out.date, out.time)) {
    when = Ascii(t, main.Find(kDateTime));
    if (!ParseDate(when, out.date, out.time)) when.clear();
  }
  if (!when.empty()) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u/%02u/%02u %02u:%02u:%02u", out.date >> 16,
                  (out.date >> 8) & 0xFF, out.date & 0xFF, out.time >> 24, (out.time >> 16) & 0xFF,
                  (out.time >> 8) & 0xFF);
    items[1] = text;
  }
  items[2] = Ascii(t, main.Find(kModel));
  if (Rational(t, exif.Find(kCompressedBpp), r) && r > 0) items[3] = Format("%.1f", r);
  // The numerator is the divisor in the short form, so it must not be zero either.
  if (Rational(t, exif.Find(kExposureTime), r, &num, &den) && num && den) {
    // Cameras write 1/125 as 1/125 or 10/1250; both read "1/125 秒".
    items[4] = r < 1.0 ? Format("1/%.0f 秒", double(den) / double(num)) : Format("%.1f 秒", r);
  }
  if (Rational(t, exif.Find(kFNumber), r) && r > 0) items[5] = Format("F%.1f", r);
  if (Unsigned(t, exif.Find(kExposureProgram), v)) items[6] = ExposureProgramText(v);
  if (Unsigned(t, exif.Find(kIso), v)) items[7] = Format("%.0f", double(v));
  // The value is a base 2 logarithm: 7 means 2^-7, shown as "1/128 秒". The limit of 64 keeps the
  // power within a printable range.
  if (Rational(t, exif.Find(kShutterSpeed), r) && std::fabs(r) < 64)
    items[8] = Seconds(std::pow(2.0, -r));
  // Also logarithmic, but in half steps: 4 gives 2^2 = F4.0 and 5 gives F5.7.
  if (Rational(t, exif.Find(kAperture), r) && std::fabs(r) < 64)
    items[9] = Format("F%.1f", std::pow(2.0, r / 2));
  if (Rational(t, exif.Find(kExposureBias), r)) items[10] = Format("%+.1f EV", r);
  if (Rational(t, exif.Find(kMaxAperture), r) && std::fabs(r) < 64)
    items[11] = Format("F%.1f", std::pow(2.0, r / 2));
  if (Rational(t, exif.Find(kDistance), r, &num)) {
    // A numerator with all bits set stands for infinity, so it is tested on the raw word and not
    // on the quotient.
    items[12] = num == 0xFFFFFFFFu ? std::string("無限遠") : Format("%.2f m", r);
  }
  if (Unsigned(t, exif.Find(kMetering), v)) items[13] = MeteringText(v);
  if (Unsigned(t, exif.Find(kLightSource), v)) items[14] = LightSourceText(v);
  // Bit 0 alone tells whether the flash fired; the other bits are ignored.
  if (Unsigned(t, exif.Find(kFlash), v)) items[15] = (v & 1) ? "発光" : "非発光";
  if (Rational(t, exif.Find(kFocalLength), r) && r > 0) items[16] = Format("%.1f mm", r);

  out.text.clear();
  for (int i = 0; i < kExifKnownItems; ++i) {
    if (items[i].empty()) continue;
    // CR goes between items only, never first or last, even when leading items are empty.
    if (!out.text.empty()) out.text += '\r';
    out.text += kExifItemNames[i];
    out.text += '\t';
    out.text += items[i];
  }

  // Inches are assumed when the unit tag is absent, since Unsigned then leaves the 2 in place.
  uint32_t unit = 2;
  Unsigned(t, main.Find(kResolutionUnit), unit);
  // Unit 3 is per centimetre: 118.11 becomes about 300 per inch. An unknown unit gives 0 and no
  // resolution is stored.
  const double perInch = unit == 3 ? 2.54 : unit == 2 ? 1.0 : 0.0;
  if (perInch > 0) {
    if (Rational(t, main.Find(kXResolution), r) && r > 0 && r < 100000) out.xResolution = r * perInch;
    if (Rational(t, main.Find(kYResolution), r) && r > 0 && r < 100000) out.yResolution = r * perInch;
  }
  return true;
}
