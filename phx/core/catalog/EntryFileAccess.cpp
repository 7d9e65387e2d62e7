// A photo entry's way to its picture: where it lives, whether it can be reached now,
// following a moved medium or a moved file, refreshing the entry when the picture changed,
// loading the picture and renaming it.
#include <windows.h>
#include <shellapi.h>

#include <cstring>

#include "phx/core/base/PathInfo.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/CatalogReport.h"
#include "phx/core/catalog/CatalogStrings.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"
#include "albumconverters/XTDList.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/base/PhxRetouchLink.h"
#include "platform/Scoped.h"

namespace {

// Nearly everything here splits on whether the entry is a part in a library or a picture file. A
// part is found by its partSlot, which is turned into an index each time the library is opened; a
// picture is found by its path. The path comes from location_ when the entry has one, otherwise
// from its album. Refreshing builds the new values and commits them only when the whole read
// succeeded. Stored sizes and thumbnails are already turned by the rotation bits in record_.flags,
// and loaded pictures are turned by the same bits.
PartsOpener gPartsOpener = DefaultPartsOpener();

// Only the two quarter turns exchange width and height; any other rotation value leaves the sides
// as they are.
bool IsQuarterTurn(uint32_t flags) {
  const uint32_t r = flags & kItemRotationMask;
  return r == kRotateClockwise || r == kRotateCounterClockwise;
}

// The resolutions change places together with the sides: 640 x 480 at 300 x 150 becomes 480 x 640
// at 150 x 300.
void SwapSides(ItemRecord& r) {
  std::swap(r.width, r.height);
  std::swap(r.xResolution, r.yResolution);
}

// A frees the picture it holds unless it was handed on.
struct HeldPicture {
  ImageRecord picture;
  HeldPicture() { ClearImage(picture); }
  ~HeldPicture() { FreeImage(picture); }
  // The struct copy shares its memory with the held picture until ClearImage makes the holder
  // forget it; without that the destructor would free what the caller now owns.
  ImageRecord Release() {
    ImageRecord out = picture;
    ClearImage(picture);
    return out;
  }
};

// Both callers are inside a catch block, so the failure being recorded is still the current
// exception. A null list means that nobody wants the failures.
void AddFailure(AlbumErrorList* errors, const std::string& name) {
  if (errors) errors->AddCurrent(name);
}

}  // namespace

// The opener is shared by all entries. Setting a null one makes every later OpenPartsLibrary call
// throw.
void SetPartsOpener(PartsOpener opener) { gPartsOpener = opener; }

// Never returns null: a null path, a null opener and an opener that yields nothing all end in the
// same exception, so callers use the result unchecked.
std::unique_ptr<PartsLibrary> OpenPartsLibrary(const char* path) {
  std::unique_ptr<PartsLibrary> parts;
  if (gPartsOpener && path) parts = gPartsOpener(path);
  if (!parts) ThrowMessage(kMsgPartsAccess);
  return parts;
}

// Builds an entry for the part at index. The slot is stored rather than the index, since later
// calls look the index up again from the slot. Appending to the album comes last, so a throw on
// the way leaves no half-built entry in the list.
PhxItemInfo::PhxItemInfo(PhxCategory* album, PartsLibrary& parts, int index, uint16_t date, uint16_t time,
                         uint32_t rotation)
    : obj_list_item(nullptr) {
  Init(album);
  try {
    record_.flags = kItemPart | (rotation & kItemRotationMask);
    CopyRecordName(record_.name, parts.ItemName(index).c_str());
    record_.partSlot = parts.SlotOf(index);
    record_.date = date;
    record_.time = time;
    XTNDPicture info;
    std::memset(&info, 0, sizeof info);
    parts.GetItemInfo(index, info);
    TakePictureInfo(record_, info);
    // The library reports the unturned size, while the record keeps the turned one: a 640 x 480
    // part turned clockwise is stored as 480 x 640.
    if (IsQuarterTurn(record_.flags)) SwapSides(record_);
    // An entry in a reference album carries its library's path itself; in other albums LibraryPath
    // asks the album for it.
    if (album->Kind() == kReferenceAlbum) {
      location_ = std::make_unique<PathInfo>();
      location_->SetFolder(false);
      location_->SetPath(parts.Path().c_str());
    }
    parts.MakeThumbnail(index, thumbnail_, *album);
    TurnNewThumbnail(record_.flags & kItemRotationMask);
    PumpMessagesUnlessSetup(*album->Catalog());
    FillHeader();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the thumbnail has to
    // be freed here.
    FreeThumbnail();
    throw;
  }
  album->Items().Append(this);
}

