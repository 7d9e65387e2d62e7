/*
 * Stores named curve sets in fixed-size slots and runs the dialog that lists them. A record is
 * reached by its slot number alone, so deleting just clears the name and leaves the other slots in
 * place. The dialog first tries to convert an older file, then reads the names, keeping each slot
 * number as list item data and remembering the lowest free slot for the next save. The file is
 * opened anew for each action and closed when the object goes out of scope, which matters because
 * opening for writing is exclusive and conversion replaces the file.
 */
#include "rtx/filters/second/TonePresets.h"

#include <cstring>
#include <vector>

#include "platform/Scoped.h"
#include "platform/classlib/TListBox.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/base/Messages.h"

const char kToneMagic[kToneMagicBytes] = "ToneCurveRGBV ";
const char kToneOldMagic[kToneMagicBytes] = "ToneCurveValue";

namespace {

constexpr int kList = 3245, kName = 3246, kDelete = 3249;
constexpr int kSaveResource = 3247, kLoadResource = 3248;
constexpr char kReplaceQuestion[] = "同一名があります、置き換えますか";
constexpr char kSaveFailed[] = "ﾄｰﾝｶｰﾌﾞを保存できませんでした。";
constexpr char kFileFull[] = "これ以上ﾄｰﾝｶｰﾌﾞを保存できません。不要なものを削除してください。";

HANDLE OpenExisting(const std::string& path, bool readOnly) {
  return ::CreateFileA(path.c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                       readOnly ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE file, const void* buffer, uint32_t bytes) {
  DWORD written = 0;
  // WriteFile can report success with fewer bytes written, for example on a full disk, so the
  // count is compared as well.
  return ::WriteFile(file, buffer, bytes, &written, nullptr) && written == bytes;
}

void NameField(const char* name, char field[kToneNameBytes]) {
  // Clearing first gives a field padded with zeros, and copying at most 19 bytes keeps the last
  // one as the terminator.
  std::memset(field, 0, kToneNameBytes);
  std::strncpy(field, name, kToneNameBytes - 1);
}

}  // namespace

std::string TonePresetsPath() { return DataFolderPath() + "RTX_TONE.PTN"; }

// ---- ToneRecFile ----

ToneRecFile::ToneRecFile(bool readOnly) {
  const std::string path = TonePresetsPath();
  file_ = OpenExisting(path, readOnly);
  if (file_ == INVALID_HANDLE_VALUE) {
    // A file that exists but cannot be opened, perhaps because it is in use, must not be taken for
    // a missing one. A read-only caller does not create the file.
    if (readOnly || ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
    EnsureDocFolder();
    // CREATE_NEW fails rather than empties a file that has appeared since the check.
    file_ = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
    if (file_ == INVALID_HANDLE_VALUE) return;
    if (!WriteAll(file_, kToneMagic, kToneMagicBytes)) {
      // A file with an incomplete magic would be refused at each later opening, so it is removed;
      // the handle has to be closed first.
      Close();
      ::DeleteFileA(path.c_str());
    }
    return;
  }
  char magic[kToneMagicBytes];
  if (!ReadAt(0, magic, kToneMagicBytes)) {
    Close();
  } else if (std::memcmp(magic, kToneOldMagic, kToneMagicBytes) == 0) {
    // The slot offsets and the slot count depend on this size. A file that stayed closed still
    // reports 1024, so RecordSize alone does not show that it is usable.
    recordSize_ = 256;
  } else if (std::memcmp(magic, kToneMagic, kToneMagicBytes) != 0) {
    Close();
  }
}

ToneRecFile::~ToneRecFile() { Close(); }

void ToneRecFile::Close() {
  if (file_ != INVALID_HANDLE_VALUE) ::CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
}

int32_t ToneRecFile::SlotCount() const {
  LARGE_INTEGER size{};
  if (!IsOpen() || !::GetFileSizeEx(file_, &size) || size.QuadPart < kToneMagicBytes) return 0;
  // A partial record at the end is not counted. In the current layout a slot takes 20 + 1024
  // bytes, so a file of 2103 bytes holds (2103 - 15) / 1044 = 2 slots.
  return (int32_t)((size.QuadPart - kToneMagicBytes) / (kToneNameBytes + recordSize_));
}

bool ToneRecFile::ReadAt(int64_t offset, void* buffer, uint32_t bytes) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  DWORD read = 0;
  // A short read counts as failure; that is how the loops over the slots notice the end of the
  // file.
  return IsOpen() && ::SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) &&
         ::ReadFile(file_, buffer, bytes, &read, nullptr) && read == bytes;
}

