// The parts libraries without their dialogs: the shared chooser state, the library history
// and titles, describing the target picture, the loaders, the fill patterns and the
// registration of pen tips and textures.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureOps.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/files/parts/PartsDialogs.h"
#include "rtx/files/parts/PartsIds.h"
#include "rtx/files/parts/PartsLibrary.h"

namespace {

bool CoreFileExists(const char* path) {
  // A folder of that name does not count as a file, which is why CreatePartsLibraryFile asks for
  // the attributes once more.
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CoreIsReadOnlyFile(const char* path) {
  // A path whose attributes cannot be read counts as not read only.
  const DWORD a = GetFileAttributesA(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

// Copies at most n bytes of text (with the terminator) without splitting a double-byte
// character.
void CoreCopyText(char* out, const char* in, int n) {
  int i = 0;
  while (in[i] && i < n - 1) {
    const bool lead = sjis::IsLeadByte((unsigned char)in[i]);
    // A double-byte character is copied only if both bytes fit before the terminator. With n = 4,
    // "ab" and a double-byte character give "ab", since the second byte would take the last place.
    // A lone lead byte at the end of the text is dropped too.
    if (lead && (i + 1 >= n - 1 || !in[i + 1])) break;
    out[i] = in[i];
    if (lead) out[i + 1] = in[i + 1], ++i;
    ++i;
  }
  out[i] = 0;
}

bool CoreHasParts(LibraryAccess* library) {
  // Accepts null, so the result of opening can be passed in directly.
  return library && library->head.maximum != 0 && library->head.count != 0;
}

}  // namespace

// ---- part sizes ----

CorvPartSize ReadCorvPartSize() {
  CorvPartSize s;
  s.flags = CorvPartFlags.Get();
  s.width = CorvPartWidth.Get();
  s.height = CorvPartHeight.Get();
  s.percent = CorvPartPercent.Get();
  return s;
}

void StoreCorvPartSize(const CorvPartSize& s) {
  CorvPartFlags.Set(s.flags);
  CorvPartWidth.Set(s.width);
  CorvPartHeight.Set(s.height);
  CorvPartPercent.Set(s.percent);
}

// The sizes are passed in and changed in place. Flag 1 is tried first, then 8, then 4, and without
// any of them both values stay as they came.
void ComputeCorvPartSize(const CorvPartSize& s, int* w, int* h) {
  if (s.flags & 1) {
    // Without a current picture the sizes stay unchanged.
    if (gCurrentPicture) *w = gCurrentPicture->width, *h = gCurrentPicture->height;
  } else if (s.flags & 8) {
    // Leaving here keeps a zero size out of the divisions below.
    if (*w <= 0 || *h <= 0) return;
    if (*h > *w) {
      // The longer side takes the stored size and the other follows, rounded to nearest. 100 x 300
      // with a height of 50 gives (100 * 50 + 150) / 300 = 17, so 17 x 50.
      const int h2 = s.height;
      *w = (*w * h2 + *h / 2) / *h;
      *h = h2;
    } else {
      // A square picture also comes this way and takes the stored width.
      const int w2 = s.width;
      *h = (*h * w2 + *w / 2) / *w;
      *w = w2;
    }
  } else if (s.flags & 4) {
    *w = s.width;
    *h = s.height;
  }
}

// ---- history and titles ----

LibraryHistory::LibraryHistory() {
  for (int n = 0; n < kEntries; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "H%d", n);
    const int v = ReadIniInt("Lib", key, 0);
    std::snprintf(key, sizeof key, "H%dName", n);
    ReadIniString("Lib", key, entries_[n].path, sizeof entries_[n].path);
    // The first empty path ends the list. Entries are therefore kept without gaps, and Count, Save
    // and Add depend on that.
    if (!entries_[n].path[0]) break;
    // One stored number holds both values, as Save writes them: 258 is used = 1 in the second byte
    // and type = 2 in the low two bits.
    entries_[n].used = (uint8_t)(v >> 8);
    // The two bits could also hold 3, which is read as type 2.
    entries_[n].type = (uint8_t)((v & 3) == 3 ? 2 : (v & 3));
    std::snprintf(key, sizeof key, "H%dTitle", n);
    ReadIniString("Lib", key, entries_[n].title, 41);
  }
}

int LibraryHistory::Count() const {
  int n = 0;
  while (n < kEntries && entries_[n].path[0]) ++n;
  return n;
}

void LibraryHistory::Save() const {
  // Writes up to the first empty entry, so the stored list has no gaps either.
  for (int n = 0; n < kEntries && entries_[n].path[0]; ++n) {
    char key[16];
    std::snprintf(key, sizeof key, "H%d", n);
    WriteIniInt("Lib", key, entries_[n].used * 256 + entries_[n].type);
    std::snprintf(key, sizeof key, "H%dName", n);
    WriteIniString("Lib", key, entries_[n].path);
    std::snprintf(key, sizeof key, "H%dTitle", n);
    WriteIniString("Lib", key, entries_[n].title);
  }
}

// Puts the library at the front of the list. An entry with the same type and path is moved there
// rather than repeated.
void LibraryHistory::Add(const LibraryAccess* library) {
  if (!library) return;
  // Kind 2 keeps its number, other non-zero kinds become 1, and kind 0 stays 0.
  const uint8_t t = library->head.kind == 2 ? 2 : (library->head.kind != 0 ? 1 : 0);
  int found = -1;
  for (int i = 0; i < kEntries && entries_[i].path[0]; ++i)
    if (entries_[i].type == t && std::strcmp(entries_[i].path, library->path) == 0) {
      found = i;
      break;
    }
  // A library already at the front changes nothing, so nothing is written.
  if (found == 0) return;
  // Found at 3, entries 0 to 2 move down to 1 to 3 and cover the old place. When not found, the
  // whole list moves down and the last entry drops off.
  const int last = found > 0 ? found : kEntries - 1;
  for (int i = last; i > 0; --i) entries_[i] = entries_[i - 1];
  Entry e;
  e.used = 1;
  e.type = t;
  // Both texts are cut at a character boundary to fit their fields, the title to 40 bytes and a
  // terminator.
  CoreCopyText(e.path, library->path, sizeof e.path);
  CoreCopyText(e.title, library->title, 41);
  entries_[0] = e;
  Save();
}

// Kind 0 libraries show just their file name; others add the title after a space until the text is
// 64 bytes long.
std::string DisplayLibraryTitle(const LibraryAccess* library) {
  if (!library) return {};
  std::string out = sjis::FileNameOf(library->path);
  if (library->head.kind == 0) return out;
  out += ' ';
  if (out.size() > 64) return out;
  const char* t = library->title;
  for (size_t i = 0; t[i] && out.size() < 64; ++i) {
    out += t[i];
    // The second byte goes in with the first, so a double-byte character is never halved. One that
    // starts at 63 bytes brings the text to 65.
    if (sjis::IsLeadByte((unsigned char)t[i]) && t[i + 1]) out += t[++i];
  }
  return out;
}

// ---- the chooser state ----

PartsSelectionState& PartsSelection() {
  // Made on the first call and shared by all callers until the program ends.
  static PartsSelectionState state;
  return state;
}

void ClosePartsSelectionLibrary() {
  PartsSelectionState& s = PartsSelection();
  delete s.library;
  // The state owns its library. Setting null makes a second close do nothing and keeps later users
  // off the deleted object.
  s.library = nullptr;
}

bool CheckWritableLibrary(const char* path, bool renameMode) {
  if (CoreIsReadOnlyFile(path)) {
    ShowMessageId(IDS_PARTS_READ_ONLY);
    return false;
  }
  if (!renameMode) {
    // Outside rename mode the two tool libraries are refused. The full path in the data folder is
    // compared, so a file of the same name in another folder passes.
    for (const char* name : {"RTX_PEN.DLB", "RTXTEXTR.DLB"})
      if (lstrcmpiA(path, sjis::JoinPath(DataFolderPath().c_str(), name).c_str()) == 0) {
        ShowMessageId(IDS_PARTS_TOOL_ONLY);
        return false;
      }
  }
  return true;
}

const char* LibraryKindKey(uint32_t mode) {
  // The first matching bit decides when several are set, in the same order as in
  // DefaultLibraryPath.
  if (mode & kPartsKindStamp) return "stamp";
  if (mode & kPartsKindPattern) return "pattern";
  if (mode & kPartsKindPattern2) return "pattern2";
  return "lib";
}

std::string DefaultLibraryPath(uint32_t mode) {
  const char* name = "飾り";
  if (mode & kPartsKindStamp) name = "スタンプローラー";
  else if (mode & kPartsKindPattern) name = "RTXTEXTR";
  else if (mode & kPartsKindPattern2) name = "パターン";
  char path[MAX_PATH];
  // The name is cut four bytes short of the buffer to leave room for the extension added next.
  CoreCopyText(path, (PartsFolderPath() + name).c_str(), MAX_PATH - 4);
  AddQuorExtName(path);
  return path;
}

std::string DefaultStampLibraryPath() {
  char path[256];
  // The stored path is used if there is one; otherwise the default stamp library is.
  if (ReadIniString("Lib", "stamp", path, sizeof path) > 0 && path[0]) return path;
  return DefaultLibraryPath(kPartsKindStamp);
}

// ---- loaders ----

void SetLibraryTarget(LibraryAccess* library) {
  if (!library) return;
  // Describes the current picture to the library, so this must come before a part is loaded. With
  // no picture open, the library is told of a 24-bit white one at 180 dpi.
  if (const vdatadef* p = gCurrentPicture)
    library->SetTarget((int)p->bits, (int)p->colourCount, (int)p->background, p->xDpi,
                       p->yDpi, const_cast<PalletDef*>(p->palette));
  else
    library->SetTarget(24, -1, 0xFFFFFF, 180, 180, nullptr);
  if (library->head.kind == kLibKindFamily)
    library->SetCnvSize(PartsSizeLimit.Get(), CorvPartPercent.Get());
}

bool LoadLibraryRecordInto(int /*option*/, LibraryAccess* library, Colorpctldef* picture) {
  // Needs a part already loaded by LoadImageA; without pixels there is nothing to convert.
  if (!library || !picture || !library->picture.pixels) return false;
  const Colorpctldef& part = library->picture;
  // A one-bit part is converted without a palette. For other depths a negative entry count is
  // passed as 0.
  if (!ConvertPictureForTarget(part, part.bits == 1 ? 0u : (uint32_t)std::max(0, library->paletteEntries),
                               part.bits == 1 ? nullptr : library->palette, picture))
    return false;
  uint8_t mode = PasteMode.Get();
  // Mode 55 is kept only for a picture with a mask; without one it becomes 50.
  if (mode == 55 && !picture->mask) mode = 50;
  picture->dispKind = mode;
  return true;
}

namespace {

// Opens path for reading into the chooser state with parts in it; null otherwise.
LibraryAccess* OpenForLoading(const char* path, int mode) {
  LibraryAccess* library = OpenPartsLibrary(path, mode);
  // A library without parts is closed and reported as null, so callers need a single test. A
  // library that is returned belongs to the caller, who deletes it.
  if (library && !CoreHasParts(library)) {
    delete library;
    library = nullptr;
  }
  return library;
}

}  // namespace

bool LoadCurrentStamp(Colorpctldef* picture) {
  LibraryAccess* library = OpenForLoading(DefaultStampLibraryPath().c_str(), 0);
  if (!library) return false;
  // The order matters: the target is set first, then the name list is built, then the position is
  // used. The result is converted into picture before the library and its own picture go.
  SetLibraryTarget(library);
  library->MakeNameList();
  const bool ok = library->LoadImageA(CurrentStampPosition.Get()) &&
                  LoadLibraryRecordInto(1, library, picture);
  delete library;
  return ok;
}

// The callers keep what the part chooser gave them, a record number: after a deletion the
// list positions move, so the record is found by its number.
bool LoadLibraryRecordByIndex(Colorpctldef* picture, const char* path, int record) {
  if (!path || !CoreFileExists(path)) {
    // A missing file is the one failure reported here; the later ones just return false.
    ShowMessageIdFormat(IDS_PARTS_FILE_MISSING, path ? path : "");
    return false;
  }
  LibraryAccess* library = OpenForLoading(path, 0);
  if (!library) return false;
  SetLibraryTarget(library);
  library->MakeNameList();
  // A negative position means the record was not found, and nothing is loaded.
  const int position = library->GetRelativeIndex(record);
  const bool ok = position >= 0 && library->LoadImageA(position) && LoadLibraryRecordInto(0, library, picture);
  delete library;
  return ok;
}

namespace {

std::string ToolLibraryPath(int library) {
  // Library 0 holds the tiles; any other number means the pen tips.
  return sjis::JoinPath(DataFolderPath().c_str(), library ? "RTX_PEN.DLB" : "RTXTEXTR.DLB");
}

}  // namespace

// One block: the record, then its image bytes.
Colorpctldef* MakeTipBlock(const Colorpctldef& source) {
  const uint32_t bytes = source.planeSize;
  // The record and its pixels share one allocation, so a single FreeBlock on the returned pointer
  // releases both.
  auto* block = static_cast<Colorpctldef*>(AllocZeroed(sizeof(Colorpctldef) + bytes));
  if (!block) return nullptr;
  *block = source;
  // The record copied above still points at the source's pixels, so it is turned to the bytes
  // behind it.
  block->pixels = reinterpret_cast<unsigned char*>(block + 1);
  // The mask is not copied. Its pointer, row size and flags are cleared together, so that nothing
  // refers to a mask that goes away with the source.
  block->mask = nullptr;
  block->maskRowBytes = 0;
  block->flags &= ~(uint32_t)(CPF_MASK | CPF_MASK8);
  MemMove(block->pixels, source.pixels, bytes);
  if (source.bits == 8) block->flags |= 0x100000;
  return block;
}

namespace {

// Finds the tip by name, by record number or by list position, in that order of preference, and
// returns a block the caller must free.
Colorpctldef* LoadTipAt(int library, const char* name, int index, bool byRecord) {
  LibraryAccess* lib = OpenForLoading(ToolLibraryPath(library).c_str(), 2);
  if (!lib) return nullptr;
  lib->MakeNameList();
  int position = index;
  // CheckSameName counts from 1, so 0 for no match becomes -1 and fails the test below.
  if (name) position = lib->CheckSameName(name) - 1;
  else if (byRecord) position = lib->GetRelativeIndex(index);
  Colorpctldef* block = nullptr;
  if (position >= 0 && lib->LoadImageA(position) && lib->picture.pixels)
    block = MakeTipBlock(lib->picture);
  // The tip was copied into a block of its own, so it stays valid after the library is deleted.
  delete lib;
  return block;
}

}  // namespace

Colorpctldef* LoadRegisteredTip(int library, const char* name, int index) {
  return LoadTipAt(library, name, index, false);
}

// Stored record numbers stay numbers: after a deletion the list positions move and the
// record is found by its number.
Colorpctldef* LoadRegisteredTipRecord(int library, int record) {
  // The null name makes LoadTipAt go by the record number.
  return LoadTipAt(library, nullptr, record, true);
}

namespace {
// A 16 x 16 one-bit picture in one block (record, then rows of 4 bytes).
Colorpctldef* NewPatternBlock() {
  // 16 rows of 4 bytes make the 64. Sixteen dots need just 2 bytes, but rows are padded to 32
  // bits.
  auto* p = static_cast<Colorpctldef*>(AllocZeroed(sizeof(Colorpctldef) + 64));
  if (!p) return nullptr;
  p->bits = 1;
  p->width = p->height = 16;
  p->rowBytes = 4;
  p->planeSize = 64;
  p->pixels = reinterpret_cast<unsigned char*>(p + 1);
  return p;
}
}  // namespace

Colorpctldef* DefaultPatternPicture() {
  Colorpctldef* p = NewPatternBlock();
  // Sets the bits of the whole block, padding included.
  if (p) std::memset(p->pixels, 0xFF, p->planeSize);
  return p;
}

// ---- built-in tile patterns ----

namespace {
unsigned char* gPatternTable = nullptr;  // 192 patterns x 16 lines x 2 bytes
}

// True means the table exists, not that the bitmap was read. If the file is missing or has another
// format, the table stays all zero and later calls do not try again.
bool LoadTilePatterns() {
  if (gPatternTable) return true;
  gPatternTable = static_cast<unsigned char*>(AllocZeroed(6144));
  if (!gPatternTable) return false;
  const std::string path = ProgramFolderPath() + "RTX_TILE.BMP";
  const ScopedHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   0, nullptr));
  if (!f) return true;
  // 62 bytes are the 14-byte file header, the 40-byte info header and two 4-byte palette entries.
  // The pixel rows are read from right behind them.
  unsigned char head[62];
  // 192 rows of 32 bytes, enough for twelve bands of sixteen patterns. The other 64 rows of the
  // 256 are not read.
  static unsigned char rows[6144];
  DWORD got = 0, got2 = 0;
  const bool ok = ReadFile(f.Get(), head, sizeof head, &got, nullptr) && got == sizeof head &&
                  ReadFile(f.Get(), rows, sizeof rows, &got2, nullptr) && got2 == sizeof rows;
  // Header fields are copied out with memcpy because their offsets, such as 18 and 22, are not
  // aligned for a 32-bit read.
  auto i32 = [&](int at) { int32_t v; std::memcpy(&v, head + at, 4); return v; };
  auto i16 = [&](int at) { int16_t v; std::memcpy(&v, head + at, 2); return v; };
  // Accepts a plain one-bit bitmap of 256 x 256 with a 40-byte info header. The positive height
  // means the rows are stored from the bottom up, so pattern 0 lies at the bottom left.
  if (!ok || head[0] != 'B' || head[1] != 'M' || i32(14) != 40 || i32(18) != 256 ||
      i32(22) != 256 || i16(26) != 1 || i16(28) != 1)
    return true;
  for (int n = 0; n < 192; ++n)
    for (int k = 0; k < 16; ++k) {
      const unsigned char* row = rows + (16 * (n / 16) + k) * 32;
      gPatternTable[n * 32 + k * 2] = row[2 * (n % 16)];
      gPatternTable[n * 32 + k * 2 + 1] = row[2 * (n % 16) + 1];
    }
  return true;
}