std::string PhxItemInfo::LibraryPath() const {
  if (location_) return location_->Path();
  std::string path;
  album_->GetLibraryPath(path);
  return path;
}

// Three sources in order: the entry's own location, the library file shared by a parts album, or
// the record's name beside the album's location. With locate set only the copy in out is followed
// to a new place; the entry itself stays unchanged.
void PhxItemInfo::GetLocation(PathInfo& out, bool locate) const {
  if (location_) {
    out = *location_;
  } else if (album_->Kind() == kPartsAlbum) {
    out = album_->Location();
  } else {
    out.SetSibling(album_->Location(), record_.name);
  }
  if (locate) out.Locate(false);
}

// Gives -1 for a picture file and also when the library cannot be opened, so callers need no
// handler. Each call opens the library anew.
int PhxItemInfo::GetPartIndex() const {
  if (!IsPart()) return -1;
  try {
    return OpenPartsLibrary(LibraryPath().c_str())->IndexOfSlot(record_.partSlot);
  } catch (const std::exception&) {
    return -1;
  }
}

bool PhxItemInfo::FileExists() const {
  const std::string path = IsPart() ? LibraryPath() : FullPath();
  if (!::FileExists(path.c_str())) return false;
  // An existing library file is not enough for a part: its slot must still be in the library too.
  return !IsPart() || GetPartIndex() >= 0;
}

bool PhxItemInfo::IsFileChanged() const {
  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  const std::string path = IsPart() ? LibraryPath() : FullPath();
  // A file that cannot be read counts as unchanged, not as changed. The size is fetched with the
  // rest but takes no part in the comparison.
  if (!GetFileDateTimeSize(path.c_str(), date, time, size)) return false;
  return date != record_.date || time != record_.time;
}

bool PhxItemInfo::IsSameFile(PhxItemInfo& other, bool locateFirst) {
  if (IsPart() != other.IsPart()) return false;
  // Only this entry's path is brought up to date first; the other entry is compared as it stands.
  if (locateFirst) LocateOwnPath(false);
  PathInfo mine, theirs;
  GetLocation(mine, false);
  other.GetLocation(theirs, false);
  if (!mine.Equals(theirs)) return false;
  // Parts of one library all share its path, so the slot tells them apart.
  return !IsPart() || record_.partSlot == other.record_.partSlot;
}

bool PhxItemInfo::IsAtPath(const char* path, bool locateFirst) {
  // An entry without its own location never matches, even if the path derived from its album would
  // be the same.
  if (!location_ || !path) return false;
  if (locateFirst) LocateOwnPath(false);
  PathInfo there(path, false);
  there.Relocate(false);
  return location_->Equals(there);
}

bool PhxItemInfo::IsAtLocation(const PathInfo& location) const {
  PathInfo mine;
  GetLocation(mine, true);
  return mine.Equals(location);
}

