/*
 * Reads and writes a file of named palettes and gradations, keeping a slot table in memory that
 * mirrors the order of entries on disk. Open fills that table through ListEntries, and the
 * readers, Append and DeleteEntry then work from a slot's position, so file and table must change
 * together. Saving goes through Append, which adds the new entry at the end and then uses
 * DeleteEntry to drop an older namesake. The built-in palettes hold the first slots without file
 * data and are generated from CurrentPaletteName, which must therefore be set before one is read.
 * The free functions apply a settings name to a picture and fill name lists through a short-lived
 * object.
 */
#include "rtx/colour/PaletteFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/ColorModels.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/raster/ConvertCPCL.h"
#include "rtxcom3/rtxcom3.h"

char CurrentPaletteName[kEntryNameLength + 1] = "";

namespace {

const char kFileName[] = "RTX_GRAD.PTN";
const char kFileTag[] = "GRAD    ";
const char kFileTitle[] = "Corvinaﾌｫﾄﾚﾀｯﾁｸﾞﾗﾃﾞｰｼｮﾝ登録ﾌｧｲﾙ";
// The order is fixed: a name's place here is its slot index, and one more than that is the case
// number FillBuiltinPalette switches on.
const char* const kBuiltinNames[kBuiltinPaletteCount] = {kDefaultPaletteName, "ｸﾞﾚ-ｽｹ-ﾙﾊﾟﾚｯﾄ",
                                                         "表示用ﾊﾟﾚｯﾄ(Webｶﾗｰ)"};
constexpr int kPaletteDataOffset = 2 + kEntryNameLength;

// A short read counts as failure, so callers never work on a partly filled buffer.
bool ReadAt(int handle, long position, void* buffer, int size) {
  if (wlseek(handle, position, 0) != position) return false;
  return wlread(handle, buffer, (unsigned)size) == size;
}

// Leaves the file pointer at the end, so whoever reads or writes next must seek first, as ReadAt
// and Append do.
long FileSize(int handle) { return wlseek(handle, 0, 2); }

// Copies [from, to) of one open file to the current end of another.
bool CopyRange(int source, int target, long from, long to) {
  std::vector<unsigned char> block(65536);
  while (from < to) {
    const int size = (int)std::min<long>((long)block.size(), to - from);
    if (!ReadAt(source, from, block.data(), size)) return false;
    if (wlwrite(target, block.data(), (unsigned)size) != size) return false;
    from += size;
  }
  return true;
}

// The number of palette entries to fill in a picture. A 24-bit picture gets all 256 whatever its
// colourCount; otherwise the cap keeps loops inside the 256-entry palette.
uint32_t PaletteCountOf(const vdatadef& picture) {
  if (picture.bits == 24) return 256;
  return std::min<uint32_t>(picture.colourCount, 256);
}

}  // namespace

QuorPalletReadWrite::QuorPalletReadWrite() {
  for (int i = 0; i < kBuiltinPaletteCount; ++i) {
    slots_[i].position = kBuiltinEntryPosition;
    // The slots start zeroed and the name array is one byte longer than the copy, so even a
    // 24-byte name stays terminated.
    std::strncpy(slots_[i].name, kBuiltinNames[i], kEntryNameLength);
  }
}

QuorPalletReadWrite::~QuorPalletReadWrite() { Close(); }

void QuorPalletReadWrite::Close() {
  if (handle_ != -1) wlclose(handle_);
  handle_ = -1;
}

int QuorPalletReadWrite::CreateFile() {
  common_file_head head{};
  makeCOMhead(&head);
  static_assert(sizeof head == kPaletteFileHeadSize, "the file's head is 128 bytes");
  unsigned char bytes[kPaletteFileHeadSize];
  std::memcpy(bytes, &head, sizeof bytes);
  std::memcpy(bytes, kFileTag, 8);
  // The upper half of the head is cleared first and at most 63 bytes are copied in, so the title
  // always ends in a NUL.
  std::memset(bytes + 64, 0, 64);
  std::strncpy(reinterpret_cast<char*>(bytes) + 64, kFileTitle, 63);
  handle_ = wlopen(path_.c_str(), 2);
  if (handle_ == -1) return 1;
  if (wlwrite(handle_, bytes, sizeof bytes) != (int)sizeof bytes) {
    // A file with a partial head must not stay behind: the next Open would find it and not make a
    // proper one. It is closed first so that it can be deleted.
    Close();
    ::DeleteFileA(path_.c_str());
    return 1;
  }
  return 0;
}

