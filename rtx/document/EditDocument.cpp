/*
 * Keeps the documents in which pictures are edited, from an image in memory to a file, the
 * clipboard or an OLE client. LoadPictureFromImage turns an image record into a document's
 * picture; SaveDocumentAs writes it to a temporary file and moves that over the target, with
 * BeforeSave and AfterSave called as a pair around the write. The open documents share a list and
 * the highest untitled number, which the constructor, SetPath, TakeNameOfBackup and the destructor
 * keep in step. Change marks are spread over the picture's flags, its layers, its masks and one
 * backup flag, so IsModified and ClearModified have to cover the same places. A mask window holds
 * a separate picture, whose edits reach the owner only through WriteBack.
 */
#include "rtx/document/EditDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/RDocAppl.h"
#include "framework/RDocText.h"
#include "framework/RDocWind.h"
#include "platform/Scoped.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/classlib/TXOwl.h"
#include "rtx/controls/ProgressIndicator.h"
#include "rtx/controls/RtxPrinter.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RecentLists.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/BaseTexts.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/LayerList.h"
#include "rtx/document/LayerWindows.h"
#include "rtx/document/QrpDocument.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/ClipBlock.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/files/FormatHost.h"
#include "rtx/files/SaveImageDialog.h"
#include "rtx/core/ToolWindowState.h"
#include "rtx/core/base/RtxIds.h"
#include "rtxcom3/rtxcom3.h"
#include "xtdhost/ConverterList.h"
#include "platform/Sjis.h"

namespace {

// The highest untitled number given out and not yet withdrawn. It drops by one only when the
// document holding that number gives it up: with 1, 2 and 3 open, closing 2 leaves it at 3, and
// the next new document fills the gap as 2.
int32_t gLastUntitled = 0;
// Plain pointers that own nothing: the constructor adds a document and the destructor takes it
// out, so every entry is a living document.
std::vector<VDefEditData*> gEditDocuments;

constexpr uint32_t kModifiedFlags = kPictChangedSinceBackup | kPictMaskChanged | kPictPixelsChanged;

std::string EditText(unsigned id) { return TXOwl::ResourceIdToString(nullptr, id); }

// Only the first "%s" is replaced, by searching rather than by printf, so a percent sign inside a
// title is kept as it is. A text without the mark comes back unchanged, and a null title counts as
// empty.
std::string EditWithTitle(unsigned id, const char* title) {
  std::string text = EditText(id);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, title ? title : "");
  return text;
}

// Registering a name that is already registered returns the same number, so the formats can be
// looked up anew at each comparison.
ole1::ClipFormat NativeFormat() { return (ole1::ClipFormat)RegisterClipboardFormatA("Native"); }
ole1::ClipFormat OwnerLinkFormat() { return (ole1::ClipFormat)RegisterClipboardFormatA("OwnerLink"); }
ole1::ClipFormat ObjectLinkFormat() { return (ole1::ClipFormat)RegisterClipboardFormatA("ObjectLink"); }

// A global block holding the texts one after another, each with its terminator, and one
// more terminator.
HGLOBAL StringBlock(const std::vector<std::string>& texts) {
  // The one extra byte is the closing terminator, and GMEM_ZEROINIT fills it in. "AB" and "C" take
  // 1 + 3 + 2 = 6 bytes: A, B, 0, C, 0, 0.
  size_t size = 1;
  for (const auto& t : texts) size += t.size() + 1;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, size);
  if (!block) return nullptr;
  ScopedGlobalLock lock(block);
  char* out = lock.As<char>();
  for (const auto& t : texts) {
    std::memcpy(out, t.c_str(), t.size() + 1);
    out += t.size() + 1;
  }
  return block;
}

// Finds the palette entry with the least sum of squared differences from a colour given as
// 0xRRGGBB. The comparison is strict, so of equal entries the lowest index wins. A colour count of
// zero searches all 256 entries.
uint8_t NearestIndex(const vdatadef& p, uint32_t colour) {
  const int r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  uint32_t best = 0, bestDistance = 0xFFFFFFFF;
  const uint32_t count = p.colourCount ? std::min<uint32_t>(p.colourCount, 256) : 256;
  for (uint32_t i = 0; i < count; ++i) {
    const int dr = p.palette[i].red - r, dg = p.palette[i].green - g, db = p.palette[i].blue - b;
    const uint32_t d = (uint32_t)(dr * dr + dg * dg + db * db);
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return (uint8_t)best;
}

// A 4-bit image widened to 8 bits a pixel (the caller frees the plane).
std::vector<unsigned char> WidenNibbles(const Colorpctldef& image, uint32_t rowBytes) {
  std::vector<unsigned char> plane((size_t)rowBytes * image.height);
  for (uint32_t y = 0; y < image.height; ++y) {
    const unsigned char* in = image.pixels + (size_t)y * (uint32_t)image.rowBytes;
    unsigned char* out = plane.data() + (size_t)y * rowBytes;
    // The high half of a byte is the left pixel. Bytes 0x12 0x34 become the pixels 1, 2, 3, 4; any
    // padding at the end of the row stays zero.
    for (uint32_t x = 0; x < image.width; ++x) out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
  }
  return plane;
}

// The text is put together in a buffer of its own and cut to MAX_PATH, so the caller's buffer has
// to be that large.
void FormatUntitled(char* out, const char* base, int32_t n) {
  char text[MAX_PATH];
  std::snprintf(text, sizeof text, "%s%d", base, n);
  lstrcpynA(out, text, MAX_PATH);
}

// Both hooks may stay null: without the first RunSaveDialog uses DefaultSaveDialog, and without
// the second SaveDocumentAs records no recent file.
SaveDialogRunner gSaveDialog = nullptr;
RecentFileAdder gRecentFileAdder = nullptr;

// A converter's progress goes to the program's one indicator.
void XTND_CALL SaveAsProgress(int32_t position, int32_t total) { ProgressCallback(position, total); }

int DefaultSaveDialog(char* path, char* title) {
  // Static, so that the folder state lasts from one dialog to the next.
  static ImageFolderState folders;
  RDocAppl* app = GetDocAppl();
  return ShowSaveImageDialog(app ? app->GetMainWindow() : nullptr, path, title, folders);
}

}  // namespace

// ---- free functions -------------------------------------------------------------------

int32_t LastUntitledNumber() { return gLastUntitled; }

// A document that has a path or a recovered name holds number 0, so zero and negative numbers find
// nothing.
VDefEditData* FindEditDocumentByNumber(int32_t number) {
  for (VDefEditData* d : gEditDocuments)
    if (number > 0 && d->UntitledNumber() == number) return d;
  return nullptr;
}