// Hidden entries are found too, so the caller has to check IsShown when that matters. Parts are
// passed over, since their location is the library's and not a picture's.
PhxItemInfo* PhxItemInfo::FindSameLocation(const PathInfo& location) {
  if (album_->Kind() == kPartsAlbum) return nullptr;
  for (PhxItemInfo* e = album_->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (e != this && !e->IsPart() && e->IsAtLocation(location)) return e;
  return nullptr;
}

bool PhxItemInfo::LocateOwnPath(bool ask) {
  if (!location_) return true;
  bool moved = false;
  const bool found = location_->Relocate(ask, &moved);
  // A path that was followed to a new place is part of the entry's data, so the entry counts as
  // changed even though nothing was edited.
  if (moved) MarkChanged();
  return found;
}

bool PhxItemInfo::CheckReachable(bool ask) {
  if (!location_) return album_->CheckReachable(ask);
  bool moved = false;
  const bool fileAsk = ask && !IsPart();
  // For a picture the question is held back here and left to FindMovedFile, which also checks for
  // twins. With ask true, a picture gets Locate(false) and then the search below; a part gets
  // Locate(true), and that result is final.
  const bool found = location_->Locate(fileAsk ? false : ask, &moved);
  if (moved) {
    MarkChanged();
    ViewHooks().RefreshFrame();
  }
  if (found || !fileAsk) return found;
  return FindMovedFile();
}

// The user looks for the picture. A twin entry that already points there keeps it, unless
// it is only hidden by an edit that can still be undone: that edit is finished first. The
// album's other pictures that were missing from the same folder follow to the folder found
// when a file of their name is there, so that a moved folder is looked for once, not once a
// picture.
bool PhxItemInfo::FindMovedFile() {
  try {
    PathInfo found;
    GetLocation(found, false);
    // Must be taken before Locate changes found, because FollowToFoundFolder needs the folder
    // where the pictures used to be.
    const std::string oldFolder = WithoutBackslash(GetFolderOf(found.Path().c_str()));
    if (!found.Locate(true)) return false;
    if (PhxItemInfo* twin = FindSameLocation(found)) {
      if (twin->IsShown()) {
        ReportCatalogMessage(kMsgFileRegistered);
        return false;
      }
      // Finishing the kept command can delete the twin, so it must not be touched after this call.
      album_->Catalog()->SetLastCommand(nullptr);
    }
    // An entry that took its path from the album gets its own location now, and from then on
    // GetLocation uses that instead of the album's folder.
    if (!location_) {
      location_ = std::make_unique<PathInfo>();
      location_->SetFolder(false);
    }
    *location_ = found;
    CopyRecordName(record_.name, GetFileNameOf(found.Path().c_str()).c_str());
    // The file found may carry the same date and time as the record; the flag makes the next
    // refresh rebuild the entry regardless.
    record_.flags |= kItemForceRefresh;
    MarkChanged();
    FollowToFoundFolder(oldFolder, WithoutBackslash(GetFolderOf(found.Path().c_str())));
    ViewHooks().RefreshFrame();
    return true;
  } catch (const std::exception& e) {
    ReportCatalogFailure(e);
  } catch (...) {
    ReportCatalogFailure();
  }
  return false;
}

void PhxItemInfo::FollowToFoundFolder(const std::string& oldFolder, const std::string& newFolder) {
  // Nothing to follow when the old folder is unknown or the picture was found in the same folder
  // under another name.
  if (oldFolder.empty() || sjis::EqualsNoCase(oldFolder.c_str(), newFolder.c_str())) return;
  for (PhxItemInfo* e = album_->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next())) {
    if (e == this || !e->location_ || e->IsPart()) continue;
    const std::string path = e->location_->Path();
    // Only pictures recorded in the old folder and no longer there are moved on. For example, with
    // D:\A found again as E:\A, a missing D:\A\b.jpg is looked for as E:\A\b.jpg.
    if (!sjis::EqualsNoCase(WithoutBackslash(GetFolderOf(path.c_str())).c_str(), oldFolder.c_str()) ||
        ::FileExists(path.c_str()))
      continue;
    const std::string there = JoinPath(newFolder.c_str(), GetFileNameOf(path.c_str()).c_str());
    if (!::FileExists(there.c_str())) continue;
    PathInfo moved = *e->location_;
    moved.SetPath(there.c_str());
    // Skips a picture when another entry of the album already points to the new place, so that
    // following the folder creates no duplicates.
    if (e->FindSameLocation(moved)) continue;
    e->SetOwnPath(there.c_str());
  }
}

