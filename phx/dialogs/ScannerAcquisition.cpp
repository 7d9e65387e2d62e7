/*
 * Turns bitmaps left in named shared-memory mappings by a separate acquisition program into album
 * files or library parts. ScanIntoAlbum drives the work: it hands PhxTwain32::Scan two callbacks,
 * Run starts the program and waits, and TakePictures opens the mappings and passes on one
 * ScannedPicture at a time. The first callback learns the picture count and may ask for a format
 * through the save dialog; the second stores a picture. ScannedPicture works on the mapped bytes
 * themselves, so a picture is valid only inside the save callback, while its mapping is open. The
 * dialog's option word is kept in a file-level variable and offered again the next time.
 */
#include "phx/dialogs/ScannerAcquisition.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <imm.h>

#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxException.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/dialogs/PhotoImport.h"
#include "phx/core/base/HelpContext.h"
#include "phx/core/catalog/PartsLibrary.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/imaging/PhxParts.h"
#include "albumconverters/XTDList.h"
#include "platform/Scoped.h"
#include "platform/classlib/TXOwl.h"
#include "rtxtwio/RtxTwioProtocol.h"
#include "rtxtwio/TwioCaller.h"

namespace {

constexpr uint32_t kGreyMark = rtxtwio::kGreyMark;
constexpr size_t kDriverNameSize = rtxtwio::kDriverNameSize;

// Copying the bytes out lets a field be read at whatever alignment the header happens to have.
int32_t Int(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint16_t Short(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Converts dots per metre to dots per inch: 11811 * 0.0254 is 299.9994, which rounds to 300. Zero
// or a negative value counts as not given, and the screen's own figure is used.
uint32_t DotsPerInch(int32_t perMetre, int screenIndex) {
  if (perMetre > 0) return (uint32_t)std::lround(perMetre * 0.0254);
  ScopedGetDC screen(nullptr);
  const int dpi = ::GetDeviceCaps(screen.Get(), screenIndex);
  return (uint32_t)dpi;
}

}  // namespace

// VirtualQuery describes the run of pages from the page holding p, so the distance is taken from p
// itself: 4 bytes into a 0x1000-byte region gives 0xFFC. The result is rounded up to whole pages
// and can exceed the size the mapping was created with. Null, a failed query or uncommitted memory
// gives 0, which callers treat as too small.
size_t BytesToViewEnd(const void* p) {
  MEMORY_BASIC_INFORMATION info{};
  if (!p || ::VirtualQuery(p, &info, sizeof info) != sizeof info || info.State != MEM_COMMIT) return 0;
  const uintptr_t end = (uintptr_t)info.BaseAddress + info.RegionSize;
  return end > (uintptr_t)p ? (size_t)(end - (uintptr_t)p) : 0;
}

// ---- ScannedPicture ----------------------------------------------------------------------

ScannedPicture::ScannedPicture(uint8_t* bitmap, size_t available) {
  // Everything the header claims must lie inside the bytes available before any of it is
  // read further or changed.
  if (!bitmap || available < 16) ThrowMessage(IDS_DAMAGED_DATA);
  // The size field carries the grey mark beside the length, so the mark is masked off before the
  // length is used. The 16 bytes already checked cover the fields up to the bit count at offset
  // 14.
  const uint32_t sizeField = (uint32_t)Int(bitmap);
  const uint32_t headerSize = sizeField & ~kGreyMark;
  if (headerSize < 16 || headerSize > available) ThrowMessage(IDS_DAMAGED_DATA);
  const int32_t width = Int(bitmap + 4);
  const int32_t height = Int(bitmap + 8);
  const int bits = Short(bitmap + 14);
  if (bits == 16 || bits == 32) ThrowMessage(IDS_SCAN_COLOURS);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) ThrowMessage(IDS_DAMAGED_DATA);
  // The sign of the height gives the row order, so negative values are legal. INT32_MIN is refused
  // because its positive counterpart does not fit the 32-bit height of the image record.
  if (width <= 0 || height == 0 || height == INT32_MIN) ThrowMessage(IDS_DAMAGED_DATA);
  const int64_t rows = height < 0 ? -(int64_t)height : height;
  // The count of colours used exists only in headers of at least 36 bytes. Zero or a missing field
  // means a full table, so a 4-bit picture then has 16 entries, taking 64 bytes.
  const uint32_t used = headerSize >= 36 ? (uint32_t)Int(bitmap + 32) : 0;
  uint64_t colours = 0;
  if (bits <= 8) {
    if (used > (1u << bits)) ThrowMessage(IDS_DAMAGED_DATA);
    colours = used ? used : (1u << bits);
  }
  // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, giving 271 / 32 * 4 = 32 bytes.
  // The sums are done in 64 bits, where even the largest width, depth and height accepted above
  // cannot wrap and slip past the size check.
  const uint64_t sourceRowBytes = ((uint64_t)width * bits + 31) / 32 * 4;
  const uint64_t total = headerSize + colours * 4 + sourceRowBytes * (uint64_t)rows;
  if (sourceRowBytes > INT32_MAX || total > available) ThrowMessage(IDS_DAMAGED_DATA);

  const bool grey = bits == 8 && (sizeField & kGreyMark);
  const uint8_t* colourTable = bitmap + headerSize;
  uint8_t* pixels = bitmap + headerSize + colours * 4;
  // Only 4-bit pictures change depth, so the output row size is worked out apart from the source
  // row size. Five 4-bit pixels take a 4-byte source row but an 8-byte output row.
  const int outBits = bits == 4 ? 8 : bits;
  image_.flags = grey ? kImageGrey : 0;
  image_.bits = (uint16_t)outBits;
  image_.width = width;
  image_.height = (int32_t)rows;
  image_.rowBytes = (int32_t)(((int64_t)width * outBits + 31) / 32 * 4);
  image_.pixelBytes = (int32_t)((int64_t)image_.rowBytes * rows);
  // The resolution fields at offsets 24 and 28 are read only when the header is long enough to
  // contain them; otherwise 0 selects the screen's resolution.
  dpi_[0] = DotsPerInch(headerSize >= 28 ? Int(bitmap + 24) : 0, LOGPIXELSX);
  dpi_[1] = DotsPerInch(headerSize >= 32 ? Int(bitmap + 28) : 0, LOGPIXELSY);

  if (grey) {
    // A grey picture gets a plain ramp in which entry i has the level i. The stored colour table
    // is not read, though its size still counts in finding the pixels.
    palette_.resize(256);
    for (int i = 0; i < 256; ++i) palette_[i] = PaletteEntry{(uint8_t)i, (uint8_t)i, (uint8_t)i, (uint8_t)i};
  } else if (bits <= 8) {
    // 4-bit and 8-bit palettes are filled up to full size, so that each possible pixel value has
    // an entry. An 8-bit picture with 10 stored colours gets 256 entries, of which 10 to 255 are
    // black.
    const int entries = bits == 1 ? (int)colours : (1 << bits);
    palette_.resize(entries);
    for (int i = 0; i < entries; ++i) {
      palette_[i] = PaletteEntry{(uint8_t)i, 0, 0, 0};
      if ((uint64_t)i < colours) {
        const uint8_t* q = colourTable + 4 * i;  // blue, green, red, reserved
        palette_[i].red = q[2];
        palette_[i].green = q[1];
        palette_[i].blue = q[0];
      }
    }
  }
  image_.paletteCount = (int32_t)palette_.size();
  // The record borrows the vector's storage, so palette_ must not be resized after this, and the
  // record must not outlive this object.
  image_.palette = palette_.empty() ? nullptr : palette_.data();

  // ReverseRows works from these three fields, so they must be set before it is called. The 4-bit
  // unpacking comes after the turn and therefore reads rows that are already top to bottom.
  rows_ = pixels;
  sourceRowBytes_ = (int32_t)sourceRowBytes;
  rowCount_ = (int32_t)rows;
  if (height > 0) ReverseRows();  // the first row becomes the top one
  if (bits == 4) {
    pixels_.assign((size_t)image_.pixelBytes, 0);
    for (int32_t y = 0; y < rowCount_; ++y) {
      const uint8_t* from = pixels + (size_t)y * sourceRowBytes_;
      uint8_t* to = pixels_.data() + (size_t)y * image_.rowBytes;
      // The left pixel of each pair is in the high half of the byte: 0x3A becomes 3, then 10.
      for (int32_t x = 0; x < width; ++x) to[x] = (x & 1) ? (from[x / 2] & 0x0F) : (from[x / 2] >> 4);
    }
    image_.pixels = pixels_.data();
  } else {
    image_.pixels = pixels;
  }
  // The key colour is white in the form the pixels use: a grey level, a palette index or a full
  // RGB value. The palette must already be in the record for the nearest-colour search.
  if (grey) image_.keyColour = 255;
  else if (bits <= 8) image_.keyColour = NearestPaletteIndex(image_, 255, 255, 255);
  else image_.keyColour = 0xFFFFFF;
}

// Turns the rows back so that the mapping holds them in their first order again. This writes to
// the mapped bytes, so the view must still be open when the object ends.
ScannedPicture::~ScannedPicture() {
  if (reversed_) ReverseRows();
}

// Swaps rows from both ends towards the middle: of five rows, 0 and 4 then 1 and 3 change places,
// and row 2 stays. A second call undoes the first, which is why the flag is toggled rather than
// set.
void ScannedPicture::ReverseRows() {
  std::vector<uint8_t> swap((size_t)sourceRowBytes_);
  for (int32_t top = 0, bottom = rowCount_ - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = rows_ + (size_t)top * sourceRowBytes_;
    uint8_t* b = rows_ + (size_t)bottom * sourceRowBytes_;
    std::memcpy(swap.data(), a, swap.size());
    std::memcpy(a, b, swap.size());
    std::memcpy(b, swap.data(), swap.size());
  }
  reversed_ = !reversed_;
}

// ---- FileMap -----------------------------------------------------------------------------

FileMap::FileMap(const char* name, DWORD access) {
  // A failed open leaves the view empty as well, so the single test below covers both failures. A
  // length of 0 maps the whole object, whose size then has to be found from the view.
  handle_.Reset(::OpenFileMappingA(access, TRUE, name));
  if (handle_) view_.Reset(::MapViewOfFile(handle_.Get(), access, 0, 0, 0));
  if (!view_) throw TXOutOfMemory();
  size_ = BytesToViewEnd(view_.Get());
}

FileMap::~FileMap() = default;

// ---- PhxTwain32 --------------------------------------------------------------------------

HWND PhxTwain32::ProgramWindow() { return rtxtwio::CallerRun::ProgramWindow(); }

void BringScannerProgramToFront() {
  if (HWND program = rtxtwio::CallerRun::ProgramWindow()) ::SetForegroundWindow(program);
}

namespace {
// A borrowed pointer: setting it neither frees the previous object nor takes ownership of the new
// one.
PhxTwain32* gApplicationTwain = nullptr;
}  // namespace

void SetApplicationTwain(PhxTwain32* twain) { gApplicationTwain = twain; }
PhxTwain32* ApplicationTwain() { return gApplicationTwain; }

// Whether a TWAIN library is installed is looked up once here; a library added later is not
// noticed by this object.
PhxTwain32::PhxTwain32(std::string programFolder, HWND mainWindow, std::string title)
    : folder_(std::move(programFolder)), main_(mainWindow), title_(std::move(title)),
      available_(IsTwainLibraryInstalled()) {}

PhxTwain32::~PhxTwain32() = default;

// driverMapping_ tells Run to create the mapping through which the name comes back, and it is set
// only for the length of that call. The name is copied without its terminating zero, at most 33
// characters, which is why the buffer must arrive zero-filled. After a failed run the cleared name
// copies nothing.
void PhxTwain32::SelectSource(char* name) {
  if (!available_) return;
  if (name) std::memset(driverName_, 0, sizeof driverName_);
  driverMapping_ = name != nullptr;
  Run(rtxtwio::kSelectSwitch, nullptr);
  driverMapping_ = false;
  if (name) std::memcpy(name, driverName_, strnlen(driverName_, sizeof driverName_ - 1));
}

// The buffer is left untouched when no TWAIN library is available. Otherwise the name is copied
// without a terminating zero, as in SelectSource, so this buffer should be zero-filled too.
void PhxTwain32::GetCurrentSource(char* name) {
  std::memset(driverName_, 0, sizeof driverName_);
  if (!available_) return;
  driverMapping_ = true;
  Run(rtxtwio::kReportSwitch, nullptr);
  driverMapping_ = false;
  std::memcpy(name, driverName_, strnlen(driverName_, sizeof driverName_ - 1));
}

bool PhxTwain32::Scan(const std::function<void(int, const ScannedPicture&)>& save) {
  if (!available_) return false;
  return Run(rtxtwio::kAcquireSwitch, &save);
}

bool PhxTwain32::Scan(const std::function<bool(int32_t)>& start,
                      const std::function<void(int, const ScannedPicture&)>& save) {
  if (!available_) return false;
  // Lends the callback to TakePictures, which Run calls before returning. The pointer is cleared
  // afterwards because it refers to the caller's object, and the other Scan must find it null.
  start_ = &start;
  const bool result = Run(rtxtwio::kAcquireSwitch, &save);
  start_ = nullptr;
  return result;
}

// Mapping 0 starts with a 4-byte picture count followed by the first bitmap; the later mappings
// hold a bitmap alone. With a count of 3, the bitmaps are at offset 4 of mapping 0 and at the
// start of mappings 1 and 2. If mapping 0 cannot be opened the result is a quiet false, while a
// later mapping that fails throws and is reported by Run.
bool PhxTwain32::TakePictures(const std::function<void(int, const ScannedPicture&)>& save) {
  std::unique_ptr<FileMap> first;
  try {
    first = std::make_unique<FileMap>((std::string(rtxtwio::kPictureMappingPrefix) + "0").c_str(), FILE_MAP_ALL_ACCESS);
  } catch (...) {
    return false;
  }
  if (first->Size() < 4) return false;
  const int32_t count = Int(first->View());
  if (count <= 0 || count > kMaxScannedPictures) return false;
  // Stored before start_ is called, so PictureCount already answers correctly inside that
  // callback.
  count_ = count;
  if (start_ && *start_ && !(*start_)(count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    // Must be declared before the picture: locals end in reverse order, so ~ScannedPicture can
    // still turn the rows back before the view is unmapped.
    std::unique_ptr<FileMap> other;
    uint8_t* bitmap;
    size_t available;
    if (i == 0) {
      // The count lies in shared memory and may have changed while start_ ran, so it is read again
      // here. The loop itself keeps to the local copy checked earlier.
      if (Int(first->View()) > kMaxScannedPictures) break;
      bitmap = first->View() + 4;
      available = first->Size() - 4;
    } else {
      char name[32];
      std::snprintf(name, sizeof name, rtxtwio::kPictureMappingFormat, rtxtwio::kPictureMappingPrefix, (int)i);
      other = std::make_unique<FileMap>(name, FILE_MAP_ALL_ACCESS);
      bitmap = other->View();
      available = other->Size();
    }
    // A bitmap that is refused throws out of the loop into Run, so the pictures after it are not
    // handed over.
    ScannedPicture picture(bitmap, available);
    save((int)i, picture);
  }
  return true;
}

// A null `save` marks a run that only selects or reports a source, which also decides the failure
// message. Exceptions from the pictures or callbacks stop here and become a message and a false
// result.
bool PhxTwain32::Run(const char* switchText, const std::function<void(int, const ScannedPicture&)>* save) {
  const bool scanning = save != nullptr;
  const unsigned failure = scanning ? IDS_SCAN_FAILED : IDS_SCANNER_NOT_SELECTED;
  HANDLE driverMap = nullptr;
  if (driverMapping_) {
    // Created before the program starts, so that the name exists when the program looks for it. A
    // new mapping of this kind is filled with zeros, so a name never written reads back as empty.
    driverMap = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kDriverNameSize, rtxtwio::kDriverNameMapping);
  }
  // Declared before the run, so the mapping is closed only after the run has ended.
  ScopedHandle driverMapOwner(driverMap);
  // The acquisition program is started hidden and never left running (the run's owner).
  rtxtwio::CallerRun run(folder_, switchText, main_, title_.c_str());
  if (!run.Started()) {
    ShowMessageRes(failure, main_);
    return false;
  }
  bool result = false;
  try {
    PhxMonitoringLock monitoring;
    const bool picturesReady = run.Wait();
    // Pictures are taken while `run` is still in scope, because a named mapping disappears once
    // its last handle is closed.
    if (scanning) {
      result = picturesReady && TakePictures(*save);
    } else {
      if (driverMapping_ && driverMap) {
        FileMap name(rtxtwio::kDriverNameMapping, FILE_MAP_ALL_ACCESS);
        // The view's size is rounded up to whole pages, so the copy is limited to the 34 bytes of
        // driverName_. The last byte is then zeroed because the other process need not have ended
        // the string.
        std::memcpy(driverName_, name.View(), std::min(name.Size(), sizeof driverName_));
        driverName_[sizeof driverName_ - 1] = 0;
      }
      result = true;
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e, main_);
    result = false;
  } catch (...) {
    ShowMessageRes(failure, main_);
    result = false;
  }
  return result;
}

// ---- the save dialog ---------------------------------------------------------------------

namespace {
// Shared by all save dialogs of the process; CmOk writes it and the next dialog starts from it.
uint32_t gLastOption = 0;
constexpr DWORD kSaveDialogHelpTopicKey = IDD_TWAIN_SAVE;
}  // namespace

DEFINE_RESPONSE_TABLE1(TwainSaveDialog, RDialog)
  EV_COMMAND(IDC_TS_DETAILS, CmDetails),
  EV_COMMAND(IDHELP, CmHelp),
  EV_CHILD_NOTIFY(IDC_TS_FORMAT, CBN_SELCHANGE, FormatChanged),
END_RESPONSE_TABLE;

uint32_t TwainSaveDialog::LastOption() { return gLastOption; }
void TwainSaveDialog::SetLastOptionForTesting(uint32_t option) { gLastOption = option; }

TwainSaveDialog::TwainSaveDialog(TWindow* parent, XTDList& formats, const char* saveType)
    : TWindow(parent, nullptr, nullptr), RDialog(parent, IDD_TWAIN_SAVE), formats_(formats), option_(gLastOption) {
  std::snprintf(saveType_, sizeof saveType_, "%s", saveType ? saveType : "");
}

// One converter can fill several entries, one for each extension, so each entry's item data holds
// the converter's index. extensions_ is indexed by combo position, so the list must keep the order
// of insertion. An entry that cannot be added is skipped before the push, which keeps the two in
// step.
void TwainSaveDialog::SetupWindow() {
  RDialog::SetupWindow();
  HWND h = GetHandle();
  HWND combo = ::GetDlgItem(h, IDC_TS_FORMAT);
  ::ImmAssociateContext(combo, nullptr);  // a list of formats takes no input method
  ::SendDlgItemMessageA(h, IDC_TS_TITLE, EM_LIMITTEXT, 61, 0);
  int match = -1;
  for (int i = 0; i < formats_.Count(); ++i) {
    XTDProc* proc = formats_.At(i);
    if (!proc || !proc->Supports(XTND_CMD_WRITE_WITH_OPTION)) continue;
    std::string extension;
    for (int e = 0; proc->Extension(e, extension); ++e) {
      char text[128];
      std::snprintf(text, sizeof text, "%s (*%s)", proc->Description(), extension.c_str());
      const int at = (int)::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)text);
      if (at < 0) continue;
      ::SendMessageA(combo, CB_SETITEMDATA, at, (LPARAM)i);
      const std::string bare = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
      extensions_.push_back(bare);
      if (match < 0 && ::lstrcmpiA(bare.c_str(), saveType_) == 0) match = at;
    }
  }
  FitComboLists();
  // Without a match for the incoming save type the first entry is chosen; with an empty list, -1
  // leaves nothing selected.
  selected_ = match >= 0 ? match : (extensions_.empty() ? -1 : 0);
  ::SendMessageA(combo, CB_SETCURSEL, selected_, 0);
  UpdateControls();
  MoveTo(0x40000000, 0x40000000);
}