VDefEditData* EditDocumentOfPicture(const vdatadef* picture) {
  for (VDefEditData* d : gEditDocuments)
    if (picture && d->Picture() == picture) return d;
  return nullptr;
}

// Brings the document's window forward before asking, so that the user sees which picture is
// meant. The answer is always IDYES, IDNO or IDCANCEL, and an exception on the way counts as
// IDCANCEL, so callers that stop on a cancel lose nothing.
int AskAboutDocument(VDefData* document, unsigned stringId) {
  try {
    if (RDocWind* window = document->FirstWindow()) document->ActivateWindow(window);
    char title[MAX_PATH] = "";
    document->GetTitle(title);
    const std::string text = EditWithTitle(stringId, title);
    RDocAppl* app = GetDocAppl();
    TWindow* main = app ? app->GetMainWindow() : nullptr;
    SetToolWindowsModalState(false);
    const int answer = ShowClasslibMessage(main ? main->GetHandle() : nullptr, text.c_str(), kProgramTitle,
                                           MB_YESNOCANCEL | MB_ICONQUESTION);
    SetToolWindowsModalState(true);
    // A box that could not be shown must not count as "do not save".
    if (answer == IDYES) return IDYES;
    if (answer == IDNO) return IDNO;
    return IDCANCEL;
  } catch (...) {
    return IDCANCEL;
  }
}

bool IsPathOpen(const char* path) {
  RDocAppl* app = GetDocAppl();
  if (!app || !path) return false;
  for (int i = 0; i < app->CountDocuments(); ++i)
    if (RDocData* d = app->DocumentAt(i))
      if (d->GetPath() == path) return true;
  return false;
}

// Counts up from 2 until a name is free: for "photo.bmp" it tries "photo(2).bmp", then
// "photo(3).bmp". The result is empty only if the counter wraps round to zero.
std::string NextFreeCopyName(const char* path) {
  const std::string folder = sjis::FolderOf(path);
  std::string name = sjis::FileNameOf(path);
  std::string extension;
  if (const char* dot = sjis::ExtensionDot(name.c_str())) {
    extension = dot;
    name.resize(name.size() - extension.size());
  }
  for (unsigned n = 2; n != 0; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "(%u)", n);
    const size_t room = 255 > std::strlen(suffix) ? 255 - std::strlen(suffix) : 0;
    // Cut at whole characters: a lead byte never stays without its trail byte.
    const size_t keep = sjis::WholeCharsLength(name.data(), name.size(), room);
    const std::string candidate = folder + name.substr(0, keep) + suffix + extension;
    // Both tests are needed: DeriveCopyName gives a document a path before any file exists, so a
    // name can be taken by an open document while the disk knows nothing of it.
    if (!IsPathOpen(candidate.c_str()) && GetFileAttributesA(candidate.c_str()) == INVALID_FILE_ATTRIBUTES)
      return candidate;
  }
  return std::string();
}

// Gives the target the next free name beside the source. A source without a path leaves the target
// as it was.
void DeriveCopyName(VDefData* target, VDefData* source) {
  if (!target || !source || source->GetPath().empty()) return;
  const std::string name = NextFreeCopyName(source->GetPath().c_str());
  if (!name.empty()) target->SetPath(name.c_str());
  target->SetFormatName(source->GetFormatName().c_str());
  // The copy starts out unchanged. For an edit document ClearModified also resets the layer, mask
  // and backup marks, which the picture's flags do not cover.
  target->Picture()->flags &= ~kModifiedFlags;
  if (auto* edit = dynamic_cast<VDefEditData*>(target)) edit->ClearModified();
  // The option goes with the format name because it belongs to the converter; SaveDocumentAs
  // resets it when the converter changes.
  target->Picture()->converterOption = source->Picture()->converterOption;
}

void SetSaveDialogRunner(SaveDialogRunner runner) { gSaveDialog = runner; }
void SetRecentFileAdder(RecentFileAdder adder) { gRecentFileAdder = adder; }

int RunSaveDialog(char* path, char* title) {
  return gSaveDialog ? gSaveDialog(path, title) : DefaultSaveDialog(path, title);
}

// Returns false after a cancel, or after an error whose message has been shown; other exceptions
// are passed on once the files are put back. The document's path, format and change marks are
// touched only after the new file is in place, so a failed save leaves them as they were.
bool SaveDocumentAs(VDefData* document, const char* path, const char* formatName, bool readOnly) {
  (void)formatName;  // the writer follows the path's extension
  vdatadef* p = document->Picture();
  // An option chosen for one converter means nothing to another, so it is kept only while the old
  // and new paths use the same one.
  if (document->GetPath().empty() || !SameConverter(document->GetPath().c_str(), path)) p->converterOption = 0;
  // The picture is written beside the target under a temporary name of the same
  // extension and replaces the file only once complete, so a failing write leaves the old
  // file whole whether or not old versions are kept.
  const std::string folder = sjis::FolderOf(path);
  char temporary[MAX_PATH] = "";
  std::string written;
  if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), kTempFilePrefix, 0, temporary)) {
    // GetTempFileName creates the file to reserve its name. Only the name is wanted, since the
    // extension is about to change, so the empty file goes.
    DeleteFileA(temporary);
    written = temporary;
    // The temporary extension is swapped for the target's: with the target "pic.bmp" a reserved
    // "x1A2.TMP" becomes "x1A2.bmp". This matters because the extension picks the writer.
    if (const char* dot = sjis::ExtensionDot(written.c_str())) written.resize(written.size() - std::strlen(dot));
    const char* dot = sjis::ExtensionDot(path);
    written += dot ? dot : ".";
  }
  OldVersionRecord old;
  try {
    // No temporary name could be made. Throwing here sends this case through the same handling and
    // message as a failed write.
    if (written.empty()) throw TXOwl(kMsgWriteFailed);
    {
      // The block ends the progress display before the old file is set aside, and before any
      // handler shows a message.
      Progress shown("書き込み中...", 0, 100, 0);
      document->BeforeSave();
      try {
        WriteDocumentFile(written.c_str(), document->Heading().c_str(), *p, &p->converterOption, 0, &SaveAsProgress);
      } catch (...) {
        // AfterSave has to run on this path too, because BeforeSave has changed how the layers are
        // shown.
        document->AfterSave();
        throw;
      }
      document->AfterSave();
    }
    // A read-only target would refuse to be replaced. The result is not looked at, since the
    // target may not exist yet.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    // The old file is set aside only now that the new picture is completely written; until here a
    // failure needs nothing more than deleting the temporary file.
    KeepOldVersion(old, path);
    if (!MoveReplace(written.c_str(), path)) throw TXOwl(kMsgWriteFailed);
  } catch (const DocumentCancel&) {
    // A cancel ends without a message; otherwise the cleaning up is the same in all three
    // handlers.
    if (!written.empty()) DeleteFileA(written.c_str());
    RestoreOldVersion(old);
    return false;
  } catch (const xmsg& x) {
    if (!written.empty()) DeleteFileA(written.c_str());
    RestoreOldVersion(old);
    ShowMessageText(x.why().c_str());
    return false;
  } catch (...) {
    if (!written.empty()) DeleteFileA(written.c_str());
    RestoreOldVersion(old);
    throw;
  }
  document->ClearModifiedAfterWriting(path);
  // The attribute on disk and the picture's flag are set together, so that they agree after each
  // save.
  if (readOnly) {
    SetFileAttributesA(path, FILE_ATTRIBUTE_READONLY);
    p->flags |= kPictReadOnly;
  } else {
    p->flags &= ~kPictReadOnly;
  }
  document->SetPath(path);
  if (ConverterList* list = GetConverterList()) {
    // The format name is taken from the converter that matches the path, so it describes the file
    // just written and not the one first opened. With no match the old name stays.
    const int i = list->IndexOfFile(path);
    if (i >= 0) document->SetFormatName(list->At(i)->FormatName());
  }
  auto* edit = dynamic_cast<VDefEditData*>(document);
  // A picture edited for an album is left out of the recent files.
  if ((!edit || !edit->IsAlbumEdit()) && gRecentFileAdder) gRecentFileAdder(path);
  // Clients linked to the file are told its new name before they are told that it was saved.
  if (document->IsServed() && document->IsLinked()) {
    document->OleRename();
    document->OleSaved();
  }
  return true;
}