void PhxItemInfo::SetOwnPath(const char* path) {
  if (!location_ || !path) return;
  location_->SetPath(path);
  // For a part the path names the library, so the part's own name must stay.
  if (!IsPart()) CopyRecordName(record_.name, GetFileNameOf(path).c_str());
  MarkChanged();
  ViewHooks().RefreshFrame();
}

// Returns true only when the entry was rebuilt; false covers a missing file, an unchanged one and
// a failed read alike, and only the last adds to errors. A library that cannot be opened throws
// instead.
bool PhxItemInfo::RefreshFromFile(AlbumErrorList* errors, RefreshCallback callback, void* context) {
  if (!IsPart()) {
    const std::string path = FullPath();
    WIN32_FILE_ATTRIBUTE_DATA data;
    // A folder that bears the picture's name counts as a missing file.
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return false;
    return RefreshFromFoundFile(FoundFileOf(record_.name, data.ftLastWriteTime, data.nFileSizeLow), errors,
                                callback, context);
  }
  uint16_t date = 0, time = 0;
  uint32_t size = 0;
  const std::string library = LibraryPath();
  if (!GetFileDateTimeSize(library.c_str(), date, time, size)) return false;
  // Checked before the library is opened, which spares the opening when nothing changed.
  // RefreshFromPart repeats the test because it can also be called with a library already open.
  if (!(record_.flags & kItemForceRefresh) && date == record_.date && time == record_.time) return false;
  std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(library.c_str());
  return RefreshFromPart(*parts, date, time, errors, callback, context);
}

// The rebuilt values replace the old ones in one step; memo and keywords stay.
void PhxItemInfo::CommitRefresh(const ItemRecord& record, ImageRecord& thumbnail) {
  FreeImage(thumbnail_);
  thumbnail_ = thumbnail;
  // The pixels now belong to thumbnail_; clearing the caller's record keeps its HeldPicture from
  // freeing them.
  ClearImage(thumbnail);
  record_ = record;
  // A thumbnail exists again, and with the forced refresh done the next one goes back to comparing
  // date and time.
  record_.flags &= ~(kItemNoThumbnail | kItemForceRefresh);
  FillHeader();
  thumbnailOffset_ = -1;
  MarkChanged();
}

bool PhxItemInfo::RefreshFromFoundFile(const FoundFile& found, AlbumErrorList* errors, RefreshCallback callback,
                                       void* context) {
  if (!(record_.flags & kItemForceRefresh) && found.date == record_.date && found.time == record_.time) return false;
  // Runs only for entries that will really be read, and before the read starts.
  if (callback) callback(context, this);
  // The picture is read into the entry's own fields, which are put back whole on failure;
  // the memo the reader would take from the picture's title is never the refresh's.
  const ItemRecord oldRecord = record_;
  const std::string oldExif = exif_.String();
  const std::string oldMemo = memo_.String();
  HeldPicture fresh;
  try {
    const std::string path = FullPath();
    record_.fileSize = found.size;
    record_.date = found.date;
    record_.time = found.time;
    uint32_t rotation = 0;
    // The rotation handed back is not used; the turn below comes from the entry's own flags.
    ReadPictureInformation(path, false, rotation);
    memo_ = oldMemo;
    if (IsQuarterTurn(record_.flags)) SwapSides(record_);
    // The new thumbnail is built beside the old one, so a failed read leaves the entry with the
    // thumbnail it had.
    MakeThumbnail(path.c_str(), fresh.picture, *album_);
    TurnPictureByCode(fresh.picture, record_.flags & kItemRotationMask);
  } catch (...) {
    // The record goes back first, so the failure is listed under the old name.
    record_ = oldRecord;
    exif_ = oldExif;
    memo_ = oldMemo;
    AddFailure(errors, record_.name);
    return false;
  }
  const ItemRecord record = record_;
  CommitRefresh(record, fresh.picture);
  return true;
}

