// PaneStyle: the display style of an album pane, one 30-byte little-endian record that
// travels between albums, groups, open panes and the preferences file (the two default
// styles). The catalog's album and group records keep the same values under their own
// older names; FromAlbum and ToAlbum are the one place that maps them.
#pragma once
#include <cstddef>
#include <cstdint>

struct AlbumRecord;
struct GroupRecord;
class PhxPane;

#pragma pack(push, 1)
struct PaneStyle {
  // Stored order; the catalog's name of each value in brackets.
  int16_t viewMode = 10321;           // 10321..10324
  int16_t sizeSelector = 0;           // 1 small cells, 0 large [small cells]
  int16_t pictureShadow = 2;          // 0 none, 1 light, 2 dark [display switch 2]
  int16_t title = 2;                  // 0 hidden [cell frame style]
  int16_t textShadow = 2;             // 0 none, 1 light, 2 dark [wallpaper switch]
  int16_t border = 2;                 // 0 none, 1 light, 2 dark [display switch 1]
  int16_t frameIndex = -1;            // -1 none; the album keeps it + 1 [wallpaper index]
  int16_t backgroundKind = 0;         // 0 standard, 1 colour, 2 wallpaper [frame index]
  uint32_t backgroundColour = 0xFFFFFF;
  int16_t wallpaperIndex = 0;         // [text setting]
  uint8_t reserved[8] = {};

  // The album's display settings. The size selector says whether the album's cell size is
  // the small one for its thumbnail size.
  static PaneStyle FromAlbum(const AlbumRecord& album);
  // Writes each value back; returns whether the album must be saved (a background value,
  // the frame or the text shadow differed).
  bool ToAlbum(AlbumRecord& album) const;
  // Applies every value to an open pane through its setters.
  void ToPane(PhxPane& pane) const;
  // The style a group gives the albums filed in it (the same older names as an album's).
  static PaneStyle FromGroup(const GroupRecord& group);
  void ToGroup(GroupRecord& group) const;
  // A frame goes with the framed list mode only: 10324 without a frame becomes 10321, and
  // 10321 with one becomes 10324.
  void Normalise() {
    if (viewMode == 10324 && frameIndex < 0) viewMode = 10321;
    else if (viewMode == 10321 && frameIndex >= 0) viewMode = 10324;
  }

  bool IsValid() const {
    auto below = [](int16_t v, int n) { return static_cast<uint16_t>(v) < n; };
    return static_cast<uint16_t>(viewMode) >= 10321 && static_cast<uint16_t>(viewMode) <= 10324 &&
           below(sizeSelector, 2) && below(pictureShadow, 3) && below(title, 3) && below(textShadow, 3) &&
           below(border, 3) && below(backgroundKind, 3);
  }
};
#pragma pack(pop)
static_assert(sizeof(PaneStyle) == 30, "a display style is 30 bytes");
static_assert(offsetof(PaneStyle, backgroundColour) == 16, "colour at 16");
static_assert(offsetof(PaneStyle, wallpaperIndex) == 20, "wallpaper at 20");
