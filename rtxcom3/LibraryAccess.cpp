// The base of the parts-library classes: the record list, the held picture, the target
// picture description, and the exported factory, type and title queries.
#include <string.h>

#include <new>

#include "platform/Sjis.h"
#include "rtxcom3/PartsInternal.h"

namespace {

// Extensions are stored in upper case without the dot, because PartsExtnameChk folds a path's
// extension to that form before comparing.
struct PartsType {
  int type;
  const char* extension;
  const char* description;
};

// Types 3 to 8 in the order the type list reports them, then the own library.
const PartsType kPartsTypes[] = {
    {3, "PST", "ｼﾙｴｯﾄ 部品"},
    {4, "PRT", "CorvinaVer.1 部品"},
    {5, "PTS", "CorvinaVer.2 部品"},
    {6, "PT3", "CorvinaVer.3 部品"},
    {7, "PA3", "CorvinaVer.3.1 部品"},
    {8, "PTM", "Corvina11 部品"},
    {2, "DLB", "Corvinaﾌｫﾄﾚﾀｯﾁ 部品"},
};
constexpr int kPartsTypeCount = sizeof kPartsTypes / sizeof kPartsTypes[0];

// The object's open succeeded when its handle is open (the family class keeps its own
// handle in the same field).
bool IsOpen(const LibraryAccess* lib) { return lib && lib->handle != -1; }

}  // namespace

// Prepares state only: handle keeps its initial -1, which IsOpen reads as failure, until a derived
// class opens the file. A null path leaves the path field empty.
LibraryAccess::LibraryAccess(const char* p, int openMode) {
  memset(&head, 0, sizeof head);
  memset(&picture, 0, sizeof picture);
  memset(palette, 0, sizeof palette);
  memset(path, 0, sizeof path);
  memset(title, 0, sizeof title);
  memset(list, 0, sizeof list);
  if (p) rstrncpy(path, p, (int)sizeof path - 1);
  // The sense is inverted here: bit 0 of openMode asks for writing, while bit 0 of the stored mode
  // means read only. An openMode of 1 gives mode 0, so ReadOnly() is false.
  mode = (openMode & 1) ? 0 : 1;
}

LibraryAccess::~LibraryAccess() {
  Close();
  ComFree(location);  // one block with the names
  location = nullptr;
  names = nullptr;
  if (ReadOnly()) free_smallview();
}

// These defaults describe a library that cannot be changed: edits report failure and isRecord
// answers kRecordNone. A derived class overrides only what its format supports.
bool LibraryAccess::Delete(int) { return false; }
bool LibraryAccess::AddImage(const char*, Colorpctldef*, PalletDef*, int*) { return false; }
bool LibraryAccess::Rename(int, const char*) { return false; }
int LibraryAccess::WriteLoactionTable() { return 0; }
int LibraryAccess::isRecord() { return kRecordNone; }
bool LibraryAccess::isTexturePen() { return false; }
int LibraryAccess::GetRecordCount() { return listed; }
int LibraryAccess::GetEmptyNo() { return 0; }
int LibraryAccess::ReCalcImageSize(int) { return 0; }
void LibraryAccess::SetCnvSize(int, int) {}
void LibraryAccess::SetReadSize(int, int, bool, bool) {}
int LibraryAccess::GetCnvParam(int*, int*) { return 0; }

void LibraryAccess::Close() {
  if (handle != -1) wlclose(handle);
  // Resetting to -1 lets the destructor call Close again after an explicit Close without closing
  // the handle twice.
  handle = -1;
}

// One block holds both tables: 200 entries of 8 bytes, then 200 names of 25 bytes, 6600 bytes in
// all, with names starting at byte 1600. Zeroing it marks each slot empty, since offset 0 means
// unused. On failure both pointers are null.
bool LibraryAccess::TableMemoryAlloc() {
  ComFree(location);
  const uint32_t bytes = kLibMaxRecords * sizeof(LIBLOCATION) + kLibMaxRecords * (kLibNameBytes + 1);
  unsigned char* block = static_cast<unsigned char*>(ComAlloc(bytes));
  location = reinterpret_cast<LIBLOCATION*>(block);
  names = block ? reinterpret_cast<char*>(block + kLibMaxRecords * sizeof(LIBLOCATION)) : nullptr;
  if (block) ComZero(block, bytes);
  return block != nullptr;
}