// The extension, dot included, of the last file saved through the dialog; empty until the first
// such save succeeds.
std::string LastSaveExtension;

std::string ProposedSaveName(VDefData* document) {
  auto* edit = dynamic_cast<VDefEditData*>(document);
  if (edit && edit->IsAlbumEdit()) return "RTXIMAGE.QRP";
  const std::string path = document->GetPath();
  VDefLayerList* layers = document->Layers();
  // The last extension is proposed only for a picture with no mask and at most one layer. After a
  // save as ".bmp", an untitled "画像3" is offered as "画像3.bmp", but as "画像3.qrp" once it has a mask
  // or a second layer.
  const bool plain = !LastSaveExtension.empty() && !document->Picture()->mask && (!layers || layers->Count() == 1);
  // A path that already has an extension is proposed as it is; only one without gets the last
  // extension added.
  if (!path.empty()) return plain && !sjis::ExtensionDot(path.c_str()) ? path + LastSaveExtension : path;
  char title[MAX_PATH] = "";
  document->GetTitle(title);
  return std::string(title) + (plain ? LastSaveExtension : std::string(".qrp"));
}

bool SaveDocumentWithDialog(VDefData* document) {
  char path[MAX_PATH] = "";
  lstrcpynA(path, ProposedSaveName(document).c_str(), MAX_PATH);
  // The dialog's heading box takes 60 bytes, cut on whole characters.
  char title[64] = "";
  const std::string& heading = document->Heading();
  // The buffer starts out as zeros and at most 60 of its 64 bytes are filled, so the terminator is
  // already there. If byte 60 is a lead byte, only 59 are copied.
  std::memcpy(title, heading.data(), sjis::WholeCharsLength(heading.data(), heading.size(), 60));
  // Any result other than 1 counts as a cancel and changes nothing.
  if (RunSaveDialog(path, title) != 1) return false;
  if (!MayWriteFile(document, path)) return false;
  // The heading typed goes into the file; a failed write keeps the one the picture had.
  const std::string kept = document->Heading();
  document->SetHeading(title);
  if (!SaveDocumentAs(document, path, document->GetFormatName().c_str(), false)) {
    document->SetHeading(kept.c_str());
    return false;
  }
  // Remembered only after a successful write, so a cancelled or failed save does not alter the
  // next proposal.
  if (const char* dot = sjis::ExtensionDot(path)) LastSaveExtension = dot;
  return true;
}

void LoadPictureFromImage(VDefData* document, const Colorpctldef& image, int32_t xDpi, int32_t yDpi,
                          uint32_t colourParameter, const PalletDef* palette) {
  int bits = image.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) throw TXOwl(kMsgReadFailed);
  // Sizes and planes are checked before the document's picture is touched, so a refused image
  // leaves the old picture in place.
  if (image.width == 0 || image.height == 0 || !image.pixels) throw TXOwl(kMsgReadFailed);
  if (image.width > (uint32_t)kMaxPictureSide || image.height > (uint32_t)kMaxPictureSide) throw TXOwl(kMsgTooLarge);
  // The parameter holds two things: the top bit says grey, the lower 31 bits give the number of
  // colours. 0x80000010 is a grey image of 16 levels. A count of zero means the full range of the
  // depth, 16 or 256.
  const bool grey = (colourParameter & 0x80000000u) != 0;
  uint32_t count = colourParameter & 0x7FFFFFFFu;
  if (count == 0 && (bits == 4 || bits == 8)) count = 1u << bits;
  if (xDpi == 0) xDpi = NewImageResolutionX.Get();
  if (yDpi == 0) yDpi = NewImageResolutionY.Get();

  // A 4-bit image has no picture of its own depth: it becomes an 8-bit picture of 16
  // colours rather than being copied into rows of another size.
  Colorpctldef source = image;
  std::vector<unsigned char> widened;
  if (bits == 4) {
    // Rows are rounded up to a multiple of four bytes: a width of 5 gives rows of 8.
    const uint32_t rowBytes = (image.width + 3) & ~3u;
    widened = WidenNibbles(image, rowBytes);
    source.bits = 8;
    source.rowBytes = (int32_t)rowBytes;
    // The record only points at the widened plane, so the vector has to outlive the TakePicture
    // call below.
    source.pixels = widened.data();
    bits = 8;
  }
  if (!document->TakePicture(source, palette, count, grey && bits == 8, xDpi, yDpi)) throw TXOwl(kMsgNoMemory);
  vdatadef* p = document->Picture();
  // The old picture's mask went with its planes, and the stored masks with it.
  RemoveMaskPlane(p);
  EndDirectMaskEditing(p);
  p->flags &= ~kPictMaskChanged;
  // The list of stored masks is emptied before a new plane is made, so that masks of the old
  // picture cannot be applied to this one.
  if (auto* edit = dynamic_cast<VDefEditData*>(document)) edit->Masks()->DeleteAll();
  // A 1-bit picture has 2 colours, an 8-bit one the given count up to 256, and a 24-bit one is
  // entered with 256.
  p->colourCount = bits == 1 ? 2 : (bits == 8 ? (count ? std::min<uint32_t>(count, 256) : 256) : 256);

  // The image's mask uses the opposite sense to the picture's plane, so each branch below inverts
  // it while fitting it to the depth of the new plane.
  if ((image.flags & CPF_MASK) && image.mask && image.maskRowBytes > 0) {
    if (!AllocPictMaskPlane(p)) throw TXOwl(kMsgNoMemory);
    const bool from8 = (image.flags & CPF_MASK8) != 0;
    const bool to8 = (p->flags & kPictMask8) != 0;
    const uint8_t threshold = MaskThreshold.Get();
    for (uint32_t y = 0; y < image.height; ++y) {
      const unsigned char* in = image.mask + (size_t)y * (uint32_t)image.maskRowBytes;
      unsigned char* out = p->mask + (size_t)y * p->maskRowBytes;
      if (from8 == to8) {
        // The shorter of the two rows is copied, so neither plane is overrun when their padding
        // differs.
        const uint32_t n = std::min<uint32_t>((uint32_t)image.maskRowBytes, p->maskRowBytes);
        for (uint32_t i = 0; i < n; ++i) out[i] = (uint8_t)~in[i];
      } else if (to8) {
        // A set bit becomes 0x00 and a clear one 0xFF. Pixel 10 is read from byte 1 with the bit
        // 0x80 >> 2 = 0x20.
        for (uint32_t x = 0; x < image.width; ++x) out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 0x00 : 0xFF;
      } else {
        // The inverted value decides: with a threshold of 0x80, an input of 0x30 turns into 0xCF
        // and sets its bit, while 0x90 turns into 0x6F and does not. Bits are only set, never
        // cleared, so the plane has to start out as zeros.
        for (uint32_t x = 0; x < image.width; ++x)
          if ((uint8_t)~in[x] >= threshold) out[x >> 3] |= (uint8_t)(0x80 >> (x & 7));
      }
    }
  }
  // The setting is a colour, but pictures of 1 and 8 bits store a pixel value. It is converted
  // here, after TakePicture, because NearestIndex searches the new picture's palette.
  const uint32_t background = NewImageBackground.Get();
  if (bits == 24) p->background = background;
  else if (bits == 1) p->background = background ? 1 : 0;
  else p->background = NearestIndex(*p, background);
  // Comes last, so that the new layer list counts as unchanged and the mask list sees the plane
  // just filled in.
  if (auto* edit = dynamic_cast<VDefEditData*>(document)) edit->Activate();
}

