// The built-in viewers' settings: one record per viewer (fit, follow and its delay, linked
// scrolling, bar position, background) and, for the area, the share of viewer 2 and the
// state of the enlarged or reduced layout. The program keeps one block, starts it with the
// defaults and reads it from and writes it to the preferences file as 144 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

// Which fields an apply or fetch touches.
constexpr int32_t kViewerFit = 0x01;
constexpr int32_t kViewerFollow = 0x02;
constexpr int32_t kViewerDelay = 0x04;
constexpr int32_t kViewerLinked = 0x08;
constexpr int32_t kViewerBackground = 0x10;
constexpr int32_t kViewerBarPosition = 0x20;
constexpr int32_t kViewerAllFields = 0xFFFF;

#pragma pack(push, 1)
struct ViewerSettings {
  int32_t mask;
  uint8_t fit;
  uint8_t follow;
  int32_t delay;           // ticks of 100 ms
  uint8_t linked;
  int32_t barPosition;     // 0 top, 1 bottom
  int32_t backgroundKind;  // 0 standard, 1 colour, 2 picture
  int32_t colour;          // COLORREF
  int32_t wallpaper;       // background list index
  uint8_t reserved[20];
};

struct ViewerSettingsBlock {
  ViewerSettings viewer[2];
  int32_t share2;          // percent of the area given to viewer 2
  int32_t layoutMode;      // 0 normal, 1 enlarged, 2 reduced
  int32_t savedAlbumHeight;
  int32_t savedTreeSize;
  int32_t savedTreePosition;
  uint8_t reserved[20];
};
#pragma pack(pop)
static_assert(sizeof(ViewerSettings) == 47, "a viewer record is 47 bytes in memory");
static_assert(sizeof(ViewerSettingsBlock) == 2 * 47 + 40, "the block is 134 bytes in memory");

constexpr size_t kViewerSettingsFileSize = 144;

void ResetViewerSettings(ViewerSettingsBlock& block);
void DefaultViewerSettings(int viewer, ViewerSettings& out);
// The file's 144 bytes: every field widened to 4 bytes, the masks left out.
void EncodeViewerSettings(const ViewerSettingsBlock& block, uint8_t out[kViewerSettingsFileSize]);
// The byte flags read as 0 or 1 (any non-zero value is 1); the masks become 0xFFFF.
void DecodeViewerSettings(const uint8_t in[kViewerSettingsFileSize], ViewerSettingsBlock& block);

// The program-wide block, with the defaults until the preferences are read.
ViewerSettingsBlock& GetViewerSettingsBlock();

// The settings dialog's track bar runs from 1 (slow, left) to 21; the delay is 22 minus it.
int DelayToTrackPosition(int delay);
int TrackPositionToDelay(int position);