bool ToneRecFile::WriteAt(int64_t offset, const void* buffer, uint32_t bytes) {
  LARGE_INTEGER at;
  at.QuadPart = offset;
  return IsOpen() && ::SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) && WriteAll(file_, buffer, bytes);
}

bool ToneRecFile::ReadName(int32_t slot, char name[kToneNameBytes]) {
  // The field is copied as stored, with no terminator added; callers provide for a name that fills
  // all 20 bytes.
  return ReadAt(SlotOffset(slot), name, kToneNameBytes);
}

bool ToneRecFile::ReadTables(int32_t slot, uint8_t* tables) {
  if (recordSize_ == 1024) return ReadAt(SlotOffset(slot) + kToneNameBytes, tables, 1024);
  uint8_t curve[256];
  if (!ReadAt(SlotOffset(slot) + kToneNameBytes, curve, 256)) return false;
  for (int c = 0; c < 4; ++c) std::memcpy(tables + 256 * c, curve, 256);
  return true;
}

bool ToneRecFile::Append(const char* name, const uint8_t* tables) {
  LARGE_INTEGER size{};
  if (!IsOpen() || !::GetFileSizeEx(file_, &size)) return false;
  char field[kToneNameBytes];
  NameField(name, field);
  // The tables follow without another seek, because writing the name leaves the file position just
  // behind it.
  if (WriteAt(size.QuadPart, field, kToneNameBytes) && WriteAll(file_, tables, (uint32_t)recordSize_)) return true;
  ::SetFilePointerEx(file_, size, nullptr, FILE_BEGIN);
  ::SetEndOfFile(file_);
  return false;
}

bool ToneRecFile::Overwrite(int32_t slot, const char* name, const uint8_t* tables) {
  char field[kToneNameBytes];
  NameField(name, field);
  return WriteAt(SlotOffset(slot), field, kToneNameBytes) && WriteAll(file_, tables, (uint32_t)recordSize_);
}

bool ToneRecFile::FreeSlot(int32_t slot) {
  const char zeros[kToneNameBytes] = {};
  // An empty name marks the slot as free. The tables stay in the file until the slot is used
  // again.
  return WriteAt(SlotOffset(slot), zeros, kToneNameBytes);
}

// ---- conversion ----