// Gives null when nothing is selected or the stored index is no longer within the list. The
// position is filled in even then, as -1 for no selection, so CmOk can test it separately.
XTDProc* TwainSaveDialog::Selected(int* position) const {
  HWND combo = ::GetDlgItem(GetHandle(), IDC_TS_FORMAT);
  const int at = (int)::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (position) *position = at;
  if (at < 0) return nullptr;
  const LRESULT index = ::SendMessageA(combo, CB_GETITEMDATA, at, 0);
  if (index == CB_ERR || index < 0 || index >= formats_.Count()) return nullptr;
  return formats_.At((int)index);
}

void TwainSaveDialog::UpdateControls() {
  XTDProc* proc = Selected();
  const bool titled = proc && (proc->Info().flags & XTND_FLAG_TITLE);
  const bool details = proc && proc->Supports(XTND_CMD_WRITE_OPTIONS_DIALOG);
  EnableItem(IDC_TS_TITLE_LABEL, titled);
  EnableItem(IDC_TS_TITLE, titled);
  EnableItem(IDC_TS_DETAILS, details);
}

// Setting the selection by message sends no CBN_SELCHANGE, so the option word carried over from
// the last dialog survives SetupWindow and is dropped only here.
void TwainSaveDialog::FormatChanged() {
  // Another format's options mean something else.
  option_ = 0;
  selected_ = (int)::SendDlgItemMessageA(GetHandle(), IDC_TS_FORMAT, CB_GETCURSEL, 0, 0);
  UpdateControls();
}