int QuorPalletReadWrite::Open(bool create) {
  Close();
  path_ = DataFolderPath() + kFileName;
  // Set before the file is tried, so a missing file still leaves the built-ins listed.
  count_ = kBuiltinPaletteCount;
  handle_ = wlopen(path_.c_str(), 1);
  if (handle_ == -1 && create) {
    EnsureDocFolder();
    if (CreateFile() != 0) return 0;
  }
  if (handle_ != -1) ListEntries();
  return count_;
}

// Walks the entries by their length words, starting behind the head. A 16-colour palette at 128
// has length 78, so the next entry is looked for at 206. Slots are filled without gaps, and count_
// follows the last good one.
void QuorPalletReadWrite::ListEntries() {
  const long size = FileSize(handle_);
  long position = kPaletteFileHeadSize;
  for (int slot = kBuiltinPaletteCount; slot < kPaletteFileSlots; ++slot) {
    unsigned char fixed[kEntryFixedSize];
    if (size < 0 || position + kEntryFixedSize > size) break;
    if (!ReadAt(handle_, position, fixed, kEntryFixedSize)) break;
    uint16_t length;
    std::memcpy(&length, fixed, 2);
    // An entry too short for its name, or reaching past the file's end, ends the list
    // rather than making the following bytes look like entries.
    if (length < kEntryFixedSize || position + length > size) break;
    uint32_t word;
    std::memcpy(&word, fixed + kPaletteDataOffset, 4);
    // The top bit of the first data word tells a gradation from a palette's count. A gradation
    // must have room for its whole record, because ReadGradation reads that many bytes without
    // checking the length again.
    if ((word & kGradationEntryBit) && length < kGradationEntrySize) break;
    PaletteFileSlot& s = slots_[slot];
    s.position = (uint32_t)position | (word & kGradationEntryBit);
    std::memcpy(s.name, fixed + 2, kEntryNameLength);
    // A name of the full 24 bytes has no NUL in the file, so the terminator is added here.
    s.name[kEntryNameLength] = 0;
    position += length;
    count_ = slot + 1;
  }
}

bool QuorPalletReadWrite::IsGradation(int index) const {
  return index >= kBuiltinPaletteCount && index < count_ &&
         slots_[index].position != kBuiltinEntryPosition && (slots_[index].position & kGradationEntryBit);
}

void QuorPalletReadWrite::FillPaletteList(HWND listBox) const {
  for (int i = 0; i < count_; ++i) {
    if (IsGradation(i)) continue;
    const LRESULT item = ::SendMessageA(listBox, LB_ADDSTRING, 0, (LPARAM)slots_[i].name);
    // The item number differs from the slot index once a gradation has been skipped, so the slot
    // index travels as item data. A negative result means the item was not added.
    if (item >= 0) ::SendMessageA(listBox, LB_SETITEMDATA, (WPARAM)item, i);
  }
}

void QuorPalletReadWrite::FillGradationList(HWND listBox) const {
  for (int i = 0; i < count_; ++i) {
    if (!IsGradation(i)) continue;
    const LRESULT item = ::SendMessageA(listBox, LB_ADDSTRING, 0, (LPARAM)slots_[i].name);
    if (item >= 0) ::SendMessageA(listBox, LB_SETITEMDATA, (WPARAM)item, i);
  }
}

// Built-ins take part in the search as palettes. Comparing 25 bytes includes the terminator, so a
// name that merely begins like a stored one does not match.
int QuorPalletReadWrite::FindEntry(const char* name, bool gradation) const {
  for (int i = 0; i < count_; ++i)
    if (IsGradation(i) == gradation && std::strncmp(slots_[i].name, name, kEntryNameLength + 1) == 0) return i;
  return -1;
}