bool ConvertOlderTonePresets() {
  struct Record {
    char name[kToneNameBytes];
    uint8_t curve[256];
  };
  std::vector<Record> records;
  {
    // The inner block closes this handle before the move below, which could not replace the file
    // while it was open.
    ToneRecFile old(true);
    if (!old.IsOpen() || old.RecordSize() != 256) return false;
    try {
      for (int32_t slot = 0; slot < kToneSlotsListed; ++slot) {
        Record r{};
        if (!old.ReadName(slot, r.name)) break;
        // Free slots are dropped, so the new file has no gaps: old slots A, free, B become B in
        // slot 0 and A in slot 1.
        if (!r.name[0]) continue;
        r.name[kToneNameBytes - 1] = 0;
        uint8_t tables[1024];
        if (!old.ReadTables(slot, tables)) break;
        // ReadTables gives four equal copies of an older curve, so the first is enough.
        std::memcpy(r.curve, tables, 256);
        records.push_back(r);
      }
    } catch (...) {
      return false;  // nothing is lost: the old file is untouched
    }
  }
  const std::string path = TonePresetsPath(), fresh = path + ".new";
  ScopedHandle file(
      ::CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  bool ok = WriteAll(file.Get(), kToneMagic, kToneMagicBytes);
  // the last slot read comes first, as the older program's chain put them
  for (auto r = records.rbegin(); ok && r != records.rend(); ++r) {
    uint8_t tables[1024];
    for (int c = 0; c < 4; ++c) std::memcpy(tables + 256 * c, r->curve, 256);
    ok = WriteAll(file.Get(), r->name, kToneNameBytes) && WriteAll(file.Get(), tables, 1024);
  }
  // The data is flushed before the move, so that the old file is not given up for one whose
  // contents are still in the cache.
  ok = ::FlushFileBuffers(file.Get()) && ok;
  file.Reset();  // closed before the new file takes the old one's place
  if (ok) ok = ::MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) ::DeleteFileA(fresh.c_str());
  return ok;
}

// ---- the list dialog ----

DEFINE_RESPONSE_TABLE1(ToneListDlg, RDialog)
  EV_CHILD_NOTIFY(kName, EN_CHANGE, NameChanged),
  EV_CHILD_NOTIFY(kList, LBN_SELCHANGE, SelectionChanged),
  EV_CHILD_NOTIFY(kList, LBN_DBLCLK, DoubleClicked),
  EV_COMMAND(kDelete, CmDelete),
END_RESPONSE_TABLE;

ToneListDlg::ToneListDlg(TWindow* parent, bool loadMode, uint8_t* tables)
    : TWindow(parent, nullptr, nullptr),
      RDialog(parent, loadMode ? kLoadResource : kSaveResource),
      loadMode_(loadMode),
      tables_(tables) {
  SetPlacementByte(kPlaceCursor);
}

void ToneListDlg::SetupWindow() {
  RDialog::SetupWindow();
  // The limit leaves room for the terminator in the 20-byte field.
  if (!loadMode_) ::SendDlgItemMessageA(HWindow, kName, EM_LIMITTEXT, kToneNameBytes - 1, 0);
  {
    ToneRecFile probe(true);
    const bool older = probe.IsOpen() && probe.RecordSize() == 256;
    // Conversion replaces the file, so this handle must be gone by then.
    probe.Close();
    if (older) ConvertOlderTonePresets();  // when it cannot be converted the old records are listed as they are
  }
  // Opened again because a successful conversion changes the record size and the slot order.
  ToneRecFile file(true);
  HWND list = ::GetDlgItem(HWindow, kList);
  for (int32_t slot = 0; file.IsOpen() && slot < kToneSlotsListed; ++slot) {
    // One byte more than the field, so that a name without a terminator still ends in zero.
    char name[kToneNameBytes + 1] = {};
    if (!file.ReadName(slot, name)) break;
    if (!name[0]) {
      // Keeps the lowest free slot; -1 means that none was found among the listed slots.
      if (firstFree_ < 0) firstFree_ = slot;
      continue;
    }
    const LRESULT at = ::SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)name);
    // A name's place in the list need not match its slot, since free slots are skipped and
    // deleting moves later items up. The slot number is therefore kept with the item.
    if (at >= 0) ::SendMessageA(list, LB_SETITEMDATA, (WPARAM)at, slot);
  }
  ::EnableWindow(::GetDlgItem(HWindow, IDOK), FALSE);
  if (loadMode_) ::EnableWindow(::GetDlgItem(HWindow, kDelete), FALSE);
}

void ToneListDlg::EnableForSelection(bool on) {
  ::EnableWindow(::GetDlgItem(HWindow, IDOK), on);
  ::EnableWindow(::GetDlgItem(HWindow, kDelete), on);
}