const unsigned char* TilePatternLines(int n) {
  if (n < 0 || n >= 192 || !LoadTilePatterns()) return nullptr;
  // Points into the shared table at the pattern's 32 bytes, two for each line; the caller must not
  // free it.
  return gPatternTable + n * 32;
}

void LoadFixedPattern(int slot) {
  if (slot < 0 || slot > 1) return;
  Colorpctldef* picture = PatternPicture((slot == 0 ? FillPattern1 : FillPattern2).Get());
  // The slot takes over the new block. When no picture could be made, the slot keeps what it had.
  if (picture) SetFillPatternPicture(slot, picture);
}

Colorpctldef* PatternPicture(int n) {
  if (n < 0 || n >= 192 || !LoadTilePatterns()) return nullptr;
  Colorpctldef* p = NewPatternBlock();
  if (!p) return nullptr;
  // Two bytes go into each four-byte row, and the other two stay zero from the allocation.
  for (int k = 0; k < 16; ++k) std::memcpy(p->pixels + k * p->rowBytes, gPatternTable + n * 32 + k * 2, 2);
  return p;
}

// ---- fill-pattern slots ----

namespace {
// Each slot owns its block. Null means not built yet, and FillPatternPicture then builds it.
Colorpctldef* gFillPatterns[2] = {};

void RebuildSlot(int k) {
  FreeBlock(gFillPatterns[k]);
  // Must be cleared right after the free: LoadFixedPattern ends in SetFillPatternPicture, which
  // frees whatever the slot still holds.
  gFillPatterns[k] = nullptr;
  const int r = (k == 0 ? TileRecord1 : TileRecord2).Get();
  const uint8_t flag = k == 0 ? kTileFlag1 : kTileFlag2;
  // A negative record goes straight to the default pattern.
  if (r >= 0) {
    // The flag chooses a registered tile over a built-in pattern. The record number is the low 15
    // bits, so 0x8005 asks for record 5.
    if (PenTipSource.Get() & flag)
      gFillPatterns[k] = LoadRegisteredTipRecord(0, r & 0x7FFF);
    else
      LoadFixedPattern(k);
  }
  // Catches every failure above, so a slot stays empty only if the default block cannot be
  // allocated.
  if (!gFillPatterns[k]) gFillPatterns[k] = DefaultPatternPicture();
}
}  // namespace

