#include "slidefiles/SlideSettings.h"

#include <algorithm>
#include <cstring>

#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"

namespace {

const char kDefaultFace[] = "ＭＳ Ｐ明朝";

void DefaultFont(LOGFONTA& font, LONG height) {
  std::memset(&font, 0, sizeof font);
  font.lfHeight = height;
  font.lfWeight = 400;
  font.lfCharSet = 128;
  std::strcpy(font.lfFaceName, kDefaultFace);
}

struct ProgramWide {
  SlideSettings settings;
  SlideTitleRecord titles[kSlideTitleCount];
  ProgramWide() {
    BuiltInSlideSettings(settings);
    BuiltInTitleRecords(titles);
  }
};

ProgramWide& Wide() {
  static ProgramWide wide;
  return wide;
}

// Offsets of the boolean bytes, stored as 0 or 1 by the current-form reader.
const size_t kBoolOffsets[] = {8, 9, 86, 415, 688, 689, 690};
constexpr size_t kVersion1Size = 415;
constexpr size_t kTitleFixedSize = offsetof(SlideTitleRecord, text);

// The texts of a record that came from a file end within their fields whatever the file
// held: records also arrive in exchanged slide-show data files.
template <size_t N>
void EndWithin(char (&text)[N]) {
  text[N - 1] = 0;
}

void EndTextsWithin(SlideSettings& s) {
  EndWithin(s.frameName);
  EndWithin(s.captionFont.lfFaceName);
  EndWithin(s.soundFile);
}

}  // namespace

void BuiltInSlideSettings(SlideSettings& s) {
  std::memset(&s, 0, sizeof s);
  s.autoAdvance = 1;
  s.intervalSeconds = 5;
  s.controllerLeft = -32767;
  s.controllerTop = -32767;
  s.backgroundColor = RGB(255, 255, 255);
  for (auto& c : s.customColors) c = RGB(255, 255, 255);
  s.useFrame = 1;
  std::strcpy(s.frameName, "Wood_4");
  s.captionKind = 1;
  DefaultFont(s.captionFont, -16);
  s.fixedWidth = 640;
  s.fixedHeight = 480;
  s.startTrack = 1;
  s.repeatSound = 1;
  s.effectsOff = 1;
}

void BuiltInTitleRecords(SlideTitleRecord titles[kSlideTitleCount]) {
  struct Row { LONG height; int32_t spacing, alignment, position; };
  const Row rows[kSlideTitleCount] = {{-48, 50, 0, 0}, {-24, 0, 1, 1}, {-24, 0, 2, 2},
                                      {-24, 0, 1, 3}, {-24, 0, 2, 4}};
  for (int i = 0; i < kSlideTitleCount; ++i) {
    SlideTitleRecord& t = titles[i];
    std::memset(&t, 0, sizeof t);
    DefaultFont(t.font, rows[i].height);
    t.lineSpacing = rows[i].spacing;
    t.alignment = rows[i].alignment;
    t.position = rows[i].position;
    t.marginX = 64;
    t.marginY = 64;
  }
}

SlideSettings& GetDefaultSlideSettings() { return Wide().settings; }

void LoadDefaultSlideSettings(SlideSettings& settings) { settings = Wide().settings; }

void LoadDefaultTitleRecords(SlideTitleRecord titles[kSlideTitleCount]) {
  std::copy(Wide().titles, Wide().titles + kSlideTitleCount, titles);
}

void StoreDefaultTitleRecords(const SlideTitleRecord titles[kSlideTitleCount]) {
  std::copy(titles, titles + kSlideTitleCount, Wide().titles);
}

// The packed record is its own stored form: every field in offset order in its own width.
void WriteSlideSettings(const SlideSettings& settings, ofile& file) {
  file.Write(&settings, sizeof settings);
}

ofile& WriteSlideSettingsTo(ofile& file, const SlideSettings& settings) {
  WriteSlideSettings(settings, file);
  return file;
}

// Read in place: a failure part-way keeps the fields read so far and the earlier values of
// the rest.
ifile& ReadSlideSettingsFields(ifile& file, SlideSettings& settings) {
  file.Read(&settings, sizeof settings);
  uint8_t* raw = reinterpret_cast<uint8_t*>(&settings);
  for (size_t off : kBoolOffsets) raw[off] = raw[off] ? 1 : 0;
  EndTextsWithin(settings);
  return file;
}

// Version 1 held the first 415 bytes, without allPictures (bytes 347 to 350), which keeps
// its value; its boolean bytes are taken unchanged.
void ReadSlideSettings(SlideSettings& settings, ifile& file, int version) {
  if (version <= 0) return;
  if (version >= 2) {
    ReadSlideSettingsFields(file, settings);
    return;
  }
  uint8_t raw[kVersion1Size];
  file.Read(raw, sizeof raw);
  uint8_t* dst = reinterpret_cast<uint8_t*>(&settings);
  const size_t allFirst = offsetof(SlideSettings, allPictures);
  const size_t allEnd = allFirst + sizeof(int32_t);
  std::memcpy(dst, raw, allFirst);
  std::memcpy(dst + allEnd, raw + allEnd, kVersion1Size - allEnd);
  EndTextsWithin(settings);
}

ofile& WriteTitleRecord(ofile& file, const SlideTitleRecord& title) {
  file.Write(&title, kTitleFixedSize);
  const size_t len = strnlen(title.text, sizeof title.text - 1);
  file.WriteInt(static_cast<int32_t>(len));
  file.Write(title.text, len);
  return file;
}

// A stored text longer than 255 bytes gives its first 255; the stream goes on after all of it.
ifile& ReadTitleRecord(ifile& file, SlideTitleRecord& title) {
  SlideTitleRecord read = title;
  file.Read(&read, kTitleFixedSize);
  EndWithin(read.font.lfFaceName);
  const int32_t len = file.ReadInt();
  if (len < 0 || len > file.Remaining()) ThrowMessage(kMsgReadFailed);
  const size_t take = std::min<size_t>(static_cast<size_t>(len), sizeof read.text - 1);
  std::memset(read.text, 0, sizeof read.text);
  file.Read(read.text, take);
  if (static_cast<size_t>(len) > take) file.Seek(static_cast<int64_t>(len) - static_cast<int64_t>(take), 1);
  title = read;
  return file;
}

ofile& WriteTitleRecords(ofile& file, const SlideTitleRecord titles[kSlideTitleCount]) {
  for (int i = 0; i < kSlideTitleCount; ++i) WriteTitleRecord(file, titles[i]);
  return file;
}

ifile& ReadTitleRecords(ifile& file, SlideTitleRecord titles[kSlideTitleCount]) {
  for (int i = 0; i < kSlideTitleCount; ++i) ReadTitleRecord(file, titles[i]);
  return file;
}

void WriteDefaultTitleRecords(ofile& file) { WriteTitleRecords(file, Wide().titles); }

void ReadDefaultTitleRecords(ifile& file, int version) {
  if (version >= 3) ReadTitleRecords(file, Wide().titles);
}