void ToneListDlg::NameChanged() {
  if (!loadMode_) ::EnableWindow(::GetDlgItem(HWindow, IDOK), ::GetWindowTextLengthA(::GetDlgItem(HWindow, kName)) > 0);
}

void ToneListDlg::SelectionChanged() {
  if (loadMode_) EnableForSelection(::SendDlgItemMessageA(HWindow, kList, LB_GETCURSEL, 0, 0) >= 0);
}

void ToneListDlg::DoubleClicked() {
  if (loadMode_ && ::SendDlgItemMessageA(HWindow, kList, LB_GETCURSEL, 0, 0) >= 0) CmOk();
}

void ToneListDlg::CmDelete() {
  if (!loadMode_) return;
  const LRESULT at = ::SendDlgItemMessageA(HWindow, kList, LB_GETCURSEL, 0, 0);
  if (at < 0) return;
  const int32_t slot = (int32_t)::SendDlgItemMessageA(HWindow, kList, LB_GETITEMDATA, (WPARAM)at, 0);
  ToneRecFile file(false);
  // Records of an unconverted older file are listed but not deleted. For a file that could not be
  // opened, FreeSlot returns false and the list entry stays.
  if (file.RecordSize() == 1024 && file.FreeSlot(slot)) {
    ::SendDlgItemMessageA(HWindow, kList, LB_DELETESTRING, (WPARAM)at, 0);
    // The freed slot becomes the next one to fill if it lies below the one already known.
    if (firstFree_ < 0 || slot < firstFree_) firstFree_ = slot;
  }
  EnableForSelection(false);
}

bool ToneListDlg::Load() {
  const LRESULT at = ::SendDlgItemMessageA(HWindow, kList, LB_GETCURSEL, 0, 0);
  if (at < 0) return false;
  const int32_t slot = (int32_t)::SendDlgItemMessageA(HWindow, kList, LB_GETITEMDATA, (WPARAM)at, 0);
  // Read into a local buffer first, so a failed read leaves the caller's tables unchanged.
  uint8_t tables[1024];
  ToneRecFile file(true);
  if (!file.ReadTables(slot, tables)) return false;
  std::memcpy(tables_, tables, sizeof tables);
  return true;
}

// A save that cannot be made says so and leaves the dialog open; what the file held stays.
bool ToneListDlg::Save() {
  char name[kToneNameBytes] = {};
  ::GetDlgItemTextA(HWindow, kName, name, kToneNameBytes);
  ToneRecFile file(false);
  // An older file that could not be converted is refused here, because its slots have no room for
  // four tables.
  if (!file.IsOpen() || file.RecordSize() != 1024) {
    ShowMessageText(kSaveFailed);
    return false;
  }
  HWND list = ::GetDlgItem(HWindow, kList);
  const int at = FindCaseExactListString(list, name);
  // When the question returns false, the code goes on to a free or new slot, so the list can hold
  // the same name twice.
  if (at >= 0 && ProgramMessageBox(0, kReplaceQuestion)) {
    const int32_t slot = (int32_t)::SendMessageA(list, LB_GETITEMDATA, (WPARAM)at, 0);
    if (file.Overwrite(slot, name, tables_)) return true;
    ShowMessageText(kSaveFailed);
    return false;
  }
  bool ok;
  // Reusing a free slot keeps the file from growing, and works even when all 200 listed slots
  // exist.
  if (firstFree_ >= 0) {
    ok = file.Overwrite(firstFree_, name, tables_);
  } else if (file.SlotCount() >= kToneSlotsListed) {
    // a record past the listed slots could never be seen or loaded again
    ShowMessageText(kFileFull);
    return false;
  } else {
    ok = file.Append(name, tables_);
  }
  if (!ok) ShowMessageText(kSaveFailed);
  return ok;
}

void ToneListDlg::CmOk() {
  // Load or Save must succeed before the base class is called; otherwise the dialog stays open.
  if (loadMode_ ? !Load() : !Save()) return;
  RDialog::CmOk();
}