void LibraryAccess::free_smallview() {
  if ((picture.flags & CPF_MASK) && picture.mask) ComFree(picture.mask);
  ComFree(picture.pixels);
  // Zeroing the pointers keeps a second call from freeing the same planes again.
  clearPicture();
}

void LibraryAccess::clearPicture() { memset(&picture, 0, sizeof picture); }

// Takes a record number, not a list position; PartsName converts a position first. Record 3 starts
// at byte 75. An empty slot still yields a pointer.
char* LibraryAccess::GetName(int n) {
  if (!names || n < 0 || n >= kLibMaxRecords) return nullptr;
  return names + n * (kLibNameBytes + 1);
}

int LibraryAccess::RecordAt(int i) const {
  if (i < 0 || i >= listed || i >= kLibMaxRecords) return -1;
  return list[i];
}

char* LibraryAccess::PartsName(int i) { return GetName(RecordAt(i)); }

// Packs the used slots into list in record order: with slots 0, 2 and 5 in use, list starts 0, 2,
// 5 and listed is 3. Positions go stale when the location table changes, until this runs again.
int LibraryAccess::MakeNameList() {
  int n = 0;
  if (location) {
    // The head's maximum is a 16-bit value that can exceed the 200 slots allocated, so it is
    // capped before indexing.
    const int maximum = head.maximum < kLibMaxRecords ? head.maximum : kLibMaxRecords;
    for (int r = 0; r < maximum; ++r)
      if (location[r].offset != 0) list[n++] = (uint16_t)r;
  }
  listed = n;
  return n;
}

// Also true for a position outside the list or when no table is loaded. The offset is checked
// again because list may be older than the table.
bool LibraryAccess::isDelete(int i) {
  const int r = RecordAt(i);
  return r < 0 || !location || location[r].offset == 0;
}

// Returns the list position plus one, so that 0 can mean no match; a match at position 0 gives 1.
int LibraryAccess::CheckSameName(const char* name) {
  for (int i = 0; i < listed; ++i) {
    const char* own = PartsName(i);
    if (own && strncmp(own, name, kLibNameBytes) == 0) return i + 1;
  }
  return 0;
}

// The inverse of RecordAt. It searches linearly because SortIndex can leave record numbers in any
// order.
int LibraryAccess::GetRelativeIndex(int n) {
  for (int i = 0; i < listed && i < kLibMaxRecords; ++i)
    if (list[i] == n) return i;
  return -1;
}

// Selection sort that reorders only list, so record numbers and stored tables stay put. If records
// 0, 1, 2 are named C, A, B, list goes from 0, 1, 2 through 1, 0, 2 to 1, 2, 0.
int LibraryAccess::SortIndex() {
  for (int i = 0; i < listed; ++i) {
    int best = i;
    for (int j = i + 1; j < listed; ++j)
      if (stringcmp(GetName(list[best]), GetName(list[j])) == 1) best = j;
    const uint16_t t = list[i];
    list[i] = list[best];
    list[best] = t;
  }
  return listed;
}

void LibraryAccess::SetTarget(int bits, int entries, int background, int xdpi, int ydpi,
                              PalletDef* pal) {
  targetBits = bits;
  targetEntries = entries;
  targetBackground = background;
  targetXdpi = xdpi;
  targetYdpi = ydpi;
  // Only the pointer is kept, so the caller's palette must outlive its use by this object.
  targetPalette = pal;
}

// ---- Exported functions -----------------------------------------------------------------

extern "C" LibraryAccess* OpenPartsLibrary(const char* path, int mode) {
  ClearKeptError();
  LibraryAccess* lib = new (std::nothrow) QuorLibAccess(path, mode);
  if (IsOpen(lib)) return lib;
  delete lib;
  // Saved now because the later attempts clear and replace the kept error; it is put back at the
  // end for a DLB path.
  const int ownError = wlGeterror();
  // A library in use by another process, or one that must be written, is the own kind
  // or nothing: the other kinds are read only.
  if (wlGeterror() == ERROR_SHARING_VIOLATION_CODE || (mode & 1)) return nullptr;
  ClearKeptError();
  lib = new (std::nothrow) SilhouetteLibAccess(path, mode);
  if (IsOpen(lib)) return lib;
  delete lib;
  ClearKeptError();
  lib = OpenFamilyLibrary(path, mode);
  if (IsOpen(lib)) return lib;
  delete lib;
  // Only the own class reads a DLB path: its failure is the one the caller asks about.
  if (PartsExtnameChk(path) == kPartsOwn) wlSeterror(ownError);
  return nullptr;
}