bool PhxItemInfo::RefreshFromPart(PartsLibrary& parts, uint16_t date, uint16_t time, AlbumErrorList* errors,
                                  RefreshCallback callback, void* context) {
  const int index = parts.IndexOfSlot(record_.partSlot);
  // A slot that has left the library is no error: nothing is listed and the entry stays as it is.
  if (index < 0) return false;
  if (!(record_.flags & kItemForceRefresh) && date == record_.date && time == record_.time) return false;
  if (callback) callback(context, this);
  // Works on a copy of the record, so unlike RefreshFromFoundFile a failure has nothing to put
  // back.
  ItemRecord record = record_;
  HeldPicture fresh;
  std::string name;
  try {
    name = parts.ItemName(index);
    CopyRecordName(record.name, name.c_str());
    record.fileSize = 0;
    record.date = date;
    record.time = time;
    XTNDPicture info;
    std::memset(&info, 0, sizeof info);
    parts.GetItemInfo(index, info);
    TakePictureInfo(record, info);
    if (IsQuarterTurn(record.flags)) SwapSides(record);
    parts.MakeThumbnail(index, fresh.picture, *album_);
    TurnPictureByCode(fresh.picture, record.flags & kItemRotationMask);
  } catch (...) {
    // The name is still empty when reading it was what failed; the recorded name then stands in.
    AddFailure(errors, name.empty() ? std::string(record_.name) : name);
    return false;
  }
  CommitRefresh(record, fresh.picture);
  return true;
}

// Frees image first, so the caller must pass an initialised record, and its old picture is gone
// even when loading fails. The result is already turned by the entry's rotation.
void PhxItemInfo::LoadPicture(ImageRecord& image, int32_t option, uint32_t* options, XTNDProgressProc progress) {
  FreeImage(image);
  ClearImage(image);
  if (IsPart()) {
    const std::string library = LibraryPath();
    std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(library.c_str());
    const int index = parts->IndexOfSlot(record_.partSlot);
    if (index < 0) ThrowMessage(kMsgPartsAccess);
    if (progress) progress(0, 100);
    parts->LoadPicture(index, image);
    if (options) *options = 0;
    if (progress) progress(100, 100);
  } else {
    XTDList* formats = album_->Catalog()->Formats();
    if (!formats) ThrowMessage(kMsgNotThisFormat);
    uint32_t word = 0;
    // The reader is given a place for its option word even when the caller wants none.
    ReadImageFileEx(*formats, FullPath().c_str(), nullptr, image, options ? options : &word, option, progress,
                    nullptr);
  }
  try {
    TurnPictureByCode(image, record_.flags & kItemRotationMask);
  } catch (...) {
    FreeImage(image);
    throw;
  }
}

// Stretches to exactly width x height without keeping the proportions. Unlike LoadPicture, the
// caller's old picture is freed only after everything has succeeded.
void PhxItemInfo::LoadPictureSized(ImageRecord& image, int width, int height, int32_t option) {
  HeldPicture whole;
  LoadPicture(whole.picture, option);
  HeldPicture sized;
  ImageRecord& out = sized.picture;
  out.flags = whole.picture.flags;
  out.bits = whole.picture.bits;
  out.keyColour = whole.picture.keyColour;
  out.paletteCount = whole.picture.paletteCount;
  out.width = width;
  out.height = height;
  out.rowBytes = RowBytes(static_cast<uint32_t>(width), out.bits);
  // The mask has one bit per pixel; zero row bytes mean that there is none. All sizes must be set
  // before AllocImage.
  out.maskRowBytes = whole.picture.mask ? RowBytes(static_cast<uint32_t>(width), 1) : 0;
  out.pixelBytes = out.rowBytes * height;
  AllocImage(out);
  StretchImageNearest(out, whole.picture);
  FreeImage(image);
  image = sized.Release();
}