void AdaptAlbumFileMenu(HMENU menu, HINSTANCE strings) {
  HMENU file = FindFileMenu(menu);
  if (!file) return;
  // Both entries have to be present. Once adapted, the second carries another command number, so a
  // repeated call stops here and leaves the menu alone.
  if (FindMenuItemPosition(file, 24339) < 0 || FindMenuItemPosition(file, 24333) < 0) return;
  char close[128] = "", update[128] = "";
  LoadStringA(strings, kStrAlbumCloseBack, close, sizeof close);
  LoadStringA(strings, kStrAlbumUpdate, update, sizeof update);
  ModifyMenuA(file, 24339, MF_BYCOMMAND | MF_STRING, 24339, close);
  ModifyMenuA(file, 24333, MF_BYCOMMAND | MF_STRING, CM_RTX_ALBUM_UPDATE, update);
}

// ---- VDefEditData -------------------------------------------------------------------

VDefEditData::VDefEditData(RDocAppl* application, bool albumEdit, const char* albumTitle)
    : VDefData(application), albumEdit_(albumEdit) {
  // The title counts only for an album picture; for others it is ignored.
  if (albumEdit && albumTitle) albumTitle_ = albumTitle;
  backup_ = std::make_unique<AutoBackupFile>(this, TheAutoBackupListOrNull());
  masks_ = std::make_unique<VDefMaskList>(this);
  // Every write of the program's own file (saving, backups) keeps layers and masks.
  SetNativeDocumentDescriber(&DescribeNativeDocument);
  // Takes the lowest free number: with 1 and 3 open the search stops at 2. With no gap it ends one
  // past the highest, which is then raised. The document joins the list only afterwards, so the
  // search does not meet the object under construction.
  int32_t n = 1;
  for (; n <= gLastUntitled; ++n)
    if (!FindEditDocumentByNumber(n)) break;
  if (n > gLastUntitled) gLastUntitled = n;
  untitledNumber_ = n;
  gEditDocuments.push_back(this);
}

VDefEditData::~VDefEditData() {
  // Only the holder of the highest number lowers it. A gap further down needs no record, since the
  // constructor searches for it.
  if (untitledNumber_ > 0 && untitledNumber_ == gLastUntitled) --gLastUntitled;
  untitledNumber_ = 0;
  gEditDocuments.erase(std::remove(gEditDocuments.begin(), gEditDocuments.end(), this), gEditDocuments.end());
  // The layer and transparency windows go without writing back.
  for (VDefLayerWindowData* window : LayerWindowsOf(this)) {
    window->Detach();
    delete window;
  }
  if (maskWindow_) {
    // The member is cleared before the delete, so nothing that runs during it can reach the dying
    // window through maskWindow_.
    VDefMaskData* window = maskWindow_;
    window->Detach();
    maskWindow_ = nullptr;
    delete window;
  }
  // Both objects were given a pointer to this document, so they go while its base class and
  // picture still exist.
  masks_.reset();
  backup_.reset();
}

bool VDefEditData::IsModified() {
  // Stands in for the marks that ClearChangedSinceBackup removed: without it a document would look
  // saved as soon as its backup was written.
  if (backupHoldsChanges_) return true;
  if (Picture()->flags & (kPictMaskChanged | kPictPixelsChanged)) return true;
  if (VDefLayerList* layers = LayerListOf(Picture()); layers && layers->IsChanged()) return true;
  return masks_ && masks_->IsChanged();
}

// Resets each place that IsModified looks at; a new source of changes has to be added to both.
void VDefEditData::ClearModified() {
  VDefData::ClearModified();
  backupHoldsChanges_ = false;
  if (VDefLayerList* layers = LayerListOf(Picture())) layers->SetChanged(0);
  if (masks_) masks_->SetChanged(false);
}

// Puts the layers into the state to be written. It changes what is on display, so AfterSave has to
// follow, whether or not the write succeeds.
void VDefEditData::BeforeSave() {
  VDefLayerList* layers = LayerListOf(Picture());
  if (!layers) return;
  // Trimming hands the layers new planes, which the undo steps of this picture would not
  // know: they go first.
  if (UndoChainBelongsTo(Picture())) ClearUndoChain();
  layers->TrimLayersToOpaque();
  // A layer lifted for an edit is written as the user had it; a file has no checkerboard:
  // a hidden background layer is written in the background colour.
  layers->ShowLiftedLayers(true);
  layers->Composite(nullptr, true);
}

