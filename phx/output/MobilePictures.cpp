/*
 * Turns one catalog picture into a small file for a mobile terminal. RunMobileDialog edits a copy
 * of the stored settings, puts it back on OK and calls ConvertEntryForMobile, which loads,
 * shrinks, reduces and writes the picture and then compares the file's size with the limit. The
 * preview loads through LoadMobileImage as well, so it shows the pixels that would be handed to
 * the converter. The size limit is a single number of tenths in the edit field and two numbers,
 * kilobytes and tenths, in the MobileRecord.
 */
#include "albumbase/PhxStrings.h"
#include "phx/output/MobilePictures.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "phx/controls/PhxPictureControl.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/dialogs/FolderDialogs.h"
#include "albumpicture/ColorReducer.h"
#include "albumconverters/ImageFileOps.h"
#include "albumconverters/XTDList.h"
#include "phx/output/OutputFolder.h"
#include "phx/output/OutputShared.h"
#include "phx/windows/PhxPane.h"
#include "platform/classlib/TApplication.h"

namespace {

constexpr unsigned kAskOverwrite = 12924;
constexpr int kHelpButton = 9;
constexpr char kCannotCreate[] = "出力先のフォルダを作成できませんでした。";

const uint32_t kBlackWhite[] = {0x000000, 0xFFFFFF};
const uint32_t kFourGreys[] = {0x000000, 0x606060, 0xC0C0C0, 0xFFFFFF};

// The colour count chooses the path in LoadMobileImage: a picture whose depth already gives that
// count is not reduced, and a count above 256 needs no palette. A null palette means that one is
// made from the picture. The option word goes to the converter as it is.
struct MobileFormat {
  const char* name;
  const char* extension;
  uint32_t colours;
  const uint32_t* palette;
  int paletteCount;
  uint32_t option;
};
// The row number is the format stored in MobileRecord and named by kTerminals, so moving a row
// changes what saved settings mean.
const MobileFormat kFormats[kMobileFormats] = {
    {"BMP(ﾓﾉｸﾛ)", ".bmp", 2, kBlackWhite, 2, 0x14},
    {"BMP(256色)", ".bmp", 256, nullptr, 0, 0x22},
    {"GIF(2階調)", ".gif", 2, kBlackWhite, 2, 3},
    {"GIF(4階調)", ".gif", 4, kFourGreys, 4, 3},
    {"GIF(256色)", ".gif", 256, nullptr, 0, 1},
    {"PNG(256色)", ".png", 256, nullptr, 0, 0x83001},
    {"JPEG", ".jpg", 16777216, nullptr, 0, 0x30},
};

// The format is a row of kFormats. Kilobytes and tenths form one limit: 4 and 5 mean 4.5.
struct MobileTerminal {
  const char* name;
  int32_t format, width, height, kilobytes, tenths;
};
const MobileTerminal kTerminals[kMobileTerminals] = {
    {"iﾓｰﾄﾞ/ﾓﾉｸﾛ", 2, 94, 72, 4, 5},  {"iﾓｰﾄﾞ/ｶﾗｰ", 4, 94, 72, 4, 5},
    {"ezweb/ﾓﾉｸﾛ", 0, 96, 78, 1, 0},  {"ezweb/ｶﾗｰ", 5, 96, 96, 7, 0},
    {"JSky", 5, 96, 98, 5, 5},        {"H\"/ﾓﾉｸﾛ", 0, 192, 130, 3, 0},
    {"feel H\"/ｶﾗｰ", 1, 192, 130, 50, 0},
};

// The limit as the field shows it: "%d.%d", so "1.0" keeps its tenth.
std::string TenthsText(int value) {
  char text[32];
  // 45 becomes "4.5" and 10 becomes "1.0".
  std::snprintf(text, sizeof text, "%d.%d", value / 10, value % 10);
  return text;
}

// The accessors below rely on the null answer for a number outside the table, such as the -1 of an
// empty list selection, and give null or 0 themselves.
const MobileFormat* Format(int index) { return index >= 0 && index < kMobileFormats ? &kFormats[index] : nullptr; }

HWND MainWindow() { return GetMainWindowHandle(); }

TWindow* MainTWindow() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

// Null when the entry has no album or the album no catalog; ConvertEntryForMobile then reports the
// format as not writable.
XTDList* FormatsOf(PhxItemInfo& entry) {
  PhxCategory* album = entry.Album();
  PhxData* catalog = album ? album->Catalog() : nullptr;
  return catalog ? catalog->Formats() : nullptr;
}

// A 24-bit picture reduced onto a palette: the fixed one, or 256 colours made from it by
// median cut; a two-colour result is repacked to 1 bit a pixel.
void ReduceColours(ImageRecord& picture, const uint32_t* fixed, int fixedCount) {
  auto reducer = std::make_unique<ColorReducer>();
  reducer->Init();
  if (fixed) {
    for (int i = 0; i < fixedCount; ++i)
      reducer->AddColor(int(fixed[i] >> 16) & 255, int(fixed[i] >> 8) & 255, int(fixed[i]) & 255);
  } else {
    for (int32_t y = 0; y < picture.height; ++y) {
      const uint8_t* row = picture.pixels + size_t(y) * size_t(picture.rowBytes);
      // The pixels lie in the order blue, green, red, so red is at 3 * x + 2. Rows are stepped by
      // rowBytes because they can carry padding.
      for (int32_t x = 0; x < picture.width; ++x) reducer->AddColor(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
  }
  uint8_t rgb[3 * 256] = {};
  const int made = reducer->MakePalette(rgb, fixed ? fixedCount : 256);
  // Fewer colours than requested may be made; at least one is kept so that the palette is not
  // empty.
  const int colours = std::max(made, 1);
  ImageRecord reduced;
  ClearImage(reduced);
  reduced.bits = 8;
  reduced.width = picture.width;
  reduced.height = picture.height;
  reduced.rowBytes = RowBytes(uint32_t(picture.width), 8);
  reduced.pixelBytes = reduced.rowBytes * reduced.height;
  reduced.paletteCount = colours;
  AllocImage(reduced);
  try {
    for (int i = 0; i < colours; ++i) reduced.palette[i] = {uint8_t(i), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    const uint32_t key = picture.keyColour;
    // In the 24-bit picture the key colour is a colour value, in the indexed one it is a palette
    // index, so it has to be looked up in the new palette.
    reduced.keyColour = uint32_t(reducer->Lookup(int(key >> 16) & 255, int(key >> 8) & 255, int(key) & 255));
    DitherToPalette(reduced, picture);
  } catch (...) {
    // The source picture is still whole at this point and stays with the caller; only the new
    // buffer is released.
    FreeImage(reduced);
    throw;
  }
  FreeImage(picture);
  // This copies the record with its pixel pointer, so the buffer now belongs to picture and
  // reduced must not be freed.
  picture = reduced;
  // The test is on the number of colours made, so a 256-colour format also ends at 1 bit when its
  // palette comes out with two entries.
  if (colours != 2) return;
  // Two colours: one bit a pixel, index 0 as bit 0, most significant bit first.
  ImageRecord mono;
  ClearImage(mono);
  mono.bits = 1;
  mono.width = picture.width;
  mono.height = picture.height;
  mono.rowBytes = RowBytes(uint32_t(picture.width), 1);
  mono.pixelBytes = mono.rowBytes * mono.height;
  mono.paletteCount = 2;
  AllocImage(mono);
  // The key colour is already an index into the two entries, which keep their order, so it carries
  // over unchanged.
  mono.keyColour = picture.keyColour;
  mono.palette[0] = picture.palette[0];
  mono.palette[1] = picture.palette[1];
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint8_t* s = picture.pixels + size_t(y) * size_t(picture.rowBytes);
    uint8_t* d = mono.pixels + size_t(y) * size_t(mono.rowBytes);
    // The loop below only sets bits, so the row has to start at zero. For x = 10 it sets 0x80 >> 2
    // = 0x20 in byte 1.
    std::memset(d, 0, size_t(mono.rowBytes));
    for (int32_t x = 0; x < picture.width; ++x)
      if (s[x]) d[x / 8] = uint8_t(d[x / 8] | (0x80 >> (x % 8)));
  }
  FreeImage(picture);
  picture = mono;
}

// A picture that already fits is left untouched, which spares it a needless resampling; smaller
// ones are not enlarged.
void ResizeIfNeeded(ImageRecord& picture, const MobileRecord& s) {
  int32_t w = picture.width, h = picture.height;
  FitMobileSize(w, h, s.width, s.height);
  if (w != picture.width || h != picture.height) ResizeImageTo(picture, w, h);
}

}  // namespace

const char* MobileFormatName(int index) { return Format(index) ? Format(index)->name : nullptr; }
const char* MobileFormatExtension(int index) { return Format(index) ? Format(index)->extension : nullptr; }
uint32_t MobileFormatColours(int index) { return Format(index) ? Format(index)->colours : 0; }
const uint32_t* MobileFormatPalette(int index, int& count) {
  // The count is written in every case: it is 0 both for an unknown format and for one without a
  // fixed palette.
  count = Format(index) ? Format(index)->paletteCount : 0;
  return Format(index) ? Format(index)->palette : nullptr;
}
uint32_t MobileFormatOption(int index) { return Format(index) ? Format(index)->option : 0; }
const char* MobileTerminalName(int index) {
  return index >= 0 && index < kMobileTerminals ? kTerminals[index].name : nullptr;
}
bool MobileTerminalDefaults(int index, MobileRecord& record) {
  // On failure the record is left as it was. On success only the format, size and limit are set;
  // the terminal number and the folder remain the caller's.
  if (!MobileTerminalName(index)) return false;
  const MobileTerminal& t = kTerminals[index];
  record.format = t.format;
  record.width = t.width;
  record.height = t.height;
  record.limitKilobytes = t.kilobytes;
  record.limitTenths = t.tenths;
  return true;
}

// The reference leads into the preference block itself, so assigning to it changes the stored
// settings.
MobileRecord& MobileSettings() { return GetPreferenceBlocks().mobile; }

void FitMobileSize(int32_t& w, int32_t& h, int32_t maxWidth, int32_t maxHeight) {
  // The width is fitted first, then the height of the result: 480 x 640 in 94 x 72 becomes 94 x
  // 125 and then 54 x 72.
  if (maxWidth < w) {
    h = int32_t(int64_t(h) * maxWidth / w);
    w = maxWidth;
  }
  if (maxHeight < h) {
    w = int32_t(int64_t(w) * maxHeight / h);
    h = maxHeight;
  }
  // Keeps a thin picture alive: 2000 x 10 at width 94 would otherwise get height 0.
  w = std::max(w, 1);
  h = std::max(h, 1);
}

void KilobytesAndTenths(uint64_t bytes, int32_t& kilobytes, int32_t& tenths) {
  kilobytes = int32_t(bytes / 1024);
  // A tenth is counted as 100 bytes and rounded up: 4700 bytes are 4 KB and 604 bytes, shown as
  // 4.7. A rest of 901 bytes or more gives 10 or 11 tenths and is carried, so 2040 bytes read 2.0.
  tenths = int32_t(((bytes % 1024) + 99) / 100);
  if (tenths >= 10) {
    ++kilobytes;
    tenths = 0;
  }
}

bool WithinMobileLimit(int32_t kilobytes, int32_t tenths, const MobileRecord& r) {
  // A file exactly at the limit passes. The tenths matter only when the kilobytes are equal:
  // against 4.5, 4.6 and 5.0 are both too large.
  return !(kilobytes > r.limitKilobytes || (kilobytes == r.limitKilobytes && tenths > r.limitTenths));
}

std::string MobileOutputPath(const MobileRecord& s, PhxItemInfo& entry) {
  // The stored folder may fill its array without a terminator, so its length is bounded by the
  // array's size.
  std::string path(s.outputFolder, strnlen(s.outputFolder, sizeof s.outputFolder));
  AddTrailingBackslash(path);
  std::string base = entry.Record().name;
  // A part keeps its whole name, changed only by SanitizeFileName; other entries lose their old
  // extension so that the format's own can be added.
  if (entry.IsPart()) SanitizeFileName(base);
  else base = StemOfName(base);
  const char* extension = MobileFormatExtension(s.format);
  return path + base + (extension ? extension : "");
}

// The image belongs to the caller, who clears it beforehand and frees it afterwards, also when
// this throws partway.
void LoadMobileImage(const MobileRecord& s, ImageRecord& image, PhxItemInfo& entry) {
  entry.LoadPicture(image, 1, nullptr, &Progress::Step);
  const uint32_t colours = MobileFormatColours(s.format);
  // 1 bit gives 2 colours, 8 bits give 256 and 24 bits give 16777216. For 32 bits the value is 0,
  // which no format has, so such a picture goes through the 24-bit conversion.
  const uint64_t own = image.bits >= 32 ? 0 : (uint64_t(1) << image.bits);
  // A picture of the right depth keeps its own palette, even where the format names a fixed one.
  if (own == colours) {
    ResizeIfNeeded(image, s);
    return;
  }
  ConvertImageTo24Bit(image);
  // Shrinking comes before the reduction, so the palette is made from the pixels that remain.
  ResizeIfNeeded(image, s);
  // JPEG stays at 24 bits. An unknown format has 0 colours and stops here too.
  if (colours > 256 || colours == 0) return;
  int count = 0;
  const uint32_t* fixed = MobileFormatPalette(s.format, count);
  ReduceColours(image, fixed, count);
}

void ConvertEntryForMobile(const MobileRecord& s, PhxItemInfo& entry) {
  const std::string path = MobileOutputPath(s, entry);
  // Writing would replace the picture being read, so this is refused before anything is loaded.
  // Case is ignored because Windows file names ignore it.
  if (sjis::EqualsNoCase(path.c_str(), entry.GetFullPath().c_str())) {
    ShowMessageRes(kMsgSameFile, MainWindow());
    return;
  }
  // Declining to overwrite ends the conversion quietly, without an exception.
  if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
      !AskYesNoResFor(MainWindow(), MB_YESNO | MB_ICONQUESTION, kAskOverwrite))
    return;
  XTDList* formats = FormatsOf(entry);
  ImageRecord image;
  ClearImage(image);
  try {
    LoadMobileImage(s, image, entry);
    // The converter is looked up by the output path and before the write, so an unsupported format
    // fails without starting a file.
    if (!formats || !formats->FindForFile(path.c_str(), XTND_CMD_WRITE)) ThrowMessage(kMsgNotThisFormat);
    uint32_t option = MobileFormatOption(s.format);
    // The option word comes from the table and the ask argument is 0, so the converter is told not
    // to ask for options.
    WriteImageFileEx(*formats, path.c_str(), nullptr, image, &option, 0, nullptr, MainWindow());
  } catch (...) {
    FreeImage(image);
    throw;
  }
  FreeImage(image);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // The limit is checked on the finished file, since its size depends on the compression. If the
  // size cannot be read, the check is skipped.
  if (!::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return;
  int32_t k = 0, t = 0;
  KilobytesAndTenths((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow, k, t);
  // Being over the limit only brings a message; the file stays.
  if (!WithinMobileLimit(k, t, s)) {
    const std::string format = LoadMessageText(kMsgOverLimit);
    char text[600];
    std::snprintf(text, sizeof text, format.c_str(), k, t, s.limitKilobytes, s.limitTenths);
    ShowMessage(text, MainWindow());
  }
}

bool HasSingleSelection(PhxPane* pane) { return pane && pane->MarkedCount() == 1; }

// True means that OK was pressed and no exception came, which includes a refused overwrite or a
// same-file message. Exceptions end here as a message and false.
bool RunMobileDialog(PhxItemInfo& entry) {
  try {
    MobilePictureDialog dialog(MainTWindow(), entry, MobileSettings());
    if (dialog.Execute() != IDOK) return false;
    // Stored before the conversion, so the choices are kept even when it fails.
    MobileSettings() = dialog.Settings();
    ConvertEntryForMobile(MobileSettings(), entry);
    return true;
  } catch (...) {
    ShowCaughtException(MainWindow());
  }
  return false;
}

void ConvertForMobileCommand(PhxPane* pane) {
  if (!pane) return;
  // Held until the function returns, so it spans the dialog and the conversion as well.
  PhxMonitoringLock monitoring;
  if (pane->MarkedCount() != 1) return;
  PhxCategory* album = pane->Album();
  if (!album) return;
  // Other albums are checked as a whole here; in a reference album the entry itself is checked
  // further down.
  if (album->Kind() != kReferenceAlbum && !album->CheckReachable(true)) return;
  if (album->Catalog()) album->Catalog()->SetLastCommand(nullptr);
  PhxItemInfo* entry = pane->FirstMarkedItem();
  if (!entry) return;
  if (album->Kind() == kReferenceAlbum && !entry->CheckReachable(true)) return;
  RunMobileDialog(*entry);
}

// ---- the size limit field ------------------------------------------------------------------

FileSizeValidator::FileSizeValidator(long minimum, long maximum) : TRangeValidator(minimum, maximum) {
  ValidChars = TCharSet("0-9.");
}

void FileSizeValidator::Error(TWindow* owner) {
  const std::string format = LoadMessageText(kMsgBadValue);
  char text[300];
  std::snprintf(text, sizeof text, format.c_str(), TenthsText(int(GetMin())).c_str(), TenthsText(int(GetMax())).c_str());
  ShowMessage(text, owner ? owner->GetHandle() : MainWindow());
}

bool FileSizeValidator::IsValidInput(char* text, bool) {
  // Empty text is accepted while the user is typing; IsValid refuses it for the finished value.
  if (!text || !*text) return true;
  for (const char* p = text; *p; ++p)
    if (!((*p >= '0' && *p <= '9') || *p == '.')) return false;
  const int value = ParseTenths(text);
  return value >= GetMin() && value <= GetMax();
}

bool FileSizeValidator::IsValid(const char* text) {
  if (!text || !*text) return false;
  // IsValidInput takes a writable buffer, so the text is copied rather than stripped of its const.
  std::string copy = text;
  return IsValidInput(&copy[0], false);
}

UINT FileSizeValidator::Transfer(char* text, void* buffer, TTransferDirection direction) {
  if (!HasOption(voTransfer) || !buffer) return 0;
  // The transfer buffer holds the value as a 32-bit count of tenths. A call that moves no data
  // still answers its size.
  int32_t& value = *static_cast<int32_t*>(buffer);
  if (direction == tdGetData) value = ParseTenths(text);
  else if (direction == tdSetData) std::strcpy(text, TenthsText(value).c_str());
  return sizeof(int32_t);
}

int FileSizeValidator::Adjust(std::string& text, int step) {
  const int before = ParseTenths(text.c_str());
  // The step is held within the range, and the answer is the change really made: 0 when the value
  // already stood at that end.
  const int after = int(std::min<long>(GetMax(), std::max<long>(GetMin(), long(before) + step)));
  text = TenthsText(after);
  return after - before;
}

DEFINE_RESPONSE_TABLE1(FileSizeEdit, RNumEdit)
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMessage),
END_RESPONSE_TABLE;

FileSizeEdit::FileSizeEdit(TWindow* parent, int resourceId) : TWindow(parent, nullptr, nullptr), RNumEdit(parent, resourceId) {}

std::string FileSizeEdit::FormatValue(int value) { return TenthsText(value); }
int FileSizeEdit::ParseValue(const std::string& text) { return ParseTenths(text.c_str()); }
void FileSizeEdit::MakeValidator() { SetValidator(new FileSizeValidator(GetMinimum(), GetMaximum())); }

LRESULT FileSizeEdit::EvKeyDownMessage(WPARAM key, LPARAM lp) {
  // The arrow keys change the limit by one tenth. Answering 0 without default processing keeps the
  // key from also moving the caret.
  if (key == VK_UP || key == VK_DOWN) {
    FileSizeValidator v(GetMinimum(), GetMaximum());
    char buffer[32] = {};
    ::GetWindowTextA(GetHandle(), buffer, sizeof buffer);
    std::string text = buffer;
    v.Adjust(text, key == VK_UP ? 1 : -1);
    // The stored number and the visible text are set together so that they agree.
    SetValue(ParseTenths(text.c_str()));
    ::SetWindowTextA(GetHandle(), text.c_str());
    return 0;
  }
  (void)lp;
  return DefaultProcessing();
}

// ---- the preview ---------------------------------------------------------------------------

MobilePreview::MobilePreview(TWindow* parent, PhxItemInfo& entry)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(kMobilePreviewDialog, parent),
      entry_(entry),
      icon_(new TStaticIcon(this, kMobilePreviewPicture, nullptr)) {
  settings_.terminal = -1;
  // Gives FreeImage an empty record to work on when Update was not called before destruction or
  // the next load.
  ClearImage(picture_);
}

MobilePreview::~MobilePreview() { FreeImage(picture_); }

void MobilePreview::SetupWindow() { PhxDialogBase::SetupWindow(); }

void MobilePreview::Update(const MobileRecord& settings) {
  // The control lets go of the picture first, because its pixels are freed further down.
  icon_->SetImage(nullptr);
  settings_ = settings;
  // The picture control's client area becomes the terminal's screen; the window grows by the
  // same amounts, both keeping their places.
  HWND control = icon_->GetHandle();
  RECT client, outer;
  ::GetClientRect(control, &client);
  ::GetWindowRect(control, &outer);
  // Only the difference is applied: a client width of 120 for a 94-pixel screen gives -26 for both
  // windows. Each update measures afresh, so repeated calls do not add up.
  const int dx = settings.width - (client.right - client.left);
  const int dy = settings.height - (client.bottom - client.top);
  ::SetWindowPos(control, nullptr, 0, 0, (outer.right - outer.left) + dx, (outer.bottom - outer.top) + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT window;
  ::GetWindowRect(GetHandle(), &window);
  ::SetWindowPos(GetHandle(), nullptr, 0, 0, (window.right - window.left) + dx, (window.bottom - window.top) + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  FreeImage(picture_);
  ClearImage(picture_);
  try {
    LoadMobileImage(settings_, picture_, entry_);
  } catch (...) {
    // A picture that cannot be loaded leaves the preview empty, without a message.
    FreeImage(picture_);
    ClearImage(picture_);
    return;
  }
  icon_->SetImage(&picture_);
}

// ---- the dialog ----------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(MobilePictureDialog, PhxDialogBase)
  EV_COMMAND(kMobileBrowse, CmBrowse),
  EV_COMMAND(kMobileMirror, CmMirror),
  EV_COMMAND(kMobileDefaults, CmDefaults),
  EV_COMMAND(kMobilePreviewButton, CmPreview),
  EV_CHILD_NOTIFY(kMobileTerminal, CBN_SELCHANGE, CbnTerminalChange),
  EV_COMMAND(kHelpButton, CmHelp),
END_RESPONSE_TABLE;

// The dialog works on its own copy of the settings; CmOk replaces it and the caller fetches it
// through Settings.
MobilePictureDialog::MobilePictureDialog(TWindow* parent, PhxItemInfo& entry, const MobileRecord& settings)
    : TWindow(parent, nullptr, nullptr),
      PhxDialogBase(kMobileDialog, parent),
      entry_(entry),
      settings_(settings),
      limit_(new FileSizeEdit(this, kMobileLimit)) {}

MobilePictureDialog::~MobilePictureDialog() = default;

void MobilePictureDialog::SetupWindow() {
  PhxDialogBase::SetupWindow();
  HWND dialog = GetHandle();
  // The names are added in table order because the selection index is used directly as the format
  // number.
  for (int i = 0; i < kMobileFormats; ++i) SendDlgItemMessage(kMobileFormat, CB_ADDSTRING, 0, LPARAM(MobileFormatName(i)));
  SendDlgItemMessage(kMobileWidthSpin, UDM_SETRANGE32, 1, 999);
  SendDlgItemMessage(kMobileHeightSpin, UDM_SETRANGE32, 1, 999);
  // The range is in tenths: 1.0 to 99.9.
  limit_->SetRange(10, 999);
  for (int i = 0; i < kMobileTerminals; ++i)
    SendDlgItemMessage(kMobileTerminal, CB_ADDSTRING, 0, LPARAM(MobileTerminalName(i)));
  // A terminal number outside the table, such as a saved -1, is replaced by the first terminal
  // with its defaults. This must come before the fields below are filled from settings_.
  if (!MobileTerminalName(settings_.terminal)) {
    settings_.terminal = 0;
    MobileTerminalDefaults(0, settings_);
  }
  SendDlgItemMessage(kMobileFormat, CB_SETCURSEL, WPARAM(settings_.format));
  ::SetDlgItemInt(dialog, kMobileWidth, UINT(settings_.width), FALSE);
  ::SetDlgItemInt(dialog, kMobileHeight, UINT(settings_.height), FALSE);
  limit_->SetValue(settings_.limitKilobytes * 10 + settings_.limitTenths);
  ::SetWindowTextA(limit_->GetHandle(), TenthsText(settings_.limitKilobytes * 10 + settings_.limitTenths).c_str());
  SendDlgItemMessage(kMobileTerminal, CB_SETCURSEL, WPARAM(settings_.terminal));

  // The note in a smaller copy of its font.
  HFONT font = HFONT(SendDlgItemMessage(kMobileNote, WM_GETFONT));
  // A control that uses the system font answers null, so the dialog's font is taken instead.
  if (!font) font = HFONT(::SendMessageA(dialog, WM_GETFONT, 0, 0));
  LOGFONTA log{};
  if (font && ::GetObjectA(font, sizeof log, &log)) {
    log.lfWidth = 0;
    // Four fifths works for either sign of the height: -15 becomes -12. The zero width lets the
    // system choose one to match.
    log.lfHeight = log.lfHeight * 4 / 5;
    // The control does not own its font, so the member has to hold it while the note is shown.
    noteFont_.Reset(::CreateFontIndirectA(&log));
    if (noteFont_) SendDlgItemMessage(kMobileNote, WM_SETFONT, WPARAM(noteFont_.Get()), TRUE);
  }

  std::string folder(settings_.outputFolder, strnlen(settings_.outputFolder, sizeof settings_.outputFolder));
  if (folder.empty() && !GetMirrorFolderPath(folder)) folder.clear();
  if (folder.empty() && GetRememberedPaths().Get(1)) folder = GetRememberedPaths().Get(1);
  if (folder.empty()) {
    PhxCategory* album = entry_.Album();
    PhxData* catalog = album ? album->Catalog() : nullptr;
    PhxCategory* current = catalog ? catalog->ActiveAlbum() : nullptr;
    if (current && current->Kind() == kFolderAlbum) folder = current->PathText();
  }
  while (folder.size() > 3 && FindLastChar(folder.c_str(), '\\') == folder.size() - 1) folder.pop_back();
  SendDlgItemMessage(kMobileFolder, EM_LIMITTEXT, 259);
  ::SetDlgItemTextA(dialog, kMobileFolder, folder.c_str());
  // Help only where the help file is installed.
  ::EnableWindow(GetDlgItem(kHelpButton), !HelpContext::HelpPath().empty());
}

void MobilePictureDialog::CmHelp() {
  if (!HelpContext::HelpPath().empty()) HelpContext(0, nullptr).ShowTopic(GetHandle());
}

void MobilePictureDialog::CleanupWindow() {
  // The preview has this dialog as its parent, so it is taken down before the dialog's own
  // cleanup.
  if (preview_) {
    preview_->Destroy();
    preview_.reset();
  }
  PhxDialogBase::CleanupWindow();
}

void MobilePictureDialog::ApplyTerminalDefaults() {
  const int terminal = int(SendDlgItemMessage(kMobileTerminal, CB_GETCURSEL));
  MobileRecord defaults{};
  // With no terminal selected the index is -1 and the fields stay as they are. Only the controls
  // change here; settings_ waits for OK.
  if (!MobileTerminalDefaults(terminal, defaults)) return;
  SendDlgItemMessage(kMobileFormat, CB_SETCURSEL, WPARAM(defaults.format));
  ::SetDlgItemInt(GetHandle(), kMobileWidth, UINT(defaults.width), FALSE);
  ::SetDlgItemInt(GetHandle(), kMobileHeight, UINT(defaults.height), FALSE);
  const int tenths = defaults.limitKilobytes * 10 + defaults.limitTenths;
  limit_->SetValue(tenths);
  ::SetWindowTextA(limit_->GetHandle(), TenthsText(tenths).c_str());
}

void MobilePictureDialog::ReadControls(MobileRecord& r) {
  // Zeroing the record also terminates the folder, because the copy below leaves the last byte
  // alone.
  std::memset(&r, 0, sizeof r);
  r.terminal = int32_t(SendDlgItemMessage(kMobileTerminal, CB_GETCURSEL));
  if (r.terminal < 0) r.terminal = -1;
  r.format = int32_t(SendDlgItemMessage(kMobileFormat, CB_GETCURSEL));
  // An empty or unreadable number comes back as 0 and is raised to 1; the upper bound matches the
  // spin controls.
  r.width = std::min(999, std::max(1, int(::GetDlgItemInt(GetHandle(), kMobileWidth, nullptr, FALSE))));
  r.height = std::min(999, std::max(1, int(::GetDlgItemInt(GetHandle(), kMobileHeight, nullptr, FALSE))));
  char text[32] = {};
  ::GetWindowTextA(limit_->GetHandle(), text, sizeof text);
  const int tenths = ParseTenths(text);
  // 45 tenths are split into 4 and 5, the reverse of what SetupWindow does.
  r.limitKilobytes = tenths / 10;
  r.limitTenths = tenths % 10;
  const std::string folder = DialogItemText(GetHandle(), kMobileFolder);
  std::strncpy(r.outputFolder, folder.c_str(), sizeof r.outputFolder - 1);
  r.reservedFlag = 0;
}

// Choosing a terminal fills in its values but does not redraw an open preview; CmDefaults does
// both.
void MobilePictureDialog::CbnTerminalChange() { ApplyTerminalDefaults(); }

void MobilePictureDialog::CmDefaults() {
  ApplyTerminalDefaults();
  if (preview_) ShowPreview();
}

void MobilePictureDialog::CmPreview() { ShowPreview(); }

void MobilePictureDialog::ShowPreview() {
  // A request that comes in while a preview is still being made is dropped, so picture_ is not
  // replaced in the middle of a load.
  if (previewing_) return;
  previewing_ = true;
  MobileRecord record;
  ReadControls(record);
  try {
    if (!preview_) {
      preview_ = std::make_unique<MobilePreview>(this, entry_);
      preview_->Create();
      RECT box;
      ::GetWindowRect(GetDlgItem(kMobilePictureBox), &box);
      ::SetWindowPos(preview_->GetHandle(), nullptr, box.right, box.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      // Update changes the size but not the place, so the window is positioned before it and shown
      // after it, without taking the focus from the dialog.
      preview_->Update(record);
      ::ShowWindow(preview_->GetHandle(), SW_SHOWNA);
    } else {
      preview_->Update(record);
    }
  } catch (...) {
    // A failed preview is discarded, so the next request builds a new one.
    preview_.reset();
  }
  previewing_ = false;
}

void MobilePictureDialog::CmBrowse() {
  std::string start = DialogItemText(GetHandle(), kMobileFolder);
  RememberedPaths& remembered = GetRememberedPaths();
  // The remembered path is used and updated only when the field was empty; a folder typed by the
  // user leaves it alone.
  const bool fromRemembered = start.empty();
  if (fromRemembered && remembered.Get(1)) start = remembered.Get(1);
  char chosen[MAX_PATH] = {};
  // Cancelling leaves both the field and the remembered path unchanged.
  if (!BrowseForFolder(chosen, "", GetHandle(), start.empty() ? nullptr : start.c_str(), false)) return;
  ::SetDlgItemTextA(GetHandle(), kMobileFolder, chosen);
  if (fromRemembered) remembered.Set(1, chosen);
}

void MobilePictureDialog::CmMirror() {
  std::string mirror;
  if (!ChooseMirrorFolder(mirror, GetHandle())) return;
  while (mirror.size() > 3 && FindLastChar(mirror.c_str(), '\\') == mirror.size() - 1) mirror.pop_back();
  ::SetDlgItemTextA(GetHandle(), kMobileFolder, mirror.c_str());
}

void MobilePictureDialog::CmOk() {
  MobileRecord record;
  ReadControls(record);
  std::string folder = record.outputFolder;
  const OutputFolderCheck check = PrepareOutputFolder(folder.c_str(), GetHandle(), folder);
  bool ok = check == OutputFolderCheck::kExisting || check == OutputFolderCheck::kCreated;
  if (check == OutputFolderCheck::kUnreachable || check == OutputFolderCheck::kNoRoot) {
    // Told first, then the folder is still made when it can be.
    ShowMessageRes(kMsgNoSuchFolder, GetHandle());
    const DWORD a = ::GetFileAttributesA(folder.c_str());
    // An existing plain file of that name does not count as a folder. CreateDirectoryA makes just
    // the last level, so a missing parent ends in the message below.
    ok = (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) || ::CreateDirectoryA(folder.c_str(), nullptr);
    if (!ok) ShowMessage(kCannotCreate, GetHandle());
  } else if (!ok) {
    ShowOutputFolderMessage(check, GetHandle());
  }
  // The dialog stays open with the focus on the folder, and settings_ is not changed.
  if (!ok) {
    ::SetFocus(GetDlgItem(kMobileFolder));
    return;
  }
  settings_ = record;
  PhxDialogBase::CmOk();
}
