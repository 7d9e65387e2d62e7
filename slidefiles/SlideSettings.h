// The slide-show settings record and the five opening-page title records that every album
// carries and the catalog file stores per album. The records are packed: the in-memory
// layout is the stored layout, which the reading of version-1 data depends on. The
// program-wide copies (built-in defaults, later replaced from the preferences) seed every
// new album.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

class ifile;
class ofile;

#pragma pack(push, 1)
struct SlideSettings {
  int32_t autoAdvance;
  int32_t intervalSeconds;
  uint8_t repeat;
  uint8_t showController;
  int32_t controllerLeft;
  int32_t controllerTop;
  uint32_t backgroundColor;
  uint32_t customColors[16];
  uint8_t useFrame;
  char frameName[260];
  int32_t allPictures;
  int32_t captionKind;
  LOGFONTA captionFont;
  uint8_t fixedSize;
  int32_t fixedWidth;
  int32_t fixedHeight;
  int16_t soundSource;
  int16_t startTrack;
  char soundFile[260];
  uint8_t repeatSound;
  uint8_t effectsOff;
  uint8_t randomEffect;
  int16_t effectNumber;
  int16_t transitionTime;
};

struct SlideTitleRecord {
  LOGFONTA font;
  uint32_t textColor;
  int32_t reserved;
  int32_t lineSpacing;
  int32_t alignment;
  int32_t position;
  int32_t marginX;
  int32_t marginY;
  char text[256];
};
#pragma pack(pop)

static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA is 60 bytes");
static_assert(sizeof(SlideSettings) == 695, "SlideSettings is 695 bytes");
static_assert(offsetof(SlideSettings, useFrame) == 86, "useFrame at 86");
static_assert(offsetof(SlideSettings, allPictures) == 347, "allPictures at 347");
static_assert(offsetof(SlideSettings, captionFont) == 355, "captionFont at 355");
static_assert(offsetof(SlideSettings, fixedSize) == 415, "fixedSize at 415");
static_assert(offsetof(SlideSettings, soundFile) == 428, "soundFile at 428");
static_assert(offsetof(SlideSettings, repeatSound) == 688, "repeatSound at 688");
static_assert(offsetof(SlideSettings, effectNumber) == 691, "effectNumber at 691");
static_assert(sizeof(SlideTitleRecord) == 344, "SlideTitleRecord is 344 bytes");
static_assert(offsetof(SlideTitleRecord, text) == 88, "title text at 88");

constexpr int kSlideTitleCount = 5;

// The program-wide records.
SlideSettings& GetDefaultSlideSettings();
void LoadDefaultSlideSettings(SlideSettings& settings);
void LoadDefaultTitleRecords(SlideTitleRecord titles[kSlideTitleCount]);
void StoreDefaultTitleRecords(const SlideTitleRecord titles[kSlideTitleCount]);
// The built-in defaults, as the program starts with them.
void BuiltInSlideSettings(SlideSettings& settings);
void BuiltInTitleRecords(SlideTitleRecord titles[kSlideTitleCount]);

// Stored forms. Stream failures are the streams' exceptions and pass to the caller.
void WriteSlideSettings(const SlideSettings& settings, ofile& file);
ofile& WriteSlideSettingsTo(ofile& file, const SlideSettings& settings);
void ReadSlideSettings(SlideSettings& settings, ifile& file, int version);
ifile& ReadSlideSettingsFields(ifile& file, SlideSettings& settings);
ofile& WriteTitleRecord(ofile& file, const SlideTitleRecord& title);
ifile& ReadTitleRecord(ifile& file, SlideTitleRecord& title);
ofile& WriteTitleRecords(ofile& file, const SlideTitleRecord titles[kSlideTitleCount]);
ifile& ReadTitleRecords(ifile& file, SlideTitleRecord titles[kSlideTitleCount]);
void WriteDefaultTitleRecords(ofile& file);
void ReadDefaultTitleRecords(ifile& file, int version);