Colorpctldef* FillPatternPicture(int slot) {
  if (slot < 0 || slot > 1) return nullptr;
  if (!gFillPatterns[slot]) RebuildSlot(slot);
  // The slot keeps ownership. The pointer is good until the slot is rebuilt or given another
  // picture.
  return gFillPatterns[slot];
}

// Takes ownership of picture, which must come from the block allocator and must not be the one the
// slot already holds, since that is freed first. If the call is refused, picture still belongs to
// the caller.
void SetFillPatternPicture(int slot, Colorpctldef* picture) {
  if (slot < 0 || slot > 1 || !picture) return;
  FreeBlock(gFillPatterns[slot]);
  gFillPatterns[slot] = picture;
}

void ReloadFillPattern() { RebuildSlot(0); }

void ReloadFillPatterns() {
  RebuildSlot(0);
  RebuildSlot(1);
}

// ---- pen tips and textures ----

namespace {
ToolRecordAsk gToolRecordAsk = nullptr;
}  // namespace

// Setting null brings back RunToolRecordDialog, the choice made in RegisterInToolLibrary.
void SetToolRecordAsk(ToolRecordAsk ask) { gToolRecordAsk = ask; }
bool RunToolRecordDialog(bool askName, char* name);  // PartsDialogs.cpp