void PhxItemInfo::LoadPreview(ImageRecord& image, XTNDProgressProc progress) {
  if (IsPart()) {
    LoadPicture(image, 0, nullptr, progress);
    return;
  }
  FreeImage(image);
  ClearImage(image);
  XTDList* formats = album_->Catalog()->Formats();
  if (!formats) ThrowMessage(kMsgNotThisFormat);
  ReadFullImageFile(*formats, FullPath().c_str(), nullptr, image, progress);
  try {
    TurnPictureByCode(image, record_.flags & kItemRotationMask);
  } catch (...) {
    FreeImage(image);
    throw;
  }
}

void PhxItemInfo::GetPixelSize(int32_t& width, int32_t& height) const {
  width = record_.width;
  height = record_.height;
  const bool familyAlbum = album_->Kind() == kPartsAlbum && album_->Record().subKind == 1;
  // A part with its own location is judged by the library's file name, since its album may hold
  // parts of several kinds.
  const bool familyPart = IsPart() && location_ && IsFamilyPartsFileName(location_->Path().c_str());
  if (familyAlbum || familyPart) {
    const ImageSize2 screen = ScaleFrom180Dpi(width, height);
    width = screen.width;
    height = screen.height;
  }
}

bool PhxItemInfo::IsClipArtPart() const { return IsPart() && IsFamilyPartsFileName(LibraryPath().c_str()); }

bool PhxItemInfo::CanReadAsMetafile() const {
  if (IsPart()) return false;
  XTDList* formats = album_->Catalog()->Formats();
  return formats && formats->CanReadMetafile(FullPath().c_str());
}

// The caller owns the returned metafile and must delete it unless it hands it on.
HENHMETAFILE PhxItemInfo::ReadMetafile(int32_t option, XTNDProgressProc progress) {
  if (!CanReadAsMetafile()) ThrowMessage(kMsgNotThisFormat);
  uint32_t word = 0;
  return album_->Catalog()->Formats()->ReadMetafile(FullPath().c_str(), nullptr, &word, option, progress, nullptr);
}

HGLOBAL PhxItemInfo::GetPartClipData() {
  if (!IsClipArtPart()) ThrowMessage(kMsgNotThisFormat);
  std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(LibraryPath().c_str());
  const int index = parts->IndexOfSlot(record_.partSlot);
  if (index < 0) ThrowMessage(kMsgPartsAccess);
  return parts->GetClipData(index);
}

bool PhxItemInfo::PutOnClipboard(XTNDProgressProc progress) {
  const ClipboardSink& sink = GetClipboardSink();
  if (CanReadAsMetafile()) {
    HENHMETAFILE metafile = ReadMetafile(0, progress);
    const bool taken = metafile && sink.metafile && sink.metafile(metafile);
    // The sink takes over the metafile only when it returns true; otherwise it is still ours to
    // delete.
    if (metafile && !taken) DeleteEnhMetaFile(metafile);
    return taken;
  }
  HeldPicture held;
  LoadPicture(held.picture, 0, nullptr, progress);
  ScopedGlobal document;
  std::string name;
  if (IsPart()) {
    if (GetPartIndex() < 0) ThrowMessage(kMsgPartsAccess);
    if (IsClipArtPart()) {
      // The document block is an extra: if the library cannot supply it, the picture still goes to
      // the clipboard alone.
      try {
        document.Reset(GetPartClipData());
      } catch (const std::exception&) {
        document.Reset();
      }
    }
    name = record_.name;
  } else {
    if (record_.fileTypeFlags & XTND_FLAG_TRANSPARENT)
      MaskKeyColour(held.picture);
    else
      DropImageMask(held.picture);
    name = SplitPath(record_.name).name;
  }
  const bool taken = sink.picture && sink.picture(held.picture, document.Get(), name.c_str());
  // The clipboard's owner keeps the document block once it took the picture.
  if (taken) document.Release();
  return taken;
}