void VDefEditData::AfterSave() {
  VDefLayerList* layers = LayerListOf(Picture());
  if (!layers) return;
  const bool lifted = layers->ShowLiftedLayers(false);
  // A new composite is needed only where the one made for the file differs from the screen: when a
  // layer was lifted, or when there is a background layer that is hidden.
  if (!lifted && (layers->IsBackgroundVisible() || !layers->Background())) return;
  layers->CompositeAndRefresh(nullptr);
}

// A real path ends the untitled state: the recovered name and the number are both given up. An
// empty path does not bring a number back.
void VDefEditData::SetPath(const char* path) {
  if (path && *path) recoveredName_.clear();
  VDefData::SetPath(path);
  if (path && *path && untitledNumber_ > 0) {
    if (untitledNumber_ == gLastUntitled) --gLastUntitled;
    untitledNumber_ = 0;
  }
}

// Without a path, a name recovered from a backup comes before the untitled number. A clipboard
// picture then gets its mark, as in "画像2 (ｸﾘｯﾌﾟ)", and for an album picture its own title replaces
// the whole text. The buffer has to hold MAX_PATH bytes.
void VDefEditData::GetTitle(char* out) {
  VDefData::GetTitle(out);
  if (GetPath().empty() && !IsServed() && !recoveredName_.empty()) {
    lstrcpynA(out, recoveredName_.c_str(), MAX_PATH);
  } else if (GetPath().empty() && !IsServed() && untitledNumber_ > 0) {
    const std::string base = out;
    FormatUntitled(out, base.c_str(), untitledNumber_);
  }
  if (Picture()->flags & kPictClipDocument) {
    std::string text = std::string(out) + " (ｸﾘｯﾌﾟ)";
    lstrcpynA(out, text.c_str(), MAX_PATH);
  } else if (albumEdit_ && !albumTitle_.empty()) {
    lstrcpynA(out, albumTitle_.c_str(), MAX_PATH);
  }
}

void VDefEditData::UpdateFileMenu() {
  if (!albumEdit_) {
    VDefData::UpdateFileMenu();
    return;
  }
  RDocAppl* app = GetDocAppl();
  TWindow* main = app ? app->GetMainWindow() : nullptr;
  if (main && main->GetHandle()) AdaptAlbumFileMenu(GetMenu(main->GetHandle()), GetModuleHandleA(nullptr));
}

void VDefEditData::SetMaskWindow(VDefMaskData* window) {
  maskWindow_ = window;
  // The flag is shared by mask and layer windows, so closing the mask window clears it only when
  // no layer window is left.
  if (window || HasLayerWindows(this)) Picture()->flags |= kPictLinked;
  else Picture()->flags &= ~kPictLinked;
}

// Edits in layer and mask windows do not show in this document's own marks until they are written
// back, so those windows are asked separately.
bool VDefEditData::IsPristine() {
  for (VDefLayerWindowData* window : LayerWindowsOf(this))
    if (window->IsModified()) return false;
  return GetPath().empty() && !IsModified() && (!maskWindow_ || !maskWindow_->IsModified());
}

void ApplyDrawingSettings(vdatadef& p) {
  const bool fullColourOrGrey = p.bits == 24 || (p.flags & kPictGrey);
  if (p.bits == 24) std::memcpy(p.gradations, ProgramSettings + kGradationSettingsOffset, sizeof p.gradations);
  uint8_t option = DrawOptionByte.Get();
  uint16_t pen = PenOptionWord.Get();
  // Soft and faded strokes need pixels of their own colours.
  if (!fullColourOrGrey) {
    // Clears the two top bits: 0xC5 becomes 0x05.
    option &= (uint8_t)~0xC0;
    // If any of the bits 0x1840 is set, the pen keeps only bit 2 and gains 0x100, so 0x1842
    // becomes 0x0102. Other pens pass unchanged.
    if (pen & 0x1840) pen = (uint16_t)((pen & 2) | 0x100);
  }
  p.drawColours[25] = option;
  p.drawColours[26] = DrawModeByte.Get();
  std::memcpy(p.drawColours + 30, &pen, sizeof pen);
  // A picture whose file brought no page settings prints with the printer's defaults.
  static const uint8_t kNone[sizeof p.printInfo] = {};
  if (std::memcmp(p.printInfo, kNone, sizeof kNone) == 0) {
    const PageSettings& defaults = ProgramPrinter().DefaultPageSettings();
    std::memcpy(p.printInfo, &defaults, sizeof p.printInfo);
  }
}

void VDefEditData::Activate() {
  ApplyDrawingSettings(*Picture());
  // The layer list starts with its background layer; a picture just made or read is not
  // changed.
  if (VDefLayerList* layers = Layers()) layers->SetChanged(0);
  if (masks_) masks_->EnsureMaskForPlane();
}

// Writes without a dialog and so returns false for a document that has no path.
bool VDefEditData::SaveUnderCurrentName() {
  if (GetPath().empty()) return false;
  const std::string path = GetPath();
  if (!MayWriteFile(this, path.c_str())) return false;
  return SaveDocumentAs(this, path.c_str(), GetFormatName().c_str(), false);
}

// Does nothing for an unchanged document. An album picture is written to its file; any other hands
// its state to the OLE client, which counts as saved from then on.
void VDefEditData::SaveAndNotify() {
  if (!IsModified()) return;
  if (albumEdit_) {
    // Only a file that was written clears the modified state.
    if (SaveDocumentAs(this, GetPath().c_str(), GetFormatName().c_str(), false)) ClearModified();
    return;
  }
  OleSaved();
  ClearModified();
}

bool VDefEditData::CanClose(bool closing) {
  // The layer and mask windows come first, because writing their edits back marks this document as
  // changed, and the questions below have to see that.
  if (!AskLayerWindowsToClose(this, 0, false)) return false;
  // The mask window asks its question only when it is told that it is closing.
  if (maskWindow_ && !maskWindow_->CanClose(true)) return false;
  if (Picture()->flags & kPictClipDocument) {
    // For a clipboard picture "yes" means putting it back on the clipboard, not saving a file, and
    // the question comes even without changes.
    const int answer = AskAboutDocument(this, kMsgAskClipboard);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES && !CopyToClipboard()) {
      ShowMessageId(kMsgNoMemory);
      return false;
    }
  } else if (albumEdit_) {
    // The album program waits for its file: a save that fails keeps the document open,
    // modified, with its backup.
    if (IsModified() && !SaveDocumentAs(this, GetPath().c_str(), GetFormatName().c_str(), false)) return false;
  } else if (!IsServed() && IsModified()) {
    const int answer = AskAboutDocument(this, kMsgAskSave);
    if (answer == IDCANCEL) return false;
    if (answer == IDYES && !SaveDocumentWithDialog(this)) return false;
  }
  (void)closing;
  // Reached only when nothing refused the close, so a cancelled close keeps the backup. Answering
  // "no" to saving gives it up as well.
  if (backup_) backup_->DeleteFile();
  return true;
}