bool AddPartReporting(LibraryAccess* library, const char* name, Colorpctldef* picture) {
  // The library's own palette goes with the picture, so the caller must have it filled in
  // beforehand.
  if (library->AddImage(name, picture, library->palette, nullptr)) return true;
  if (library->status == kLibFull) ShowMessageId(IDS_PARTS_FULL);
  else ShowMessageId(IDS_PARTS_WRITE_FAILED);
  return false;
}

namespace {

// Expects room for PALLET_ENTRIES entries; entry i gets i in all four fields.
void MakeGreyRamp(PalletDef* palette) {
  for (int i = 0; i < PALLET_ENTRIES; ++i)
    palette[i] = PalletDef{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
}

// Opens the tool library, making it if it is missing, then asks and adds until one addition
// succeeds, the dialog is left or the library is full. The library is held in the chooser state
// meanwhile, so every exit after a successful open has to close it there.
void RegisterInToolLibrary(Colorpctldef* picture, const char* name, const char* title, bool askName) {
  if (!picture) return;
  std::string path = sjis::JoinPath(DataFolderPath().c_str(), name);
  PartsSelectionState& state = PartsSelection();
  // The chooser's own library is closed first, because the next line overwrites the pointer that
  // owns it.
  ClosePartsSelectionLibrary();
  state.library = OpenPartsLibrary(path.c_str(), 3);
  if (!state.library) {
    // Only a missing file is made anew: one that exists but cannot be opened for writing
    // (in use, read only, damaged) is left as it is.
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
      ShowMessageId(IDS_PARTS_CANNOT_OPEN);
      return;
    }
    path = LowerCaseExtension(path.c_str());
    if (!CreateQuorLibraryFile(path.c_str(), title, 1)) {
      ShowMessageId(IDS_PARTS_CANNOT_CREATE);
      return;
    }
    state.library = OpenPartsLibrary(path.c_str(), 3);
    if (!state.library) return;
  }
  LibraryAccess* library = state.library;
  SetLibraryTarget(library);
  const int s = library->isRecord();
  if (s != 0) {
    // Full has its own message; any other non-zero answer is reported as a library that is not the
    // program's own.
    ShowMessageId(s == kRecordFull ? IDS_PARTS_FULL : IDS_PARTS_NOT_OWN);
    ClosePartsSelectionLibrary();
    return;
  }
  library->all256 = 1;
  MakeGreyRamp(library->palette);
  // Keeps the library's record while it borrows the caller's picture.
  const Colorpctldef kept = library->picture;
  library->picture = *picture;  // the sample shows the picture to add
  // The ask function is not told the size, so what it writes must fit 32 bytes with the
  // terminator.
  char text[32] = {};
  ToolRecordAsk ask = gToolRecordAsk ? gToolRecordAsk : RunToolRecordDialog;
  // A refused addition is reported and the dialog is asked again.
  while (ask(askName, text)) {
    // An empty answer is replaced by the library's next free number as text.
    if (!text[0]) std::snprintf(text, sizeof text, "%d", library->GetEmptyNo());
    if (AddPartReporting(library, text, picture)) break;
    // Clears the refused name, so the next round starts empty and gets a number again if nothing
    // is typed.
    text[0] = 0;
    // In a full library another name would not help, so the dialog is not shown again.
    if (library->status == kLibFull) break;
  }
  // Put back before closing, so that the library does not go away holding the caller's pixels.
  library->picture = kept;
  ClosePartsSelectionLibrary();
}

}  // namespace

