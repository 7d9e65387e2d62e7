/*
 * Keeps one picture record with its planes, display object and layer list, and moves it between
 * memory and files. Loading checks access and size, reads the file into a temporary record, copies
 * its pixels into a block of the document's own, and then adds background, palette and native
 * content. Saving asks first, keeps the old version, writes, and puts the old version back if the
 * write throws. Refusals by the user come back as false, while read and write failures travel as
 * exceptions. The current picture and the undo buffers are shared by the open documents, so the
 * destructor detaches from them before it frees the planes.
 */
#include "rtx/document/ImageDocument.h"

#include "rtx/controls/MessageDialog.h"

#include "rtx/document/LayerList.h"
#include "rtx/document/MaskList.h"

#include <cstring>

#include "framework/RDocAppl.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/core/AutoBackup.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/PictureDrawing.h"
#include "rtx/document/QrpDocument.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/tools/SelectTools.h"
#include "rtx/files/FormatHost.h"
#include "xtdhost/ConverterList.h"
#include "rtx/core/base/PlaneRows.h"

namespace {

int gDocumentsAlive = 0;

}  // namespace

VDefData::VDefData(RDocAppl* application) : RDocData(application), picture_() {
  ++gDocumentsAlive;
  picture_.viewZoom = 16;
  picture_.xDpi = picture_.yDpi = 72;
}

VDefData::~VDefData() {
  // The picture's steps go with it: a picture made later in the same memory must not find
  // them as its own. The last document takes the save buffers with it.
  if (UndoChainBelongsTo(&picture_)) ClearUndoChain();
  if (--gDocumentsAlive == 0) FreeUndoBuffers();
  // The layer list and the display object were both made over picture_, so they go before its
  // planes do.
  delete layers_;
  display_.reset();
  if (gCurrentPicture == &picture_) SetCurrentPicture(nullptr);
  ForgetSelectionsOf(&picture_);
  FreePlanes();
}

// Borrowed pixels belong to someone else and are only forgotten; the mask is freed either way. The
// borrowed flag stays set here, so a caller that puts in its own block must clear it, or that
// block would not be freed later.
void VDefData::FreePlanes() {
  if (!(picture_.flags & kPictBorrowedPlanes)) FreeBlock(picture_.pixels);
  FreeBlock(picture_.mask);
  picture_.pixels = nullptr;
  picture_.mask = nullptr;
}

// Returns an existing list whatever the depth, and makes one only at a depth fit for layer
// editing. MakeLayers asks only for 8 or 24 bits, and LayersForWholeChange only for pixels. Null
// means there is no list.
VDefLayerList* VDefData::Layers() {
  if (layers_ || !LayerEditableDepth(&picture_)) return layers_;
  return MakeLayers();
}

VDefLayerList* VDefData::MakeLayers() {
  if (picture_.bits != 8 && picture_.bits != 24) return nullptr;
  return LayersForWholeChange();
}

VDefLayerList* VDefData::LayersForWholeChange() {
  if (!picture_.pixels) return nullptr;
  if (!layers_) {
    // If the constructor throws, layers_ is not assigned and stays null, so a later call tries
    // again.
    try {
      layers_ = new VDefLayerList(&picture_);
    } catch (...) {
      return nullptr;
    }
    // The background layer the list starts with is no change of the user's.
    layers_->SetChanged(0);
  }
  return layers_;
}

void VDefData::MakeCurrent() {
  if (gCurrentPicture == &picture_) return;
  SetCurrentPicture(&picture_);
  EnsureUndoBuffers(picture_.width, picture_.height, (int32_t)picture_.bits);
}

// The record shares the pixel plane instead of copying it, so it goes stale as soon as FreePlanes
// runs. Mask and palette are not passed on.
Colorpctldef VDefData::Record() const {
  Colorpctldef record = {};
  record.bits = static_cast<uint16_t>(picture_.bits);
  record.width = static_cast<uint32_t>(picture_.width);
  record.height = static_cast<uint32_t>(picture_.height);
  record.rowBytes = static_cast<int32_t>(picture_.rowBytes);
  record.planeSize = picture_.pixelBytes;
  record.pixels = picture_.pixels;
  return record;
}

