/*
 * Carries display settings between a PaneStyle and album records, group records and a pane.
 * FromAlbum and FromGroup load a style, ToAlbum and ToGroup write one back, and ToPane applies it
 * to a window. Several record fields pair with style fields of another name, such as textSetting
 * with wallpaperIndex, and the four record methods must keep the same pairing or a round trip
 * would mix settings.
 */
#include "phx/core/settings/PaneStyle.h"

#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/windows/CellDC.h"
#include "phx/windows/PhxPane.h"

PaneStyle PaneStyle::FromAlbum(const AlbumRecord& album) {
  PaneStyle s;
  s.viewMode = static_cast<int16_t>(album.viewMode);
  const int small = (album.flags & kAlbumLargeThumbnails) ? 96 : 64;
  // The selector is relative to the album's thumbnail class: a cellSize of 96 gives 1 with
  // kAlbumLargeThumbnails set, but 0 without it.
  s.sizeSelector = album.cellSize == small ? 1 : 0;
  s.pictureShadow = static_cast<int16_t>(album.displaySwitch2);
  s.title = static_cast<int16_t>(album.cellFrameStyle);
  s.textShadow = static_cast<int16_t>(album.wallpaperSwitch);
  s.border = static_cast<int16_t>(album.displaySwitch1);
  // Records hold this index one higher than the style does, so a stored 0 becomes -1 here and the
  // writers add the 1 back.
  s.frameIndex = static_cast<int16_t>(album.wallpaperIndex - 1);
  s.backgroundKind = static_cast<int16_t>(album.frameIndex);
  s.backgroundColour = album.backgroundColor;
  s.wallpaperIndex = static_cast<int16_t>(album.textSetting);
  return s;
}

bool PaneStyle::ToAlbum(AlbumRecord& album) const {
  // Taken before the first write, since the result compares the record's former settings with the
  // new ones.
  const PaneStyle old = FromAlbum(album);
  album.viewMode = viewMode;
  album.cellSize = StyleThumbnailSize(*this, (album.flags & kAlbumLargeThumbnails) != 0);
  album.displaySwitch2 = pictureShadow;
  album.cellFrameStyle = title;
  album.wallpaperSwitch = static_cast<uint16_t>(textShadow);
  album.displaySwitch1 = border;
  album.wallpaperIndex = static_cast<uint16_t>(frameIndex + 1);
  album.frameIndex = static_cast<uint16_t>(backgroundKind);
  album.backgroundColor = backgroundColour;
  album.textSetting = wallpaperIndex;
  // Changes of view mode, size, picture shadow, title or border are stored too but do not make the
  // result true.
  return old.textShadow != textShadow || old.frameIndex != frameIndex || old.backgroundKind != backgroundKind ||
         old.backgroundColour != backgroundColour || old.wallpaperIndex != wallpaperIndex;
}

void PaneStyle::ToPane(PhxPane& pane) const {
  pane.SetViewMode(viewMode);
  pane.SetPictureShadow(pictureShadow);
  pane.SetTitleStyle(title);
  pane.SetTextShadow(textShadow);
  pane.SetBorderStyle(border);
  pane.SetFrameIndex(frameIndex);
  pane.SetBackgroundKind(backgroundKind);
  pane.SetBackColour(backgroundColour);
  pane.SetWallpaperIndex(wallpaperIndex);
  // A pane without an album counts as not large, so the size follows the album's flag only if the
  // album is attached before this call.
  const bool large = pane.Album() && (pane.Album()->Record().flags & kAlbumLargeThumbnails);
  pane.SetCellSize(StyleThumbnailSize(*this, large));
}

PaneStyle PaneStyle::FromGroup(const GroupRecord& group) {
  PaneStyle s;
  s.viewMode = static_cast<int16_t>(group.viewMode);
  // A group stores the selector itself, so no thumbnail size or large flag is needed, unlike in
  // FromAlbum.
  s.sizeSelector = static_cast<int16_t>(group.smallCells);
  s.pictureShadow = static_cast<int16_t>(group.displaySwitch2);
  s.title = static_cast<int16_t>(group.cellFrameStyle);
  s.textShadow = static_cast<int16_t>(group.wallpaperSwitch);
  s.border = static_cast<int16_t>(group.displaySwitch1);
  s.frameIndex = static_cast<int16_t>(group.wallpaperIndex - 1);
  s.backgroundKind = static_cast<int16_t>(group.frameIndex);
  s.backgroundColour = group.backgroundColor;
  s.wallpaperIndex = static_cast<int16_t>(group.textSetting);
  return s;
}

void PaneStyle::ToGroup(GroupRecord& group) const {
  group.viewMode = static_cast<uint16_t>(viewMode);
  group.smallCells = static_cast<uint16_t>(sizeSelector);
  group.displaySwitch2 = static_cast<uint16_t>(pictureShadow);
  group.cellFrameStyle = static_cast<uint16_t>(title);
  group.wallpaperSwitch = static_cast<uint16_t>(textShadow);
  group.displaySwitch1 = static_cast<uint16_t>(border);
  // A frameIndex of -1 is stored as 0, which FromGroup turns back into -1.
  group.wallpaperIndex = static_cast<uint16_t>(frameIndex + 1);
  group.frameIndex = static_cast<uint16_t>(backgroundKind);
  group.backgroundColor = backgroundColour;
  group.textSetting = static_cast<uint16_t>(wallpaperIndex);
}