void RegisterPenTip(Colorpctldef* picture) {
  // A pen tip is registered without asking for a name; a texture asks for one.
  RegisterInToolLibrary(picture, "RTX_PEN.DLB", "Corvinaﾌｫﾄﾚﾀｯﾁﾍﾟﾝ先登録ﾌｧｲﾙ", false);
}

void RegisterTexture(Colorpctldef* picture) {
  RegisterInToolLibrary(picture, "RTXTEXTR.DLB", "Corvinaﾌｫﾄﾚﾀｯﾁ任意ﾀｲﾙ登録ﾌｧｲﾙ", true);
}

namespace {

// What the pen-tip and tile libraries keep of a selection: a grey copy, inverted so that
// dark pixels are the ones that paint (a one-bit picture is copied as it is); a pen tip at
// most 64 dots on its longer side. A copy above 2 MB is refused with 10202.
bool MakeLibraryImage(bool thumbnail, const Colorpctldef& source, Colorpctldef* out) {
  if (!source.pixels || !source.width || !source.height) return false;
  Colorpctldef grey{};
  grey.bits = source.bits == 1 ? 1 : 8;
  grey.width = source.width;
  grey.height = source.height;
  // Rows are padded to four bytes: 33 dots take 8 bytes at one bit, and 5 dots take 8 bytes at
  // eight bits.
  grey.rowBytes = grey.bits == 1 ? (int32_t)(((source.width + 31) / 32) * 4) : (int32_t)((source.width + 3) & ~3u);
  // Multiplied in 64 bits, so a very large selection cannot wrap round and slip under the limit.
  const uint64_t bytes = (uint64_t)grey.rowBytes * grey.height;
  if (bytes > 0x200000) {
    ShowMessageId(IDS_RTX_TOO_LARGE);
    return false;
  }
  grey.planeSize = (uint32_t)bytes;
  grey.pixels = static_cast<unsigned char*>(AllocZeroed(grey.planeSize));
  if (!grey.pixels) return false;
  // An eight-bit selection that is not grey is read through the current picture's palette; without
  // a picture its values are taken as grey.
  const PalletDef* palette = gCurrentPicture ? gCurrentPicture->palette : nullptr;
  for (uint32_t y = 0; y < grey.height; ++y) {
    const unsigned char* in = source.pixels + (size_t)y * source.rowBytes;
    unsigned char* row = grey.pixels + (size_t)y * grey.rowBytes;
    if (grey.bits == 1) {
      // The two row sizes may differ, and copying the smaller one stays inside both rows.
      std::memcpy(row, in, (size_t)std::min(grey.rowBytes, source.rowBytes));
      continue;
    }
    for (uint32_t x = 0; x < grey.width; ++x) {
      int r, g, b;
      if (source.bits == 24) {
        // 24-bit dots are stored blue, green, red.
        b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
      } else if ((source.flags & CPF_GREY) || !palette) {
        r = g = b = in[x];
      } else {
        r = palette[in[x]].red, g = palette[in[x]].green, b = palette[in[x]].blue;
      }
      // The weights add up to 1000. White gives (255000 + 5) / 1000 = 255 and is stored as 0,
      // black is stored as 255, and pure red gives 76250 / 1000 = 76, stored as 179.
      row[x] = (unsigned char)(255 - (299 * r + 587 * g + 114 * b + 5) / 1000);
    }
  }
  if (grey.bits == 1) {
    // One-bit dots are not inverted, so their two colours are carried over to give them their
    // meaning.
    grey.color0 = source.color0;
    grey.color1 = source.color1;
  } else {
    grey.flags |= CPF_GREY;
  }
  const uint32_t a = grey.width, b = grey.height;
  if (thumbnail && (a > 64 || b > 64)) {
    // Copies the depth, flags and colours; the size and pixels are then replaced.
    Colorpctldef small = grey;
    // The longer side becomes 64 and the other keeps the proportion: 200 x 100 gives 64 x 32. A
    // 1000 x 10 strip would come to height 0 and is held at 1.
    small.width = a < b ? std::max(1u, a * 64 / b) : 64;
    small.height = a < b ? 64 : std::max(1u, b * 64 / a);
    small.rowBytes = grey.bits == 1 ? (int32_t)(((small.width + 31) / 32) * 4) : (int32_t)((small.width + 3) & ~3u);
    small.planeSize = (uint32_t)small.rowBytes * small.height;
    small.pixels = static_cast<unsigned char*>(AllocZeroed(small.planeSize));
    if (!small.pixels) {
      FreeBlock(grey.pixels);
      return false;
    }
    CreateThumbnail(&grey, &small);
    // The full-size copy is no longer needed once the small one is drawn. On success out owns one
    // pixel block, which the caller frees.
    FreeBlock(grey.pixels);
    grey = small;
  }
  *out = grey;
  return true;
}

void RegisterFloat(Colorpctldef* picture, bool penTip) {
  if (!picture) return;
  Colorpctldef image{};
  // On failure no pixels are left allocated, so there is nothing to free.
  if (!MakeLibraryImage(penTip, *picture, &image)) return;
  if (penTip) RegisterPenTip(&image);
  else RegisterTexture(&image);
  // Freed after registration returns, because the dialog shows these pixels while it runs.
  FreeBlock(image.pixels);
}

}  // namespace