bool VDefEditData::CopyToClipboard() {
  vdatadef& p = *Picture();
  if (!p.pixels) return false;
  // The layers are put together first, so that DisplayBits gives the picture as it now stands.
  if (VDefLayerList* list = Layers()) list->Composite(nullptr, false);
  Colorpctldef image = Record();
  image.flags = p.flags & (kPictHasMask | kPictMask8 | kPictGrey);
  image.pixels = DisplayBits();
  image.mask = nullptr;
  image.maskRowBytes = 0;
  // The clipboard carries the mask in the image convention, the opposite of the plane.
  std::vector<unsigned char> mask;
  if ((p.flags & kPictHasMask) && p.mask && p.maskBytes) {
    try {
      // The mask is inverted in a copy, leaving the picture's own plane as it is. The copy has to
      // last until the image has been put on the clipboard.
      mask.assign(p.mask, p.mask + p.maskBytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (auto& m : mask) m = (unsigned char)~m;
    image.mask = mask.data();
    image.maskRowBytes = (int32_t)p.maskRowBytes;
  } else {
    // Without a plane the flags must not announce a mask.
    image.flags &= ~(kPictHasMask | kPictMask8);
  }
  // Named by the title without the clip document's mark.
  char title[MAX_PATH] = "";
  GetTitle(title);
  std::string name = title;
  const std::string mark = " (ｸﾘｯﾌﾟ)";
  if (name.size() >= mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
    name.resize(name.size() - mark.size());
  // Resolution, palette and background are the current picture's while it is put there.
  vdatadef* kept = gCurrentPicture;
  SetCurrentPicture(&p);
  const int done = PutPictureOnClipboard(image, name.c_str());
  SetCurrentPicture(kept);
  return done != 0;
}

// A document without a path has no file to write and reports success. Exceptions are turned into a
// status, so none reaches the OLE caller.
ole1::Status VDefEditData::OleSave() {
  try {
    if (!GetPath().empty() && !SaveUnderCurrentName()) return kOleNotSaved;
  } catch (...) {
    return kOleNotSaved;
  }
  return kOleOk;
}

ole1::Status VDefEditData::Show(bool takeFocus) {
  if (!Picture()->pixels) return kOleNoPictureShow;
  return VDefData::Show(takeFocus);
}

ole1::Status VDefEditData::DoVerb(UINT verb, bool show, bool takeFocus) {
  if (!Picture()->pixels) return kOleNoPictureVerb;
  return VDefData::DoVerb(verb, show, takeFocus);
}

// The client walks the list by passing in the last format it got: 0 starts with the native format,
// and 0 comes back after ObjectLink. An unknown format also ends the walk.
ole1::ClipFormat VDefEditData::OleEnumFormats(ole1::ClipFormat previous) {
  const ole1::ClipFormat order[] = {NativeFormat(), OwnerLinkFormat(), CF_DIB, CF_METAFILEPICT, ObjectLinkFormat(), 0};
  if (previous == 0) return order[0];
  for (size_t i = 0; i + 1 < sizeof order / sizeof order[0]; ++i)
    if (order[i] == previous) return order[i + 1];
  return 0;
}

ole1::Status VDefEditData::OleGetData(ole1::ClipFormat format, HANDLE* out) {
  *out = nullptr;
  const vdatadef& p = *Picture();
  RDocAppl* app = GetDocAppl();
  const char* className = app && app->GetOleClassName() ? app->GetOleClassName() : "";
  if (format == NativeFormat()) {
    if (!p.pixels) return kOleNoMemory;
    if (VDefLayerList* list = Layers()) list->Composite(nullptr, false);
    Colorpctldef image = Record();
    image.flags = p.flags & (kPictHasMask | kPictMask8 | kPictGrey);
    // The plane goes in as it is and is inverted afterwards inside the block, so no separate copy
    // is needed as in CopyToClipboard.
    image.mask = p.mask;
    image.maskRowBytes = (int32_t)p.maskRowBytes;
    image.pixels = DisplayBits();
    HGLOBAL block = MakeClipBlock(image, p.xDpi, p.yDpi, (int32_t)p.colourCount, p.palette, p.background, nullptr);
    if (!block) return kOleNoMemory;
    // The block carries the mask in the clipboard's convention, the opposite of the plane.
    if (const ScopedGlobalLock lock(block); auto* head = lock.As<PrivateClipBlock>())
      if (auto* mask = const_cast<unsigned char*>(ClipBlockMask(head)))
        for (int32_t i = 0; i < head->maskBytes; ++i) mask[i] = (uint8_t)~mask[i];
    *out = block;
    return kOleOk;
  }
  if (format == OwnerLinkFormat() || format == ObjectLinkFormat()) {
    std::vector<std::string> texts{className};
    // Both link formats begin with the class name; ObjectLink adds the document's path.
    if (format == ObjectLinkFormat()) texts.push_back(GetPath());
    HGLOBAL block = StringBlock(texts);
    if (!block) return kOleNoMemory;
    *out = block;
    return kOleOk;
  }
  if (format == CF_DIB || format == CF_METAFILEPICT) {
    // Only these depths are turned into a DIB or a metafile; others are refused before any work is
    // done.
    if (!p.pixels || (p.bits != 1 && p.bits != 8 && p.bits != 24)) return kOleNoMemory;
    if (VDefLayerList* list = Layers()) list->Composite(nullptr, false);
    Colorpctldef image = Record();
    image.pixels = DisplayBits();
    HGLOBAL block = format == CF_DIB ? MakePackedDib(image, p.palette, p.xDpi, p.yDpi)
                                     : MakeMetafilePict(image, p.palette, p.xDpi, p.yDpi);
    if (!block) return kOleNoMemory;
    *out = block;
    return kOleOk;
  }
  return kOleBadFormat;
}

ole1::Status VDefEditData::OleSetData(ole1::ClipFormat format, HANDLE data) {
  // A wrong format returns before the block is taken over, so the block is then still the caller's
  // to free.
  if (format != NativeFormat()) return kOleBadFormat;
  HGLOBAL block = static_cast<HGLOBAL>(data);
  const ScopedGlobal owned(block);  // the data are ours to free once read
  ole1::Status result = kOleLoadFailed;
  const size_t size = block ? GlobalSize(block) : 0;
  // Declared after the owner, so the block is unlocked before it is freed.
  const ScopedGlobalLock lock(block);
  const auto* head = lock.As<const PrivateClipBlock>();
  // The block comes from another program: its depth, row sizes and planes are checked
  // against its own size before anything is read.
  if (head && ClipBlockIsSound(head, size)) {
    Colorpctldef image = {};
    image.flags = (uint32_t)head->flags & (CPF_MASK | CPF_MASK8 | CPF_GREY);
    image.dispKind = (int16_t)head->mode;
    image.bits = (uint16_t)head->bits;
    image.width = (uint32_t)head->width;
    image.height = (uint32_t)head->height;
    image.rowBytes = head->rowBytes;
    image.maskRowBytes = (head->flags & kClipHasMask) ? head->maskRowBytes : 0;
    image.planeSize = (uint32_t)head->imageBytes;
    image.pixels = const_cast<unsigned char*>(ClipBlockBits(head));
    image.mask = const_cast<unsigned char*>(ClipBlockMask(head));
    // Zero means not given and takes the setting; other values are held between 10 and 9999, so 5
    // becomes 10 and 20000 becomes 9999.
    auto dpi = [](int32_t v, int32_t fallback) { return v == 0 ? fallback : std::min(9999, std::max(10, v)); };
    const int32_t x = dpi(head->xDpi, NewImageResolutionX.Get());
    const int32_t y = dpi(head->yDpi, NewImageResolutionY.Get());
    uint32_t parameter = (uint32_t)head->paletteEntries;
    // The parameter is built the way LoadPictureFromImage takes it apart: entries in the low bits,
    // grey in the top bit.
    if (head->bits == 8 && (head->flags & (kClipGrey | kClipMask8))) parameter |= 0x80000000u;
    const PalletDef* blockPalette = ClipBlockPalette(head);
    // Copied so that each entry's index can be made to match its position, whatever the block
    // says.
    PalletDef palette[PALLET_ENTRIES] = {};
    if (blockPalette)
      for (int32_t i = 0; i < head->paletteEntries; ++i) {
        palette[i] = blockPalette[i];
        palette[i].index = (uint8_t)i;
      }
    uint32_t background = (uint32_t)head->background;
    // The block holds the background as a pixel value for 1 and 8 bits, while the loader expects a
    // colour and maps it back itself. So 1 turns into white, and an 8-bit index into its palette
    // colour.
    if (head->bits == 1) background = background ? 0xFFFFFF : 0;
    else if (head->bits == 8) {
      const PalletDef& e = palette[background & 0xFF];
      background = (uint32_t)e.red << 16 | (uint32_t)e.green << 8 | e.blue;
    }
    const uint32_t kept = NewImageBackground.Get();
    // The loader takes the background from the program's setting, so the block's value is lent to
    // it for this call. Every exception is caught below, so the user's own value is always put
    // back.
    NewImageBackground.Set(background);
    try {
      LoadPictureFromImage(this, image, x, y, parameter, blockPalette ? palette : nullptr);
      result = kOleOk;
    } catch (const xmsg& e) {
      ShowMessageText(e.why().c_str());
    } catch (...) {
    }
    NewImageBackground.Set(kept);
  }
  return result;
}

bool VDefEditData::ChangedSinceBackup() {
  // Commands that remake the picture (colour depth, size, canvas) and layer changes mark it
  // changed without the backup's flag: such a mark made since the last backup is backed up
  // all the same, as are unsaved changes no backup holds yet.
  if (Picture()->flags & (kPictChangedSinceBackup | kPictPixelsChanged)) return true;
  if (VDefLayerList* layers = LayerListOf(Picture()); layers && layers->IsChanged()) return true;
  // Covers what the tests above leave out, such as a changed mask, as long as no backup holds the
  // changes.
  return !backupHoldsChanges_ && IsModified();
}

void VDefEditData::ClearChangedSinceBackup() {
  // The backup now holds every change marked so far: the marks go (the picture stays
  // changed), so that the next change, whatever marks it, makes a backup due again. The
  // current mask's mark stays: it also says that its plane is still to be kept.
  if (IsModified()) backupHoldsChanges_ = true;
  Picture()->flags &= ~(kPictChangedSinceBackup | kPictPixelsChanged);
  if (VDefLayerList* layers = LayerListOf(Picture())) layers->SetChanged(0);
}

// Gives a recovered picture the name its backup was made under, and does nothing for a document
// that already has a path.
void VDefEditData::TakeNameOfBackup(const char* backupPath) {
  if (!backupPath || !GetPath().empty()) return;
  std::string name = sjis::FileNameOf(backupPath);
  if (const char* dot = sjis::ExtensionDot(name.c_str())) name.resize(name.size() - std::strlen(dot));
  if (name.empty()) return;
  // The untitled base ("画像") followed by digits only: an untitled picture's backup.
  char base[MAX_PATH] = "";
  VDefData::GetTitle(base);
  const size_t baseLength = std::strlen(base);
  // At least one digit has to follow the base: "画像12" is left alone and keeps the number this
  // document already has, while "画像12a" is taken as a real name.
  if (name.size() > baseLength && name.compare(0, baseLength, base) == 0 &&
      name.find_first_not_of("0123456789", baseLength) == std::string::npos)
    return;
  recoveredName_ = name;
  // The recovered name takes the place of the number in the title, so the number is free for
  // another document.
  if (untitledNumber_ > 0) {
    if (untitledNumber_ == gLastUntitled) --gLastUntitled;
    untitledNumber_ = 0;
  }
  RefreshTitle();
}

void VDefEditData::MarkChangedInMemory() {
  // Both marks are needed: IsModified does not look at the backup mark, and ClearModified is not
  // the only one to clear the other.
  Picture()->flags |= kPictPixelsChanged | kPictChangedSinceBackup;
  UpdateTitleState();
}

// An untitled picture is backed up under its title, which is what TakeNameOfBackup later reads
// back from the file name.
std::string VDefEditData::BackupBaseName() {
  if (GetPath().empty()) {
    char title[MAX_PATH] = "";
    GetTitle(title);
    return title;
  }
  std::string name = sjis::FileNameOf(GetPath().c_str());
  if (const char* dot = sjis::ExtensionDot(name.c_str())) name.resize(name.size() - std::strlen(dot));
  return name;
}

// Writes beside the backup first and then replaces it, so an earlier backup stays whole until the
// new one is complete. Unlike BeforeSave it neither trims layers nor clears the undo steps, so the
// user's work goes on undisturbed. Failures give false without a message.
bool VDefEditData::WriteBackupTo(const char* path) {
  // The program's own format is chosen by its extension; the backup's name has another.
  const std::string native = std::string(path) + ".QRP";
  // A layer lifted for an edit is backed up as the user had it, and lifted again after.
  VDefLayerList* layers = LayerListOf(Picture());
  const bool lifted = layers && layers->ShowLiftedLayers(true);
  if (lifted) layers->Composite(nullptr, false);
  bool written = true;
  try {
    // A local option, so the one the user chose for the picture's own format is not changed by a
    // backup.
    uint32_t option = 0;
    WriteDocumentFile(native.c_str(), Heading().c_str(), *Picture(), &option, 0, nullptr);
  } catch (...) {
    written = false;
  }
  if (lifted) {
    layers->ShowLiftedLayers(false);
    layers->Composite(nullptr, false);
  }
  if (!written) {
    DeleteFileA(native.c_str());
    return false;
  }
  if (MoveReplace(native.c_str(), path)) return true;
  DeleteFileA(native.c_str());
  return false;
}

// ---- VDefMaskData ----------------------------------------------------------------------

VDefMaskData::VDefMaskData(VDefEditData* owner) : VDefData(owner->GetApplication()), owner_(owner) {
  const vdatadef& o = *owner->Picture();
  // Without a mask plane there is nothing to show, and the constructor gives up before the owner
  // hears of it.
  if (!o.mask) throw TXOwl(kMsgReadFailed);
  Colorpctldef image = {};
  const bool eight = (o.flags & kPictMask8) != 0;
  // The mask becomes a picture in its own right: grey for 8 bits, otherwise black and white, with
  // the owner's size and resolution.
  image.bits = eight ? 8 : 1;
  image.width = (uint32_t)o.width;
  image.height = (uint32_t)o.height;
  image.rowBytes = (int32_t)o.maskRowBytes;
  image.planeSize = o.maskBytes;
  image.pixels = o.mask;
  if (!TakePicture(image, nullptr, 256, eight, o.xDpi, o.yDpi)) throw TXOwl(kMsgNoMemory);
  Picture()->background = 0;
  Picture()->flags |= kPictLinked;
  // Done last, so that a constructor that throws leaves no pointer to this object in the owner.
  owner->SetMaskWindow(this);
}

VDefMaskData::~VDefMaskData() {
  if (owner_) owner_->SetMaskWindow(nullptr);
}

bool VDefMaskData::IsModified() { return (Picture()->flags & (kPictMaskChanged | kPictPixelsChanged)) != 0; }

void VDefMaskData::GetTitle(char* out) {
  char title[MAX_PATH] = "";
  if (owner_) owner_->GetTitle(title);
  lstrcpynA(out, EditWithTitle(kMsgMaskTitle, title).c_str(), MAX_PATH);
}

// Asks only on a real close with changes and an owner to receive them. "No" drops the edits, and a
// cancel keeps the window open.
bool VDefMaskData::CanClose(bool closing) {
  if (!closing || !IsModified() || !owner_) return true;
  const int answer = AskAboutDocument(this, kMsgAskWriteBack);
  if (answer == IDCANCEL) return false;
  if (answer == IDYES) WriteBack();
  return true;
}

// Copies the edited mask into the owner's plane. The owner has to exist, which CanClose checks
// before calling.
void VDefMaskData::WriteBack() {
  vdatadef& o = *owner_->Picture();
  const vdatadef& p = *Picture();
  if (!o.mask) return;
  // Rows and bytes are limited to the smaller of the two pictures, so a difference in size cannot
  // run past either plane.
  const int32_t rows = std::min(o.height, p.height);
  const uint32_t bytes = std::min(o.maskRowBytes, p.rowBytes);
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(o.mask + (size_t)y * o.maskRowBytes, p.pixels + (size_t)y * p.rowBytes, bytes);
  // The owner is marked changed and this window unchanged: the edits now belong to the owner,
  // which asks about saving them.
  o.flags |= kPictChangedSinceBackup | kPictMaskChanged | kPictPixelsChanged;
  Picture()->flags &= ~kModifiedFlags;
  owner_->RefreshWindows(nullptr);
  // The stored copy of the current mask is renewed last, from the plane just filled.
  if (VDefMask* current = owner_->Masks()->Current()) current->StoreFromPicture();
}

// ---- the Mask menu ----------------------------------------------------------------------

bool RunMaskCommand(VDefEditData* document, unsigned command) {
  if (!document) return false;
  if (!MaskCommandEnabled(command, document->Picture(), true, MenuMode(), false)) return false;
  try {
    switch (command) {
      case CM_RTX_MASK_NEW:
      case CM_RTX_MASK_DUPLICATE:
        // Undo cannot reach across a change of the current mask.
        if (UndoChainHasMaskStep()) {
          ShowMessageId(kMsgMaskUndoCleared);
          ClearUndoChain();
        }
        if (command == CM_RTX_MASK_NEW) document->Masks()->NewFromFile(nullptr);
        else document->Masks()->NewFromPicture();
        break;
      case CM_RTX_MASK_WINDOW: {
        // A document has one mask window at most; asking again brings the open one forward.
        if (VDefMaskData* open = document->MaskWindow()) {
          BringDocumentWindow(open);
          break;
        }
        VDefMaskData* data = new VDefMaskData(document);
        VDefWind* window = nullptr;
        try {
          window = new VDefWind(data);
          if (!window->Create()) throw DocumentCancel();
        } catch (...) {
          delete data;  // its windows go with it
          throw;
        }
        break;
      }
      default:
        return false;
    }
  } catch (const DocumentCancel&) {
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  } catch (...) {
    ShowMessageId(32763);
  }
  return true;
}

// Builds a document, fills it and opens its window. On a cancel or a reported error the half-made
// document is deleted and null is returned; a cancel shows no message.
VDefData* OpenImageAsNewDocument(const Colorpctldef& image, int32_t xDpi, int32_t yDpi, uint32_t colourParameter,
                                 const PalletDef* palette, const char* fileName, bool clip) {
  RDocAppl* app = GetDocAppl();
  if (!app) return nullptr;
  VDefEditData* document = nullptr;
  VDefWind* window = nullptr;
  try {
    document = new VDefEditData(app);
    LoadPictureFromImage(document, image, xDpi, yDpi, colourParameter, palette);
    if (clip) document->Picture()->flags |= kPictClipDocument;
    // Setting a path also gives back the untitled number that the constructor took.
    if (fileName) document->SetPath(fileName);
    window = new VDefWind(document);
    if (!window->Create()) throw DocumentCancel();
    return document;
  } catch (const DocumentCancel&) {
  } catch (const xmsg& x) {
    ShowMessageText(x.why().c_str());
  }
  delete document;  // its windows go with it
  return nullptr;
}
