// Thumbnails of photo entries: making them from the picture for the album's settings,
// storing them packed in the index file, reading them back lazily, and turning them with
// the entry's rotation.
#include <algorithm>
#include <cstring>
#include <vector>

#include "phx/core/base/PathInfo.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PackedBytes.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "phx/imaging/DrawShapes.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/ThumbnailPixels.h"
#include "albumconverters/XTDList.h"

namespace {

constexpr int32_t kSmallBox = 96;
constexpr int32_t kLargeBox = 144;
// Thumbnails are made to fit the large box at most, so a stored one that is bigger is a
// damaged block (it is made again from the picture). A block with no pixel data would
// otherwise make every entry of a small file take a plane of many megabytes.
constexpr int32_t kMaxStoredSide = kLargeBox;

int32_t BoxOf(uint32_t albumFlags) { return (albumFlags & kAlbumLargeThumbnails) ? kLargeBox : kSmallBox; }

int32_t BoxOf(const PhxCategory& album) { return BoxOf(album.Record().flags); }

}  // namespace

int32_t ThumbnailBoxOf(const PhxCategory& album) { return BoxOf(album); }

void FitWholePictureAsThumbnail(ImageRecord& picture, const PhxCategory& album) {
  FitWholePictureAsThumbnail(picture, album.Record().flags);
}

void FitWholePictureAsThumbnail(ImageRecord& picture, uint32_t albumFlags) {
  const int32_t box = BoxOf(albumFlags);
  if (picture.width > box || picture.height > box) {
    int w = picture.width, h = picture.height;
    FitSizeStep1000(box, box, w, h, true);
    ResizeImage(picture, std::max(1, w), std::max(1, h));
  }
  ReduceThumbnailColours(picture, (albumFlags & kAlbumReducedColours) != 0);
}

void MakeThumbnail(const char* path, ImageRecord& picture, const PhxCategory& album) {
  MakeThumbnail(path, picture, album.Catalog()->Formats(), album.Record().flags);
}

void MakeThumbnail(const char* path, ImageRecord& picture, XTDList* formats, uint32_t albumFlags) {
  const int32_t box = BoxOf(albumFlags);
  if (!formats) ThrowMessage(kMsgNotThisFormat);
  if (albumFlags & kAlbumQualityThumbnails) {
    ReadImageFile(*formats, path, nullptr, picture, 0, nullptr, nullptr);
    FitWholePictureAsThumbnail(picture, albumFlags);
  } else {
    ReadImageFitted(*formats, path, picture, static_cast<uint32_t>(box), static_cast<uint32_t>(box));
    ReduceThumbnailColours(picture, (albumFlags & kAlbumReducedColours) != 0);
  }
}

int32_t WritePackedBytes(ofile& file, const uint8_t* bytes, size_t count) {
  std::vector<uint8_t> packed;
  packed.reserve(count + count / 128 + 1);
  PackBytes(bytes, count, packed);
  file.Write(packed.data(), packed.size());
  return static_cast<int32_t>(packed.size());
}

void ReadPackedBytes(ifile& file, uint8_t* out, size_t outSize, size_t packedSize) {
  if (static_cast<int64_t>(packedSize) > file.Remaining()) ThrowMessage(kMsgReadFailed);
  std::vector<uint8_t> packed(packedSize);
  file.Read(packed.data(), packedSize);
  UnpackBytes(packed.data(), packedSize, out, outSize);
}

// The turn that leads from one rotation code to another, by clockwise quarter turns.
uint32_t RotationBetweenCodes(uint32_t from, uint32_t to) {
  auto quarters = [](uint32_t code) {
    switch (code & kItemRotationMask) {
      case kRotateClockwise: return 1;
      case kRotateHalf: return 2;
      case kRotateCounterClockwise: return 3;
      default: return 0;
    }
  };
  static const uint32_t kCodes[4] = {0, kRotateClockwise, kRotateHalf, kRotateCounterClockwise};
  return kCodes[(quarters(to) - quarters(from) + 4) % 4];
}

// The catalog's rotation codes as clockwise quarter turns of the thumbnail.
void TurnPictureByCode(ImageRecord& picture, uint32_t code) {
  switch (code & kItemRotationMask) {
    case kRotateClockwise: TurnPicture(picture, 1); break;
    case kRotateHalf: TurnPicture(picture, 2); break;
    case kRotateCounterClockwise: TurnPicture(picture, 3); break;
    default: break;
  }
}