extern "C" int GetLibraryInfo(int type, const char* path, char* title, int* count) {
  LibraryAccess* lib = nullptr;
  if (type == kPartsOwn)
    lib = new (std::nothrow) QuorLibAccess(path, title);
  else if (type == kPartsSilhouette)
    lib = new (std::nothrow) SilhouetteLibAccess(path, title);
  else if (type >= kPartsFamilyFirst && type < kPartsFamilyLast)
    lib = OpenFamilyLibraryTitle(path, title);
  else
    return 0;
  const bool ok = IsOpen(lib);
  // The count is read before the object is destroyed, and the caller's value is left alone when
  // opening fails.
  if (ok && count) *count = lib->GetRecordCount();
  delete lib;
  return ok ? 1 : 0;
}

extern "C" int GetLibraryTitle(int type, const char* path, char* title) {
  const bool headTitle = type == 2 || (type >= 5 && type <= 7);
  const bool offsetTitle = type == 3 || type == 4;
  if (!headTitle && !offsetTitle) return 0;
  const int h = wlopen(path, 0);
  if (h == -1) return 0;
  unsigned char first[128];
  // Both layouts need the full 128 bytes, so a shorter file fails here.
  bool ok = wlread(h, first, sizeof first) == (int)sizeof first;
  if (ok && headTitle) {
    const common_file_head* head = reinterpret_cast<const common_file_head*>(first);
    ok = head->check == COMHEAD_CHECK;
    if (ok) memcpy(title, head->title, sizeof head->title);
  } else if (ok) {
    // In this layout, bytes 108 to 111 hold the file position of a 60-byte title. An unreadable
    // title becomes an empty string but the call still returns 1. The caller's buffer needs 61
    // bytes, including the terminator.
    uint32_t at;
    memcpy(&at, first + 108, 4);
    title[0] = 0;
    if (wlseek(h, (long)at, 0) == (long)at && wlread(h, title, 60) == 60)
      title[60] = 0;
    else
      title[0] = 0;
  }
  wlclose(h);
  return ok ? 1 : 0;
}

extern "C" int GetLastError_Libfile(void) { return wlGeterror(); }

// Uses the last dot in the path and ignores ASCII case: "pens.v2.pt3" yields "PT3", type 6. No
// dot, or an unlisted extension, gives 0.
extern "C" int PartsExtnameChk(const char* path) {
  if (!path) return 0;
  const char* dot = nullptr;
  for (const char* p = path; *p; p = sjis::Next(p))
    if (*p == '.') dot = p;
  if (!dot) return 0;
  char ext[5];
  int n = 0;
  for (const char* p = dot + 1; *p; ++p) {
    // A fifth character cannot match and would leave no room for the terminator in ext.
    if (n == 4) return 0;
    const char c = *p;
    ext[n++] = (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c;
  }
  ext[n] = 0;
  for (const PartsType& t : kPartsTypes)
    if (strcmp(ext, t.extension) == 0) return t.type;
  return 0;
}

// Appends in place without looking for an existing extension, so path needs room for four more
// characters.
extern "C" void AddQuorExtName(char* path) { strcat(path, ".DLB"); }

extern "C" int RtxCom_LibNumFileTypes(void) { return kPartsTypeCount; }

// The index is a table position, not a type: 0 gives type 3 and 6 gives type 2. An index out of
// range leaves info untouched.
extern "C" void RtxCom_LibGetFileTypeInfo(int i, LIBFILETYPEINFO* info) {
  if (!info || i < 0 || i >= kPartsTypeCount) return;
  memset(info, 0, sizeof *info);
  info->type = kPartsTypes[i].type;
  strcpy(info->extension, kPartsTypes[i].extension);
  strcpy(info->description, kPartsTypes[i].description);
}