int QuorPalletReadWrite::ReadPalette(int index, vdatadef& picture) {
  if (index < 0 || index >= count_ || IsGradation(index)) return 0;
  // The index only shows that the entry is a built-in; which one is generated depends on
  // CurrentPaletteName, not on the index.
  if (slots_[index].position == kBuiltinEntryPosition) {
    FillBuiltinPalette(picture);
    return 0;
  }
  if (handle_ == -1) return 0;
  const long position = (long)slots_[index].position;
  unsigned char fixed[kEntryFixedSize];
  if (!ReadAt(handle_, position, fixed, kEntryFixedSize)) return 0;
  uint16_t length;
  int32_t count;
  std::memcpy(&length, fixed, 2);
  std::memcpy(&count, fixed + kPaletteDataOffset, 4);
  if (count < 0 || count > 256) return 0;
  // The colours the entry really holds, whatever its count says.
  count = std::min(count, ((int)length - kEntryFixedSize) / 3);
  if (count <= 0) return 0;
  unsigned char rgb[768] = {};
  if (!ReadAt(handle_, position + kEntryFixedSize, rgb, 3 * count)) return 0;
  // The picture decides how many entries are written: a 16-colour picture reading a 256-colour
  // palette gets the first 16 and keeps the rest, yet 256 is returned.
  const uint32_t entries = PaletteCountOf(picture);
  for (uint32_t i = 0; i < entries; ++i)
    picture.palette[i] = PalletDef{(uint8_t)i, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
  return count;
}

bool QuorPalletReadWrite::ReadGradation(int index, GradationDef& gradation) {
  if (!IsGradation(index) || handle_ == -1) return false;
  const long position = (long)(slots_[index].position & ~kGradationEntryBit);
  unsigned char record[sizeof(GradationDef)];
  if (!ReadAt(handle_, position + kPaletteDataOffset, record, (int)sizeof record)) return false;
  // Byte 3 is the high byte of the little-endian stopWord; the file's gradation mark is removed
  // before the record is checked and handed out.
  record[3] &= 0x7F;
  RepairGradationRecord(record);
  std::memcpy(&gradation, record, sizeof record);
  return true;
}

bool QuorPalletReadWrite::Append(const unsigned char* entry, int size, const char* name, bool gradation) {
  if (handle_ == -1) return false;
  // Looked up before the new entry gets its slot, so the new entry cannot be found as its own
  // predecessor.
  const int older = FindEntry(name, gradation);
  // This holds for a replacement too, since the new entry needs a free slot before the older one
  // goes.
  if (count_ >= kPaletteFileSlots) return false;
  const long end = FileSize(handle_);
  if (end < kPaletteFileHeadSize) return false;
  if (wlseek(handle_, end, 0) != end || wlwrite(handle_, entry, (unsigned)size) != size) {
    // Whatever part of the entry reached the file is cut off again.
    if (wlseek(handle_, end, 0) == end) wlwrite(handle_, nullptr, 0);
    return false;
  }
  // The slot is listed before the older entry is deleted, so that DeleteEntry moves it down with
  // the others. If an entry of 78 bytes goes, a new one at 364 ends up at 286.
  PaletteFileSlot& s = slots_[count_];
  s.position = (uint32_t)end | (gradation ? kGradationEntryBit : 0);
  std::memset(s.name, 0, sizeof s.name);
  std::strncpy(s.name, name, kEntryNameLength);
  ++count_;
  // A palette named like a built-in is refused here, because DeleteEntry turns built-in slots
  // down.
  if (older < 0 || DeleteEntry(older)) return true;
  // Two entries may never share a name: the new one is cut off again and the caller
  // shows its refusal.
  --count_;
  slots_[count_] = PaletteFileSlot{};
  // DeleteEntry may have closed and reopened the file, so the handle is checked again. The old end
  // is still right because a failed delete leaves the file's contents alone.
  if (handle_ != -1 && wlseek(handle_, end, 0) == end) wlwrite(handle_, nullptr, 0);
  return false;
}

bool QuorPalletReadWrite::WritePalette(const vdatadef& picture, const char* name) {
  // Only two sizes are written: 16 colours make an entry of 78 bytes, 256 one of 798. A picture
  // with fewer colours than that still stores the full set from its palette array.
  const int32_t count = picture.bits != 24 && picture.colourCount <= 16 ? 16 : 256;
  std::vector<unsigned char> entry((size_t)(kEntryFixedSize + 3 * count), 0);
  const uint16_t length = (uint16_t)entry.size();
  std::memcpy(entry.data(), &length, 2);
  std::strncpy(reinterpret_cast<char*>(entry.data()) + 2, name, kEntryNameLength);
  std::memcpy(entry.data() + kPaletteDataOffset, &count, 4);
  for (int32_t i = 0; i < count; ++i) {
    entry[(size_t)(kEntryFixedSize + 3 * i)] = picture.palette[i].red;
    entry[(size_t)(kEntryFixedSize + 3 * i + 1)] = picture.palette[i].green;
    entry[(size_t)(kEntryFixedSize + 3 * i + 2)] = picture.palette[i].blue;
  }
  return Append(entry.data(), (int)entry.size(), name, false);
}

bool QuorPalletReadWrite::WriteGradation(const char* name, GradationDef& gradation) {
  unsigned char entry[kGradationEntrySize] = {};
  const uint16_t length = kGradationEntrySize;
  std::memcpy(entry, &length, 2);
  std::strncpy(reinterpret_cast<char*>(entry) + 2, name, kEntryNameLength);
  // The mark is set only while the record is copied; the caller's stopWord comes back with bit 31
  // clear.
  gradation.stopWord |= kGradationEntryBit;
  std::memcpy(entry + kPaletteDataOffset, &gradation, sizeof gradation);
  gradation.stopWord &= ~kGradationEntryBit;
  return Append(entry, kGradationEntrySize, name, true);
}

bool QuorPalletReadWrite::DeleteEntry(int index) {
  if (index < kBuiltinPaletteCount || index >= count_ || handle_ == -1) return false;
  const long position = (long)(slots_[index].position & ~kGradationEntryBit);
  uint16_t length;
  const long size = FileSize(handle_);
  // The length is read again from the file and checked, since it decides which bytes are left out
  // of the copy.
  if (!ReadAt(handle_, position, &length, 2) || length < kEntryFixedSize || position + length > size) return false;

  // The shortened file is written beside the old one and takes its place only when whole,
  // so a failure on the way leaves the old file as it was.
  const std::string temp = path_ + ".$$$";
  const int out = wlopen(temp.c_str(), 2);
  if (out == -1) return false;
  bool ok = CopyRange(handle_, out, 0, position) && CopyRange(handle_, out, position + length, size);
  // A write error may surface only on closing, so a failed close also rejects the copy.
  if (wlclose(out) != 0) ok = false;
  if (!ok) {
    ::DeleteFileA(temp.c_str());
    return false;
  }
  // The file must be closed before it can be replaced. It is reopened below whether or not the
  // move worked, so the object stays usable.
  Close();
  const bool replaced = ::MoveFileExA(temp.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!replaced) ::DeleteFileA(temp.c_str());
  handle_ = wlopen(path_.c_str(), 1);
  if (!replaced) return false;

  // Later entries move down by the removed length. With 78 bytes gone from 128, a gradation at 206
  // is now at 128, and its mark in bit 31 is untouched by the subtraction.
  for (int i = index; i + 1 < count_; ++i) {
    slots_[i] = slots_[i + 1];
    slots_[i].position -= length;  // behind the removed entry, so never below it
  }
  --count_;
  slots_[count_] = PaletteFileSlot{};
  return true;
}

void LoadNamedPalette(vdatadef& picture, int slot) {
  char name[kEntryNameLength + 1] = {};
  // The settings field is copied as 24 raw bytes; the extra zero byte in name ends it even when
  // the field is full.
  std::memcpy(name, slot == 0 ? NewImagePaletteName() : RememberedPaletteName(), kEntryNameLength);
  if (!name[0]) return;
  if (BuiltinPaletteIndex(name)) {
    // Must come before the fill, which picks the palette by CurrentPaletteName.
    std::memcpy(CurrentPaletteName, name, sizeof name);
    FillBuiltinPalette(picture);
    return;
  }
  QuorPalletReadWrite file;
  if (!file.Open(true)) return;
  const int index = file.FindEntry(name, false);
  // An unknown name leaves CurrentPaletteName unchanged as well as the picture.
  if (index < 0) return;
  std::memcpy(CurrentPaletteName, name, sizeof name);
  file.ReadPalette(index, picture);
}

void FillPaletteNameList(HWND list) {
  QuorPalletReadWrite file;
  // The result can be ignored: without the create request the built-ins are listed in any case.
  file.Open(false);
  char type[16] = "";
  ::GetClassNameA(list, type, sizeof type);
  // List and combo boxes take different add messages, so the window class decides; the comparison
  // ignores case.
  const bool combo = lstrcmpiA(type, "ComboBox") == 0;
  for (int i = 0; i < file.Count(); ++i) {
    if (file.IsGradation(i)) continue;
    ::SendMessageA(list, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, (LPARAM)file.Slot(i).name);
  }
}

int BuiltinPaletteIndex(const char* name) {
  for (int i = 0; i < kBuiltinPaletteCount; ++i)
    if (std::strcmp(name, kBuiltinNames[i]) == 0) return i + 1;
  return 0;
}

void FillBuiltinPalette(vdatadef& picture) {
  if (picture.bits == 1) return;
  const uint32_t count = PaletteCountOf(picture);
  switch (BuiltinPaletteIndex(CurrentPaletteName)) {
    case 1:
      MakeStandardPalette(&picture);
      for (uint32_t i = 0; i < count; ++i) picture.palette[i].index = (uint8_t)i;
      break;
    case 2:
      for (uint32_t i = 0; i < count; ++i) {
        // Spreads the greys evenly from 0 to 255: with 16 colours the step is 17, so entry 5
        // becomes 85. A single colour becomes black instead of dividing by zero.
        const uint8_t v = (uint8_t)(count > 1 ? i * 255 / (count - 1) : 0);
        picture.palette[i] = PalletDef{(uint8_t)i, v, v, v};
      }
      break;
    case 3:
      // Takes the palette alone, so unlike the other two cases it is not limited by the picture's
      // colour count.
      FillWebPalette(picture.palette);
      break;
    // Reached when CurrentPaletteName holds a name that is not built in; the picture then keeps
    // its palette.
    default:
      break;
  }
}