void TwainSaveDialog::CmDetails() {
  XTDProc* proc = Selected();
  if (!proc || !proc->Supports(XTND_CMD_WRITE_OPTIONS_DIALOG)) return;
  // The converter edits a copy, so a cancelled or failing options dialog leaves option_ as it was.
  uint32_t option = option_;
  bool accepted = false;
  {
    PhxWndInputLock lock(GetHandle());
    try {
      accepted = proc->WriteOptionsDialog(&option, GetHandle());
    } catch (...) {
      ShowCaughtException(GetHandle());
    }
  }
  if (accepted) option_ = option;
}

void TwainSaveDialog::CmOk() {
  HWND h = GetHandle();
  // The title box is enabled only for formats that store a title. For the others title_ keeps its
  // initial empty value, whatever text is still in the box.
  if (::IsWindowEnabled(::GetDlgItem(h, IDC_TS_TITLE))) {
    std::memset(title_, 0, sizeof title_);
    ::GetDlgItemTextA(h, IDC_TS_TITLE, title_, sizeof title_);
  }
  int position = -1;
  Selected(&position);
  if (position >= 0 && position < (int)extensions_.size()) {
    std::memset(saveType_, 0, sizeof saveType_);
    std::snprintf(saveType_, sizeof saveType_, "%s", extensions_[position].c_str());
    // The option word becomes the shared one only on OK with a valid selection; Cancel leaves the
    // earlier word in place.
    gLastOption = option_;
  }
  RDialog::CmOk();
}