void PhxItemInfo::OpenInEditor() {
  if (IsPart()) return;
  // A video goes to its associated program first; if the hook declines, it is opened like any
  // other picture. A part has no file of its own, so nothing happens for it.
  if ((record_.fileTypeFlags & XTND_KIND_VIDEO) && ViewHooks().OpenWithAssociatedProgram(*this)) return;
  const std::string path = FullPath();
  std::string retouch;
  if (ViewHooks().OpenPicturesInRetouchProgram() && GetRetouchProgramPath(retouch)) {
    OpenInRetouchProgram(nullptr, path.c_str(), GetRotationDegrees(), GetEditorFlags(), kNoWait, -1);
    return;
  }
  const std::string folder = GetFolderOf(path.c_str());
  ShellExecuteA(nullptr, nullptr, path.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
}

// Moves a file; a new name that differs only in letter case goes by a free name in the
// same folder, since a file system that ignores case may take the move for a move onto
// the file itself and keep the old spelling.
static bool MoveFileChangingCase(const std::string& from, const std::string& to) {
  const std::string oldName = GetFileNameOf(from.c_str()), newName = GetFileNameOf(to.c_str());
  // Equal names and really different names are moved directly. IMG.JPG to img.jpg compares equal
  // without case, so it goes by way of ~rename0.tmp, or the next number when that name is in use.
  if (oldName == newName || lstrcmpiA(oldName.c_str(), newName.c_str()) != 0)
    return MoveFileA(from.c_str(), to.c_str()) != 0;
  const std::string folder = GetFolderOf(from.c_str());
  for (int i = 0; i < 100; ++i) {
    const std::string step = JoinWithBackslash(folder.c_str(), ("~rename" + std::to_string(i) + ".tmp").c_str());
    if (GetFileAttributesA(step.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    if (!MoveFileA(from.c_str(), step.c_str())) return false;
    if (MoveFileA(step.c_str(), to.c_str())) return true;
    // The second step failed, so the file gets its old name back instead of being left under the
    // temporary one.
    MoveFileA(step.c_str(), from.c_str());
    return false;
  }
  return false;
}

// The new name must be free in the folder: the file never takes the place of another.
void PhxItemInfo::Rename(const char* newName, bool onlyWhenDifferent) {
  // An album that does not allow renaming ignores the call silently; failures further down throw.
  if (!newName || !(album_->Capabilities() & kCanRenamePictures)) return;
  if (onlyWhenDifferent && std::strcmp(newName, record_.name) == 0) return;
  if (IsPart()) {
    std::unique_ptr<PartsLibrary> parts = OpenPartsLibrary(LibraryPath().c_str());
    const int index = parts->IndexOfSlot(record_.partSlot);
    if (index < 0) ThrowMessage(kMsgPartsAccess);
    parts->RenamePart(index, newName);
  } else {
    if (!IsSafeEntryName(newName)) ThrowMessage(kMsgWriteFailed);
    const std::string oldPath = FullPath();
    // The folder part keeps its closing backslash.
    const std::string newPath = GetFolderOf(oldPath.c_str()) + newName;
    // MoveFileA fails when the target exists, which is what keeps another file from being
    // overwritten.
    if (!MoveFileChangingCase(oldPath, newPath)) ThrowMessage(kMsgWriteFailed);
    if (location_) location_->SetPath(newPath.c_str());
  }
  // The record follows only after the file or the part was renamed, so a throw above leaves the
  // entry matching what is stored.
  CopyRecordName(record_.name, newName);
  MarkChanged();
}