// Reads the thumbnail block at the remembered offset of the album's index file. Every
// value of the stored header is checked against the file and the picture it describes.
void PhxItemInfo::ReadThumbnail() {
  FreeThumbnail();
  ifile file(album_->GetItemFilePath().c_str());
  file.Seek(thumbnailOffset_, 0);
  ThumbnailHeader h;
  file.Read(&h, sizeof h);
  const int32_t bits = h.bitsPerPixel;
  if ((bits != 1 && bits != 8 && bits != 24) || h.width <= 0 || h.height <= 0 || h.width > kMaxStoredSide ||
      h.height > kMaxStoredSide || h.rowBytes != RowBytes(static_cast<uint32_t>(h.width), bits) ||
      (bits == 8 && (h.paletteEntries <= 0 || h.paletteEntries > 256)) || h.packedSize < 0)
    ThrowMessage(kMsgReadFailed);
  ImageRecord& t = thumbnail_;
  t.bits = static_cast<uint16_t>(bits);
  t.width = h.width;
  t.height = h.height;
  t.rowBytes = h.rowBytes;
  t.pixelBytes = h.rowBytes * h.height;
  t.keyColour = h.keyColor;
  t.paletteCount = bits == 1 ? 2 : bits == 8 ? h.paletteEntries : 0;
  AllocImage(t);
  const int colours = t.paletteCount;
  for (int i = 0; i < colours; ++i) {
    const uint32_t v = file.ReadUInt();
    t.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                    static_cast<uint8_t>(v >> 16)};
  }
  std::memset(t.pixels, 0, static_cast<size_t>(t.pixelBytes));
  if (h.packing == 1)
    ReadPackedBytes(file, t.pixels, static_cast<size_t>(t.pixelBytes), static_cast<size_t>(h.packedSize));
  header_ = h;
}

// The picture's thumbnail for the album's settings, not yet turned: a photo's from its file,
// a part's from its library at the part's present place (a part gone from it fails with
// 12300).
void PhxItemInfo::MakeUnturnedThumbnail(ImageRecord& out) const {
  if (!IsPart()) {
    MakeThumbnail(FullPath().c_str(), out, *album_);
    return;
  }
  std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(LibraryPath().c_str());
  const int index = parts->IndexOfSlot(record_.partSlot);
  if (index < 0) ThrowMessage(kMsgPartsAccess);
  parts->MakeThumbnail(index, out, *album_);
}

void PhxItemInfo::MakeOwnThumbnail() {
  MakeUnturnedThumbnail(thumbnail_);
  TurnPictureByCode(thumbnail_, record_.flags & kItemRotationMask);
}

void PhxItemInfo::EnsureThumbnail() {
  if (thumbnailOffset_ != -1 && !(record_.flags & kItemNoThumbnail)) {
    try {
      ReadThumbnail();
    } catch (const std::exception&) {
      FreeThumbnail();
      record_.flags |= kItemNoThumbnail;
    }
    thumbnailOffset_ = -1;
  }
  if (!(record_.flags & kItemNoThumbnail)) return;
  if (!CheckReachable(false)) return;
  try {
    FreeThumbnail();
    MakeOwnThumbnail();
    FillHeader();
    record_.flags &= ~kItemNoThumbnail;
    thumbnailOffset_ = -1;
    MarkChanged();
  } catch (const std::exception&) {
    FreeThumbnail();
    record_.flags |= kItemNoThumbnail;
  }
}

void PhxItemInfo::SetRotation(uint32_t code) {
  EnsureThumbnail();
  if (record_.flags & kItemNoThumbnail) return;
  code &= kItemRotationMask;
  const uint32_t turn = RotationBetweenCodes(record_.flags & kItemRotationMask, code);
  try {
    TurnPictureByCode(thumbnail_, turn);
  } catch (const std::exception&) {
    return;
  }
  record_.flags = (record_.flags & ~kItemRotationMask) | code;
  MarkChanged();
  if (turn == kRotateClockwise || turn == kRotateCounterClockwise) {
    header_.rowBytes = thumbnail_.rowBytes;
    header_.width = thumbnail_.width;
    header_.height = thumbnail_.height;
    std::swap(record_.width, record_.height);
    std::swap(record_.xResolution, record_.yResolution);
  }
}