void TwainSaveDialog::CmHelp() {
  if (HelpContext::HelpPath().empty()) return;  // no help file: nothing to show
  const DWORD topic = HelpTopicForControl(kSaveDialogHelpTopicKey);
  if (!topic) return;
  HelpContext(topic, nullptr).ShowTopic(GetHandle());
  helpShown_ = true;
}

void TwainSaveDialog::CleanupWindow() {
  // Help is closed only if this dialog opened it, and before the base class cleans up the window
  // whose handle is passed.
  if (helpShown_) HelpContext(HelpTopicForControl(kSaveDialogHelpTopicKey), nullptr).Quit(GetHandle());
  RDialog::CleanupWindow();
}

// The choice is changed only after OK, so a cancelled dialog keeps the caller's values.
bool RunTwainSaveDialog(TWindow* parent, XTDList& formats, ScanSaveChoice& choice) {
  if (parent && parent->GetHandle()) ::SetForegroundWindow(parent->GetHandle());
  TwainSaveDialog dialog(parent, formats, choice.saveType);
  if (dialog.Execute() != IDOK) return false;
  std::memset(choice.saveType, 0, sizeof choice.saveType);
  std::snprintf(choice.saveType, sizeof choice.saveType, "%s", dialog.SaveType());
  // Copies the full 64 bytes, so this array and the dialog's title_ must stay the same size.
  std::memcpy(choice.title, dialog.Title(), sizeof choice.title);
  choice.option = TwainSaveDialog::LastOption();
  return true;
}

