/*
 * Keeps the settings of the two built-in viewers in one shared block and converts it to and from
 * 144 bytes. In memory the records are packed with one-byte flags; in the file the fields are
 * 4-byte integers at fixed offsets, 52 bytes per viewer, then 40 for the area. Encoder and decoder
 * must keep the same offsets, or stored files are misread.
 */
#include "phx/core/settings/ViewerSettings.h"

#include <cstring>

namespace {

// Writes the low byte first whatever the machine's byte order. The unsigned copy gives negative
// values defined shifts: -2 becomes FE FF FF FF.
void PutInt(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
}

int32_t GetInt(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

constexpr size_t kViewerBytes = 52;

ViewerSettingsBlock MakeDefaults() {
  ViewerSettingsBlock b;
  ResetViewerSettings(b);
  return b;
}

}  // namespace

void DefaultViewerSettings(int viewer, ViewerSettings& s) {
  std::memset(&s, 0, sizeof s);
  s.mask = kViewerAllFields;
  s.follow = viewer == 0 ? 1 : 0;
  s.delay = 7;
  s.colour = 0xFFFFFF;
}

void ResetViewerSettings(ViewerSettingsBlock& block) {
  std::memset(&block, 0, sizeof block);
  DefaultViewerSettings(0, block.viewer[0]);
  DefaultViewerSettings(1, block.viewer[1]);
}

void EncodeViewerSettings(const ViewerSettingsBlock& b, uint8_t out[kViewerSettingsFileSize]) {
  std::memset(out, 0, kViewerSettingsFileSize);
  for (int v = 0; v < 2; ++v) {
    const ViewerSettings& s = b.viewer[v];
    // Eight integers and 20 reserved bytes make the 52 bytes of a viewer; the second starts at 52
    // and the area at 104.
    uint8_t* p = out + v * kViewerBytes;
    // The byte flags are widened with their sign, as the file always held them.
    PutInt(p + 0, static_cast<int8_t>(s.fit));
    PutInt(p + 4, static_cast<int8_t>(s.follow));
    PutInt(p + 8, s.delay);
    PutInt(p + 12, static_cast<int8_t>(s.linked));
    PutInt(p + 16, s.barPosition);
    PutInt(p + 20, s.backgroundKind);
    PutInt(p + 24, s.colour);
    PutInt(p + 28, s.wallpaper);
    std::memcpy(p + 32, s.reserved, sizeof s.reserved);
  }
  PutInt(out + 104, b.share2);
  PutInt(out + 108, b.layoutMode);
  PutInt(out + 112, b.savedAlbumHeight);
  PutInt(out + 116, b.savedTreeSize);
  PutInt(out + 120, b.savedTreePosition);
  std::memcpy(out + 124, b.reserved, sizeof b.reserved);
}

void DecodeViewerSettings(const uint8_t in[kViewerSettingsFileSize], ViewerSettingsBlock& b) {
  for (int v = 0; v < 2; ++v) {
    ViewerSettings& s = b.viewer[v];
    const uint8_t* p = in + v * kViewerBytes;
    s.mask = kViewerAllFields;
    // A flag byte of 0xFF is written as -1 and comes back as 1, so such a value does not survive a
    // round trip.
    s.fit = GetInt(p + 0) ? 1 : 0;
    s.follow = GetInt(p + 4) ? 1 : 0;
    s.delay = GetInt(p + 8);
    s.linked = GetInt(p + 12) ? 1 : 0;
    s.barPosition = GetInt(p + 16);
    s.backgroundKind = GetInt(p + 20);
    s.colour = GetInt(p + 24);
    s.wallpaper = GetInt(p + 28);
    std::memcpy(s.reserved, p + 32, sizeof s.reserved);
  }
  b.share2 = GetInt(in + 104);
  b.layoutMode = GetInt(in + 108);
  b.savedAlbumHeight = GetInt(in + 112);
  b.savedTreeSize = GetInt(in + 116);
  b.savedTreePosition = GetInt(in + 120);
  std::memcpy(b.reserved, in + 124, sizeof b.reserved);
}

ViewerSettingsBlock& GetViewerSettingsBlock() {
  // Built with the defaults on the first call. Later calls return the same object, so changes
  // through the reference are seen everywhere.
  static ViewerSettingsBlock block = MakeDefaults();
  return block;
}

// Delays outside 1 to 21 are held at the ends: 30 gives 1 and 0 gives 21. The default delay of 7
// gives 15.
int DelayToTrackPosition(int delay) {
  if (delay > 21) return 1;
  if (delay <= 0) return 21;
  return 22 - delay;
}

// Does no clamping; positions 1 to 21 give delays 21 to 1.
int TrackPositionToDelay(int position) { return 22 - position; }