void RegisterFloatAsTexture(Colorpctldef* picture) { RegisterFloat(picture, false); }
void RegisterFloatAsPenTip(Colorpctldef* picture) { RegisterFloat(picture, true); }

// ---- creating a library ----

bool CreatePartsLibraryFile(const char* folder, const char* name, const char* title,
                            std::string* made) {
  std::string n = name ? name : "";
  TrimTrailingSpaces(n);
  if (!IsValidFileName(n.c_str(), true)) {
    ShowMessageId(IDS_PARTS_BAD_NAME);
    return false;
  }
  char path[MAX_PATH + 8];
  // The path is cut to 255 bytes, so with ".DLB" it reaches at most 259 and still fits MAX_PATH
  // with its terminator.
  CoreCopyText(path, sjis::JoinPath(folder, n.c_str()).c_str(), MAX_PATH - 4);
  std::strcat(path, ".DLB");
  const std::string lower = LowerCaseExtension(path);
  // The check uses the path with its final extension, the same one the file is created under.
  if (CoreFileExists(lower.c_str())) {
    ShowMessageId(IDS_PARTS_NAME_CLASH_FILE);
    return false;
  }
  char t[64];
  CoreCopyText(t, title ? title : "", 64);
  // A folder of the same name passes the check above and is caught here.
  if (GetFileAttributesA(lower.c_str()) != INVALID_FILE_ATTRIBUTES ||
      !CreateQuorLibraryFile(lower.c_str(), t, 0)) {
    ShowMessageId(IDS_PARTS_CANNOT_CREATE);
    return false;
  }
  // Set on success alone; callers that do not need the path pass null.
  if (made) *made = lower;
  return true;
}

std::string LibraryCopyStartPath() {
  char path[MAX_PATH] = {};
  // Reads the same key that LibraryKindKey gives for a mode without a special kind.
  ReadIniString("Lib", "lib", path, sizeof path);
  return path;
}