bool VDefData::MakeBlank(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  const uint32_t rowBytes = PlaneRowBytes(width, 24);
  // The new block is obtained before the old planes go, so running out of memory here leaves the
  // picture as it was. A false from RemakeDisplay comes later, when the old picture is already
  // gone.
  unsigned char* pixels = static_cast<unsigned char*>(AllocZeroed(rowBytes * (uint32_t)height));
  if (!pixels) return false;
  std::memset(pixels, 0xFF, rowBytes * (size_t)height);
  FreePlanes();
  picture_.bits = 24;
  picture_.width = width;
  picture_.height = height;
  picture_.rowBytes = rowBytes;
  picture_.pixelBytes = rowBytes * (uint32_t)height;
  picture_.pixels = pixels;
  picture_.colourCount = 0;
  picture_.flags &= ~(kPictGrey | kPictBorrowedPlanes);
  picture_.background = 0xFFFFFF;
  return RemakeDisplay();
}

// The old display object goes first because it may describe planes that were just freed. On
// failure display_ stays empty; exceptions other than bad_alloc pass through.
bool VDefData::RemakeDisplay() {
  display_.reset();
  try {
    display_ = MakeDisplayObject(&picture_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool VDefData::TakePicture(const Colorpctldef& source, const PalletDef* palette,
                           uint32_t colourCount, bool grey, int32_t xDpi, int32_t yDpi) {
  const int32_t bits = source.bits;
  const int32_t width = static_cast<int32_t>(source.width);
  const int32_t height = static_cast<int32_t>(source.height);
  if (bits != 1 && bits != 8 && bits != 24) return false;
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) return false;
  const uint32_t rowBytes = PlaneRowBytes(width, bits);
  // The signed compare also refuses a negative row step, so the copy below walks forward through
  // rows at least as long as the new ones.
  if (!source.pixels || source.rowBytes < (int32_t)rowBytes) return false;
  unsigned char* pixels = static_cast<unsigned char*>(AllocZeroed(rowBytes * (uint32_t)height));
  if (!pixels) return false;
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(pixels + (size_t)y * rowBytes, source.pixels + (size_t)y * source.rowBytes, rowBytes);
  FreePlanes();
  picture_.bits = (uint32_t)bits;
  picture_.width = width;
  picture_.height = height;
  picture_.rowBytes = rowBytes;
  picture_.pixelBytes = rowBytes * (uint32_t)height;
  picture_.pixels = pixels;
  picture_.flags &= ~(kPictGrey | kPictBorrowedPlanes);
  if (bits == 8 && grey) picture_.flags |= kPictGrey;
  std::memset(picture_.palette, 0, sizeof picture_.palette);
  if (bits == 1) {
    picture_.colourCount = 2;
    // Entry 0 is black from the memset, so only white needs setting.
    picture_.palette[1] = PalletDef{1, 255, 255, 255};
  } else if (bits == 8) {
    // A count of 0 or above 256 becomes 256. With 16 colours, entries 16 to 255 stay black but
    // still get their index below, which also replaces the index bytes copied from the source.
    picture_.colourCount = colourCount == 0 || colourCount > 256 ? 256 : colourCount;
    for (uint32_t i = 0; i < 256; ++i) {
      if (grey) picture_.palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
      else if (palette && i < picture_.colourCount) picture_.palette[i] = palette[i];
      picture_.palette[i].index = (uint8_t)i;
    }
  } else {
    picture_.colourCount = 0;
  }
  picture_.xDpi = xDpi > 0 ? xDpi : 72;
  picture_.yDpi = yDpi > 0 ? yDpi : 72;
  return RemakeDisplay();
}

namespace {

NamedPaletteLoader gNamedPaletteLoader = nullptr;

}  // namespace

void SetNamedPaletteLoader(NamedPaletteLoader loader) { gNamedPaletteLoader = loader; }
void LoadSettingsPalette(vdatadef& picture, int slot) {
  if (gNamedPaletteLoader) gNamedPaletteLoader(picture, slot);
}

namespace {

// A notice about the file (edited elsewhere, read-only, saving restricted) shows for a
// moment and closes itself: nothing waits for an answer.
constexpr int32_t kNoticeMs = 1500;
void DefaultNotice(const char* text) { ShowTimedMessage(text, kNoticeMs); }
FileNoticeShower gNotice = DefaultNotice;

// Bit 2 of FileOpenFlags silences notices here and also makes LoadFile treat the file as writable.
bool NoticesQuiet() { return SuppressMessages.Get() != 0 || (FileOpenFlags.Get() & 2) != 0; }

void Notice(unsigned id, const char* path) {
  if (!NoticesQuiet()) gNotice(FileMessageText(id, path).c_str());
}

std::string LoadText(unsigned id) {
  return TXOwl::ResourceIdToString(nullptr, id);
}

// The message with the path put in for its "%s".
[[noreturn]] void ThrowWithPath(unsigned id, const char* path) {
  std::string text = LoadText(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, path);
  throw TXOwl(text, id);
}

bool IsSharingFailure(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

}  // namespace

void SetFileNoticeShower(FileNoticeShower shower) { gNotice = shower ? shower : DefaultNotice; }

// Puts in the bare file name, where ThrowWithPath puts in the whole path.
std::string FileMessageText(unsigned id, const char* path) {
  std::string text = LoadText(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, sjis::FileNameOf(path));
  return text;
}

// True means the file can be opened for writing, false that it can only be opened read-only, after
// a notice unless notices are quiet. A file that is missing or cannot be read throws.
bool CheckFileForEditing(const VDefData* document, const char* path) {
  if (RDocAppl* app = GetDocAppl()) {
    for (int i = 0; i < app->CountDocuments(); ++i) {
      auto* other = dynamic_cast<VDefData*>(app->DocumentAt(i));
      // Read-only documents are passed over: they do not hold the file for editing, so a second
      // one may.
      if (!other || other == document || other->IsReadOnly()) continue;
      if (lstrcmpiA(other->GetPath().c_str(), path) == 0) {
        Notice(kMsgEditedElsewhere, path);
        return false;
      }
    }
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    if (IsMissing(GetLastError())) ThrowWithPath(kMsgNoSuchFile, path);
    throw TXOwl(kMsgReadFailed);
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    Notice(kMsgReadOnlyFile, path);
    return false;
  }
  // This is only a probe: the handle closes on return and holds no lock on the file afterwards.
  ScopedHandle both(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  if (both) return true;
  // The reason must be fetched before the second CreateFileA replaces it. That second open also
  // shares writing, so a file another program is writing can still be read; a sharing error then
  // gives the save-restricted notice, and access denied gives the read-only one.
  const DWORD writeError = GetLastError();
  ScopedHandle reading(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  if (reading) {
    Notice(IsSharingFailure(writeError) ? kMsgSaveRestricted : kMsgReadOnlyFile, path);
    return false;
  }
  const DWORD readError = GetLastError();
  if (IsMissing(readError)) ThrowWithPath(kMsgNoSuchFile, path);
  if (IsSharingFailure(readError)) throw TXOwl(kMsgReadProhibited);
  throw TXOwl(kMsgReadFailed);
}

namespace {

// Only chooses the wording of the overwrite question, so a converter that throws counts as no.
bool HasShotInformation(const char* path) {
  try {
    return (ConverterCapabilities(path) & XTND_FLAG_EXIF) && (ConverterFileTypeFlags(path) & XTND_FLAG_EXIF);
  } catch (...) {
    return false;
  }
}

}  // namespace

bool MayWriteFile(const VDefData*, const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  // A folder or a missing file brings no question, since there is no file to replace. If the
  // attributes cannot be read for another reason, the user is still asked.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  if (attributes == INVALID_FILE_ATTRIBUTES && IsMissing(GetLastError())) return true;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    ProgramMessageBox(kMsgOkOnly, FileMessageText(kMsgReadOnlyFile, path).c_str());
    return false;
  }
  const unsigned question = HasShotInformation(path) ? kMsgAskUpdateShot : kMsgAskUpdate;
  return ProgramMessageBox(0, FileMessageText(question, path).c_str());
}

namespace {

// A converter's progress goes to the program's one indicator (0 to 100 %).
void XTND_CALL ReportFileProgress(int32_t position, int32_t total) { ProgressCallback(position, total); }

}  // namespace

void VDefData::ClearModifiedAfterWriting(const char* path) {
  ClearModified();
  VDefLayerList* layers = LayerListOf(&picture_);
  if (!layers || layers->Count() < 2) return;
  ConverterList* list = GetConverterList();
  const int i = list ? list->IndexOfFile(path) : -1;
  // A picture of two or more layers written by a converter other than the native one, or by none
  // that can be found, leaves its layer list marked as changed.
  if (i < 0 || list->At(i)->Info().entry != NativeConverterInfo().entry) layers->SetChanged(1);
}

void VDefData::SetHeading(const char* heading) {
  if (!heading) {
    heading_.clear();
    return;
  }
  const size_t length = std::strlen(heading);
  heading_.assign(heading, sjis::WholeCharsLength(heading, length, 63));
}

bool VDefData::SaveFile(const char* path) {
  // The option belongs to one converter, so it starts again at 0 when the new path uses another.
  if (GetPath().empty() || !SameConverter(GetPath().c_str(), path)) picture_.converterOption = 0;
  if (!MayWriteFile(this, path)) return false;
  OldVersionRecord old;
  KeepOldVersion(old, path);
  try {
    Progress shown("書き込み中...", 0, 100, 0);
    BeforeSave();
    WriteDocumentFile(path, heading_.c_str(), picture_, &picture_.converterOption, 0, &ReportFileProgress);
  } catch (...) {
    RestoreOldVersion(old);
    AfterSave();
    throw;
  }
  AfterSave();
  ClearModifiedAfterWriting(path);
  picture_.flags &= ~kPictReadOnly;
  // The path changes only after a successful write, so a failed save leaves the document tied to
  // its former file.
  SetPath(path);
  if (ConverterList* list = GetConverterList()) {
    const int i = list->IndexOfFile(path);
    if (i >= 0) SetFormatName(list->At(i)->FormatName());
  }
  return true;
}

void VDefData::LoadFile(const char* path) {
  if (!path || !*path) ThrowWithPath(kMsgNoSuchFile, "");
  bool writable = CheckFileForEditing(this, path);
  if (FileOpenFlags.Get() & 2) writable = true;
  // The size first, so that a picture too large is refused before it is read; the
  // program's own file has no information command and is measured once read.
  if (ConverterList* list = GetConverterList()) {
    // A backup file is looked up as a .QRP file, since its own name does not lead to that
    // converter.
    XTDProc* reader = list->FindForFile(IsBackupFileName(path) ? "x.QRP" : path,
                                        XTND_CMD_INFORMATION);
    if (reader && !reader->Supports(XTND_CMD_READ_RETOUCH)) {
      XTNDPicture info = {};
      ReadPictureInfo(path, &info);
      if (info.width > uint32_t(kMaxPictureSide) || info.height > uint32_t(kMaxPictureSide))
        throw TXOwl(kMsgTooLarge);
    }
  }
  PictureFile file;
  {
    Progress shown("読み込み中...", 0, 100, 0);
    ReadDocumentFile(path, file, 0, &ReportFileProgress);
  }
  if (!file.record.pixels) throw TXOwl(kMsgReadFailed);  // no format host
  if (file.record.width > uint32_t(kMaxPictureSide) || file.record.height > uint32_t(kMaxPictureSide))
    throw TXOwl(kMsgTooLarge);
  if (!TakePicture(file.record, file.palette, file.colourCount, file.grey, file.xDpi, file.yDpi))
    throw TXOwl(kMsgNoMemory);
  if (file.hasBackground) picture_.background = file.background;
  // A full-colour picture's palette (the colour palette's cells) is the remembered one.
  if (picture_.bits == 24) LoadSettingsPalette(picture_, 1);
  if (file.native) TakeNativeContent(*this, *file.native);
  DropEmptyMask(*this);
  picture_.converterOption = file.options;
  if (!writable) picture_.flags |= kPictReadOnly;
  // The title may fill its array without a final zero, so its length is bounded by the array.
  heading_.assign(file.title, strnlen(file.title, sizeof file.title));
  // A backup's path is not taken over, so the document does not become tied to the backup file.
  if (!IsBackupFileName(path)) {
    SetPath(path);
    SetFormatName(file.formatName);
  }
}