// ---- saving into an album ----------------------------------------------------------------

bool CanScanIntoAlbum(const PhxCategory& album) {
  if (album.Kind() == kFolderAlbum) return true;
  return album.Kind() == kPartsAlbum && album.Record().subKind == 0;
}

// The number is not moved past the name returned. Once that part is in the library the next search
// finds it taken and goes on, while a part that failed leaves its number to be used again.
std::string NextPartName(int& number, const std::function<bool(const char*)>& taken) {
  for (;; ++number) {
    char name[32];
    std::snprintf(name, sizeof name, number < 1000 ? "PHOTO%03d" : "PHOTO%d", number);
    if (!taken(name)) return name;
  }
}

namespace {

// A picture written while the scans are saved lets the window paint meanwhile.
void XTND_CALL PumpWhileWriting(int32_t, int32_t) {
  // Takes messages for all windows of the thread, not only paint messages, so other handlers can
  // run in the middle of a write.
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace

bool ScanIntoAlbum(PhxTwain32& twain, PhxCategory& album, XTDList& formats, char* saveType,
                   const std::function<bool(ScanSaveChoice&)>& ask, const std::function<void()>& reload) {
  if (!twain.IsAvailable() || !CanScanIntoAlbum(album) || !album.CheckReachable(true)) return false;
  const bool parts = album.Kind() == kPartsAlbum;
  std::string library;
  if (parts && !album.GetLibraryPath(library)) return false;
  ScanSaveChoice choice{};
  std::snprintf(choice.saveType, sizeof choice.saveType, "%s", saveType && *saveType ? saveType : "JPG");
  PhxErrorLog errors;
  errors.SetTitle("以下の%sが登録できませんでした。", album.Kind());
  std::unique_ptr<Progress> progress;
  int number = 1;
  int32_t count = 0;
  // Called by TakePictures once the count is known and before the first picture is handed over. A
  // folder album needs `ask` to agree, and a missing `ask` counts as a refusal; parts albums go
  // straight on. The progress display is made after the dialog, so a cancelled scan never creates
  // one.
  auto start = [&](int32_t n) {
    count = n;
    if (!parts) {
      if (!ask || !ask(choice)) return false;
      if (saveType) {
        std::memset(saveType, 0, 256);
        std::snprintf(saveType, 256, "%s", choice.saveType);
      }
    }
    progress = std::make_unique<Progress>(parts ? " 部品の保存中... " : " 画像の保存中... ", n);
    return true;
  };
  auto saveFile = [&](const ScannedPicture& picture) {
    const std::string path = NextPhotoPath(album.PathText(), number, choice.saveType);
    const std::string name = GetFileNameOf(path.c_str());
    Progress::SetMessage(name.c_str(), Progress::kSave);
    try {
      char title[64];
      std::memcpy(title, choice.title, sizeof title);
      title[sizeof title - 1] = 0;
      WriteImageWithOptionEx(formats, path.c_str(), title, picture.Image(), picture.Resolutions(), choice.option,
                             PumpWhileWriting);
      album.AddPicture(path.c_str());
      if (reload) reload();
    } catch (const std::exception& e) {
      // Reached also when adding to the album or reloading fails after the write, so the file does
      // not remain without a listed picture. The error is collected rather than passed on, which
      // lets the next picture proceed.
      if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) ::DeleteFileA(path.c_str());
      errors.AddException(ExceptionText(e).c_str(), name.c_str());
    }
  };
  auto savePart = [&](const ScannedPicture& picture) {
    std::string name;
    // Stays -1 until the library has accepted the part, which tells the handler below whether
    // there is anything to take out.
    int slot = -1;
    try {
      name = NextPartName(number, [&](const char* n) { return FindPartInFile(library.c_str(), n) >= 0; });
      Progress::SetMessage(name.c_str(), Progress::kRegister);
      slot = AddPictureToPartsFile(library.c_str(), name.c_str(), picture.Image());
      if (slot < 0) PhxParts::Throw(1);
      std::unique_ptr<PartsLibrary> opened = OpenPartsLibrary(library.c_str());
      // The slot identifies the part, while the calls that follow need its index, so the index is
      // looked up afresh in each opened copy of the library.
      const int index = opened->IndexOfSlot(slot);
      if (index < 0) ThrowMessage(kMsgInternalError);
      album.NewItem(*opened, index, std::string(), PhxKeyword(), 0);
      if (reload) reload();
    } catch (const std::exception& e) {
      // The part goes again, so that the library holds nothing its album does not list.
      if (slot >= 0) {
        try {
          PhxParts written(library.c_str(), 1);
          const int index = written.IndexOfSlot(slot);
          // A failure during this removal is swallowed so that the original error is still the one
          // listed below.
          if (index >= 0) written.Delete(index);
        } catch (...) {
        }
      }
      errors.AddException(ExceptionText(e).c_str(), name.c_str());
    }
  };
  const bool result = twain.Scan(start, [&](int index, const ScannedPicture& picture) {
    if (parts) savePart(picture);
    else saveFile(picture);
    // The index starts at 0, so the first of three pictures reports step 1 of 3. Pictures whose
    // errors were collected count as steps too.
    Progress::Step(index + 1, count);
  });
  // Done once after the whole scan rather than for each part. The count stays 0 unless `start`
  // ran, so a scan that brought no pictures leaves the stamp alone.
  if (parts && count > 0 && album.Record().subKind == 0) album.RefreshLibraryStamp();
  return result;
}
