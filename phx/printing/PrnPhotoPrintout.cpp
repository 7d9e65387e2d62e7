/*
 * Lays a list of photos out on the cells of a photo paper and draws the pages. Index sheets and
 * photos, repeated by their copies, form one run of numbered slots; a page takes as many slots as
 * the paper has cells, and the slot number decides what a cell shows. Choices start from the
 * stored preferences and are written back when the setup dialog ends with OK. One photo and one
 * frame are kept in memory between draws. Roll papers join the list once the printer is known, so
 * UseDevice runs ahead of the dialog.
 */
#include "phx/printing/PrnPhotoPrintout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxFileHead.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhotoDisplay.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumpicture/DisplayPicture.h"
#include "phx/imaging/DrawShapes.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxPicture.h"
#include "phx/printing/PrnEpson.h"
#include "phx/printing/PrnPhotoSetupDlg.h"
#include "phx/printing/PrnCommand.h"
#include "platform/Scoped.h"
#include "platform/classlib/TPrinter.h"
#include "platform/classlib/TWindow.h"

namespace {

// Holds for an index sheet and for a photo alike.
constexpr int kMostCopies = 100;

// Copied as bytes, so the value may start at an offset that is not aligned for a 32-bit integer.
int32_t GetInt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void PutInt(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// Text at (x, y) with its alignment, in a face and character height, turned by the
// escapement (tenths of a degree).
void DrawRotatedText(HDC dc, int x, int y, const std::string& text, UINT align, const char* face, int height,
                     int escapement, COLORREF colour) {
  LOGFONTA lf{};
  // A negative height asks GDI for the height of the characters; a positive one would count the
  // internal leading too and give smaller letters.
  lf.lfHeight = -height;
  lf.lfEscapement = escapement;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
  // The font is declared before its selection, so the selection is undone first and no font is
  // deleted while selected.
  ScopedGdiObject<HFONT> font(::CreateFontIndirectA(&lf));
  ScopedSelectObject selectedFont(dc, font.Get());
  // Other cells are drawn on the same context after this one, so colour, background mode and
  // alignment are put back at the end.
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  const UINT oldAlign = ::SetTextAlign(dc, align);
  ::TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  ::SetTextAlign(dc, oldAlign);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColour);
}

// The code that turns a picture to stand as the cell does: 8 (clockwise) for a wide
// picture in a tall cell, 16 for a tall picture in a wide cell, else 0.
uint32_t TurnCodeForCell(const PhxPicture& picture, int cellWidth, int cellHeight) {
  if (cellWidth == cellHeight) return 0;
  const int w = picture.Record().width, h = picture.Record().height;
  // The equal sign counts: a square picture is turned in a tall cell, which is read from the side,
  // and left alone in a wide one. A 40 x 20 picture in an 82 x 117 cell gets the clockwise code.
  if (cellWidth < cellHeight && w >= h) return kRotateClockwise;
  if (cellWidth > cellHeight && w < h) return kRotateCounterClockwise;
  return 0;
}

// The picture's size in 0.01 mm taken at 72 dots per inch both ways: what counts is the
// shape of its pixels, whatever resolution its file claims.
int HiMetric72(int pixels) { return ::MulDiv(pixels, 2540, 72); }

}  // namespace

// ---- settings ----------------------------------------------------------------------------

PhotoPrintSettings ReadPhotoPrintSettings() {
  // The block holds four 32-bit numbers at offsets 0, 4, 8 and 12, and four texts.
  // WritePhotoPrintSettings must use the same places.
  const PrintBlock& b = GetPreferenceBlocks().photoPrint;
  PhotoPrintSettings s;
  s.flags = GetInt(b.fixed);
  // Stored bytes can hold any number, so these three are brought into range here: an offset of 500
  // is read as 100.
  s.dateFormat = std::clamp(GetInt(b.fixed + 4), 0, 2);
  s.horizontalOffset = std::clamp(GetInt(b.fixed + 8), -100, 100);
  s.verticalOffset = std::clamp(GetInt(b.fixed + 12), -100, 100);
  s.maker = b.texts[0];
  s.name = b.texts[1];
  s.framePath = b.texts[2];
  s.frameName = b.texts[3];
  return s;
}

void WritePhotoPrintSettings(const PhotoPrintSettings& s) {
  PrintBlock& b = GetPreferenceBlocks().photoPrint;
  // Sixteen bytes are used; clearing all 64 leaves nothing old in the other 48.
  std::memset(b.fixed, 0, 64);
  PutInt(b.fixed, s.flags);
  PutInt(b.fixed + 4, s.dateFormat);
  PutInt(b.fixed + 8, s.horizontalOffset);
  PutInt(b.fixed + 12, s.verticalOffset);
  b.texts[0] = s.maker;
  b.texts[1] = s.name;
  b.texts[2] = s.framePath;
  b.texts[3] = s.frameName;
}

std::string FormatPhotoDate(uint32_t packed, int format) {
  static const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
  // The year fills the upper 16 bits, month and day a byte each: 0x07D00305 gives 2000/03/05 in
  // format 0. The month's name is picked by (month + 11) % 12, so 1 gives January and a month of 0
  // still falls inside the table.
  const unsigned long year = packed >> 16, month = (packed >> 8) & 0xFF, day = packed & 0xFF;
  char text[64];
  if (format == 1)
    std::snprintf(text, sizeof text, "%4lu年%2lu月%2lu日", year, month, day);
  else if (format == 2)
    std::snprintf(text, sizeof text, "%s %lu, %lu", kMonths[(month + 11) % 12], day, year);
  else
    std::snprintf(text, sizeof text, "%4lu/%02lu/%02lu", year, month, day);
  return text;
}

// Scales the picture to cover the box, turns it and cuts the overhang equally from both sides.
// Width and height are its device size as it stands after the turn. For 40 x 20 and a box of 10 x
// 10 the scaled size is 20 x 10, and columns 5 to 14 are kept. A size below 1 gives null.
std::unique_ptr<PhxPicture> PictureCoveringBox(const PhxPicture& picture, int width, int height, int boxW,
                                               int boxH, uint32_t turnCode) {
  if (boxW < 1 || boxH < 1 || width < 1 || height < 1) return nullptr;
  int w = width, h = height;
  FitSizeStep1000(boxW, boxH, w, h, false);
  w = std::max(1, w);
  h = std::max(1, h);
  // Scaled to the device rectangle first (turned after, on the small copy): a printer is
  // sent exactly the pixels it prints.
  const bool turn = turnCode == kRotateClockwise || turnCode == kRotateCounterClockwise;
  // The turn comes later, so the sides are asked for swapped: a result of 30 x 50 is scaled as 50
  // x 30 and then rotated.
  std::unique_ptr<PhxPicture> scaled(PhxPicture::PhxPictureScaled(picture, turn ? SIZE{h, w} : SIZE{w, h}));
  if (turn) RotateImageByCode(scaled->Record(), turnCode);
  ConvertImageTo24Bit(scaled->Record());
  // If rounding leaves a side shorter than the box, min keeps the crop inside the picture; the
  // result is then smaller than the box, and the callers centre it.
  const int cw = std::min(boxW, w), ch = std::min(boxH, h);
  const int x = (w - cw) / 2, y = (h - ch) / 2;
  if (cw != w || ch != h) CropImage(scaled->Record(), ImageRect{x, y, x + cw, y + ch});
  return scaled;
}

// Changes the picture in place. The frame is stretched to the picture's size whatever its own
// shape, so DrawPhotoCell turns it beforehand where the directions differ.
void ComposeFrameOver(PhxPicture& picture, const PhxPicture& frame) {
  std::unique_ptr<PhxPicture> sized(
      PhxPicture::PhxPictureScaled(frame, SIZE{picture.Record().width, picture.Record().height}));
  ConvertImageTo24Bit(picture.Record());
  CompositeImageOver(picture.Record(), sized->Record());
  DropImageMask(picture.Record());
}

void DrawPictureCovering(TDC& dc, const PhxPicture& picture, int width, int height, const RECT& box,
                         uint32_t turnCode) {
  std::unique_ptr<PhxPicture> covering =
      PictureCoveringBox(picture, width, height, box.right - box.left, box.bottom - box.top, turnCode);
  if (!covering) return;
  const int w = covering->Record().width, h = covering->Record().height;
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  const RECT dest{box.left + (bw - w) / 2, box.top + (bh - h) / 2, box.left + (bw - w) / 2 + w,
                  box.top + (bh - h) / 2 + h};
  covering->Draw(dc, dest);
}

// The caller owns the returned picture. With full set the photo itself is read, otherwise its
// thumbnail; null is returned when the photo of a reference album is out of reach.
PhxPicture* PrintPictureOf(PhxItemInfo& entry, bool full, bool ask) {
  std::unique_ptr<PhxPicture> picture;
  if (full) {
    if (entry.Album() && entry.Album()->Kind() == kReferenceAlbum && !entry.CheckReachable(ask)) return nullptr;
    picture.reset(PhxPictureFactory::PhxPictureFromItem(entry, 0));
  } else {
    entry.EnsureThumbnail();
    // Works on a copy, since the conversion to 24 bits would otherwise alter the thumbnail the
    // entry keeps.
    ImageRecord copy;
    ClearImage(copy);
    CopyImage(copy, entry.Thumbnail());
    // The record's pixels are released by hand, so the failing path has to free them as well as
    // the normal one.
    try {
      ConvertImageTo24Bit(copy);
      picture.reset(new PhxPicture(copy, 72, 72));
    } catch (...) {
      FreeImage(copy);
      throw;
    }
    FreeImage(copy);
  }
  DropImageMask(picture->Record());
  return picture.release();
}

// ---- PrnPhotoPrintout --------------------------------------------------------------------

PrnPhotoPrintout::PrnPhotoPrintout(const char* albumName, std::vector<PhxItemInfo*> photos)
    : PrnPrintout(albumName, "写真印刷"),
      photos_(std::move(photos)),
      indexSheets_((static_cast<int>(photos_.size()) + 19) / 20),
      copies_(photos_.size(), 1) {
  const PhotoPrintSettings s = ReadPhotoPrintSettings();
  flags_ = static_cast<uint32_t>(s.flags);
  dateFormat_ = s.dateFormat;
  horizontalOffset_ = s.horizontalOffset;
  verticalOffset_ = s.verticalOffset;
  const std::string folder = GetPrintFrameFolder();
  WIN32_FIND_DATAA fd;
  ScopedFindHandle h(::FindFirstFileA((folder + "*.*").c_str(), &fd));
  if (h) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPartsFileName(fd.cFileName))
        frameFiles_.push_back(folder + fd.cFileName);
    } while (::FindNextFileA(h.Get(), &fd));
  }
  // The kept frame is matched by file path, ignoring case, and then by its number, which
  // CurrentSettings stored as text. If either is gone, the frame members keep their initial
  // values.
  if (!s.framePath.empty() && !s.frameName.empty())
    for (size_t i = 0; i < frameFiles_.size(); ++i)
      if (::lstrcmpiA(frameFiles_[i].c_str(), s.framePath.c_str()) == 0) {
        const int found = FindPartInFile(frameFiles_[i].c_str(), s.frameName.c_str());
        if (found >= 0) {
          frameFile_ = static_cast<int>(i);
          frame_ = found;
        }
        break;
      }
  RunPaperConverter();
  papers_.Build();
  // The kept paper may have left the list; then the default is tried, and after that position 0.
  int position = papers_.IndexOf(s.maker.c_str(), s.name.c_str());
  if (position < 0) position = papers_.IndexOf(kDefaultPaperMaker, kDefaultPaperName);
  SelectPaper(std::max(position, 0));
  SetRangeKind(0);
  SetPageRange(1, std::max(1, pageCount_));
  // Copies are counted photo by photo as extra slots, so the base class's own copy count stays 1.
  PrnPrintout::SetCopies(1);
}

PrnPhotoPrintout::~PrnPhotoPrintout() = default;

PhotoPrintSettings PrnPhotoPrintout::CurrentSettings() const {
  PhotoPrintSettings s;
  // The raw bits are stored and not GetFlag's answers, so a choice the present paper cannot show
  // survives for one that can.
  s.flags = static_cast<int32_t>(flags_);
  s.dateFormat = dateFormat_;
  s.horizontalOffset = horizontalOffset_;
  s.verticalOffset = verticalOffset_;
  if (const PrnPhotoPaper* paper = CurrentPaper()) {
    s.maker = paper->maker;
    s.name = paper->name;
  }
  s.framePath.clear();
  s.frameName.clear();
  if (frameFile_ >= 0 && frameFile_ < static_cast<int>(frameFiles_.size())) {
    s.framePath = frameFiles_[static_cast<size_t>(frameFile_)];
    s.frameName = std::to_string(frame_);
  }
  return s;
}

void PrnPhotoPrintout::SelectPaper(int position) {
  PrnPhotoPaper* paper = papers_.At(position);
  if (!paper) return;
  currentPaper_ = position;
  std::fill(margins_, margins_ + 4, 0);
  // A turned A4 sheet of 2100 x 2970 is passed on as 2970 x 2100.
  const int w = paper->turned ? paper->sheetHeight : paper->sheetWidth;
  const int h = paper->turned ? paper->sheetWidth : paper->sheetHeight;
  PrnPrintout::SetPaper(paper->turned ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT, paper->PaperCode(), w, h);
}

// Turns the papers with upright cells, or turns them back, then selects the current one again so
// that the base class gets the new orientation and size.
void PrnPhotoPrintout::SetTurnedMode(bool on) {
  if (on == turned_) return;
  turned_ = on;
  for (int i = 0; i < papers_.Count(); ++i) {
    PrnPhotoPaper* p = papers_.At(i);
    p->turned = on && p->cellWidth < p->cellHeight;
  }
  SelectPaper(currentPaper_);
}

// Tells whether an option takes effect now, where flags_ holds what was chosen. A date in the
// border needs the date itself and a bordered paper; larger photos need a paper with bleed.
bool PrnPhotoPrintout::GetFlag(uint32_t bit) const {
  if (!(flags_ & bit)) return false;
  const PrnPhotoPaper* paper = CurrentPaper();
  if (bit == kPhotoDateInBorder) return (flags_ & kPhotoDate) && paper && paper->bordered;
  if (bit == kPhotoLarger) return paper && paper->HasBleed();
  return true;
}

void PrnPhotoPrintout::SetFlag(uint32_t bit, bool on) {
  flags_ = on ? flags_ | bit : flags_ & ~bit;
  // The index option adds slots, so the pages are counted again.
  UpdatePageCount();
}

void PrnPhotoPrintout::SetDateFormat(int index) {
  dateFormat_ = std::clamp(index, 0, 2);
  UpdatePageCount();
}

void PrnPhotoPrintout::SetIndexCopies(int count) {
  indexCopies_ = std::clamp(count, 1, kMostCopies);
  UpdatePageCount();
}

void PrnPhotoPrintout::SetPhotoCopies(int photo, int count) {
  if (photo < 0 || photo >= PhotoCount()) return;
  copies_[static_cast<size_t>(photo)] = std::clamp(count, 1, kMostCopies);
  UpdatePageCount();
}

// In 0.1 mm, so the range is 10 mm either way; DrawPage multiplies by ten. The page count does not
// depend on it.
void PrnPhotoPrintout::SetOffsets(int horizontal, int vertical) {
  horizontalOffset_ = std::clamp(horizontal, -100, 100);
  verticalOffset_ = std::clamp(vertical, -100, 100);
}

void PrnPhotoPrintout::SelectFrame(int file, int frame) {
  // The same choice again keeps the picture in memory; a new one drops it, so that
  // LoadFramePicture reads the new frame.
  if (file == frameFile_ && frame == frame_) return;
  framePicture_.reset();
  frameFile_ = file;
  frame_ = frame;
  UpdatePageCount();
}

// Twenty photos go on an index sheet: 25 photos need (25 + 19) / 20 = 2 sheets, which with 2
// copies take 4 slots.
int PrnPhotoPrintout::IndexSlotCount() const { return GetFlag(kPhotoIndex) ? indexSheets_ * indexCopies_ : 0; }

int PrnPhotoPrintout::PhotoSlotCount() const {
  int n = 0;
  for (int c : copies_) n += c;
  return n;
}

// Copies of a sheet follow one another: with 2 copies, slots 0 and 1 give sheet 0 and slots 2 and
// 3 give sheet 1.
int PrnPhotoPrintout::IndexSheetOfSlot(int slot) const {
  return slot >= 0 && slot < IndexSlotCount() ? slot / indexCopies_ : -1;
}

// Takes the photos' copies off the slot number until it falls inside one. With copies of 2 and 1
// and no index, slots 0 and 1 are photo 0, slot 2 is photo 1 and slot 3 is -1.
int PrnPhotoPrintout::PhotoOfSlot(int slot) const {
  int s = slot - IndexSlotCount();
  if (s < 0) return -1;
  for (int i = 0; i < PhotoCount(); ++i) {
    if (s < copies_[static_cast<size_t>(i)]) return i;
    s -= copies_[static_cast<size_t>(i)];
  }
  return -1;
}

int PrnPhotoPrintout::CountPages() {
  const PrnPhotoPaper* paper = CurrentPaper();
  if (!paper) return 0;
  const int cells = paper->columns * paper->rows;
  const int slots = IndexSlotCount() + PhotoSlotCount();
  return (slots + cells - 1) / cells;
}

// Tall cells are read with the sheet turned, so this decides the order of the cells, the direction
// of the offsets and the turn of the texts.
bool PrnPhotoPrintout::PortraitCells() const {
  const PrnPhotoPaper* paper = CurrentPaper();
  return paper && paper->CellWidth() < paper->CellHeight();
}

bool PrnPhotoPrintout::FitPaperToDevice(PrnDevInfo& devInfo) {
  KeepPaperOnDevice(devInfo);
  return true;
}

void PrnPhotoPrintout::ApplyPaper(PrnDevInfo& device, HWND window) {
  const PrnPhotoPaper* paper = CurrentPaper();
  if (!paper) return;
  // A roll paper is set through the printer's library and does not go through the list of paper
  // sizes below.
  if (paper->isEpson && epson_) {
    if (!epson_->SetPaperSettings(device, paper->epson) && window) ShowMessageRes(IDS_EPSON_NO_ROLL_PAPER, window);
    return;
  }
  try {
    PrnPapers papers(&device, true);
    // Searches for the unturned sheet in portrait, whatever the turned state. The second pass
    // differs in its last argument, and the printer's default size is taken when both fail.
    int i = papers.Find(DMORIENT_PORTRAIT, paper->PaperCode(), paper->sheetWidth, paper->sheetHeight, false);
    if (i < 0) i = papers.Find(DMORIENT_PORTRAIT, paper->PaperCode(), paper->sheetWidth, paper->sheetHeight, true);
    if (i < 0) i = papers.DefaultIndex();
    device.SetPaperFromList(papers, i);
  } catch (...) {
    if (!window) throw;
    ShowCaughtException(window);
  }
}

void PrnPhotoPrintout::UseDevice(const PrnDevInfo& device) {
  epson_ = PrnEpsonInfo::Create(device);
  if (!epson_) return;
  const PrnPhotoPaper* paper = CurrentPaper();
  // The names are copied before Build, since the pointer leads into the list that is about to be
  // rebuilt.
  const std::string maker = paper ? paper->maker : std::string(), name = paper ? paper->name : std::string();
  papers_.Build(epson_->RollPaperDefinitions(device));
  // A roll paper chosen last time was not among the papers the printout started with, so
  // the kept choice is looked for again now that the printer's papers have joined.
  const PhotoPrintSettings kept = ReadPhotoPrintSettings();
  int position = papers_.IndexOf(kept.maker.c_str(), kept.name.c_str());
  if (position < 0) position = papers_.IndexOf(maker.c_str(), name.c_str());
  if (position < 0) position = std::max(0, papers_.IndexOf(kDefaultPaperMaker, kDefaultPaperName));
  SelectPaper(position);
}

TPrintDC* PrnPhotoPrintout::CreatePrintDC(PrnDevInfo& devInfo) {
  const PrnPhotoPaper* paper = CurrentPaper();
  // A roll paper prints through the device context its driver's library makes.
  if (paper && paper->isEpson && epson_) return epson_->CreatePrintDC(devInfo, paper->epson);
  return PrnPrintout::CreatePrintDC(devInfo);
}

// The papers again for the printer's library: the chosen paper stays when it is still
// offered; a roll paper the new printer lacks is told (12231) and the default paper taken.
void PrnPhotoPrintout::RebuildPapers(PrnDevInfo& device, HWND window) {
  const PrnPhotoPaper* paper = CurrentPaper();
  std::string maker, name;
  if (paper) {
    maker = paper->maker;
    name = paper->name;
  } else {
    const PhotoPrintSettings kept = ReadPhotoPrintSettings();
    maker = kept.maker;
    name = kept.name;
  }
  papers_.Build(epson_ ? epson_->RollPaperDefinitions(device) : std::vector<std::string>());
  const bool turned = turned_;
  // SetTurnedMode returns at once when the mode is unchanged. Inverting turned_ first makes it go
  // through the rebuilt papers and set the turn on them.
  turned_ = !turned;
  SetTurnedMode(turned);
  int position = papers_.IndexOf(maker.c_str(), name.c_str());
  if (position < 0) {
    if (window && ::IsWindow(window)) ShowMessageRes(IDS_EPSON_NO_ROLL_PAPER, window);
    position = std::max(0, papers_.IndexOf(kDefaultPaperMaker, kDefaultPaperName));
  }
  SelectPaper(position);
}

void PrnPhotoPrintout::OnPrinterChanged(PrnDevInfo& device, HWND window) {
  // Released before Create runs, since the assignment alone would keep the old object alive until
  // the new one exists. RebuildPapers then uses the new epson_, and ApplyPaper the paper chosen
  // there.
  epson_.reset();
  epson_ = PrnEpsonInfo::Create(device);
  RebuildPapers(device, window);
  ApplyPaper(device, window);
}

void PrnPhotoPrintout::FreePhotoPicture() {
  photoPicture_.reset();
  photoPictureIndex_ = -1;
}

// Keeps one photo, so copies in neighbouring slots share one load. Another photo, or a change
// between printer and screen, loads afresh. The returned pointer belongs to the printout and is
// good until then or until FreePhotoPicture.
PhxPicture* PrnPhotoPrintout::LoadPhotoPicture(const TDC& dc, int photo, bool ask) {
  const bool full = IsPrinter(dc);
  // The last test lets a load that gave no picture be tried again.
  if (photo == photoPictureIndex_ && full == photoPictureFull_ && photoPicture_) return photoPicture_.get();
  FreePhotoPicture();
  photoPictureIndex_ = photo;
  photoPictureFull_ = full;
  PhxItemInfo* entry = Photo(photo);
  try {
    photoPicture_.reset(PrintPictureOf(*entry, full, ask));
  } catch (...) {
    photoPicture_.reset();
    ShowCaughtException();
    return nullptr;
  }
  return photoPicture_.get();
}

// Reads the frame on first use and keeps it until SelectFrame picks another. An error is shown and
// gives null, and the photo is then drawn without a frame.
PhxPicture* PrnPhotoPrintout::LoadFramePicture() {
  if (frameFile_ < 0 || frameFile_ >= static_cast<int>(frameFiles_.size())) return nullptr;
  if (framePicture_) return framePicture_.get();
  try {
    std::unique_ptr<PhxPicture> read(
        PhxPicture::PhxPictureFromParts(frameFiles_[static_cast<size_t>(frameFile_)].c_str(), frame_, true));
    framePicture_ = std::move(read);
  } catch (...) {
    framePicture_.reset();
    ShowCaughtException();
    return nullptr;
  }
  return framePicture_.get();
}

// Leaves out a page whose one photo cannot be loaded. A sheet of several cells is printed anyway,
// and so is an index sheet, for which PhotoOfSlot gives -1. The loaded picture stays in memory for
// DrawPage, and the ask argument is true on the first copy alone.
bool PrnPhotoPrintout::ShouldPrintPage(TDC& dc, int page, int copy) {
  const PrnPhotoPaper* paper = CurrentPaper();
  if (!paper || paper->columns * paper->rows > 1) return true;
  const int photo = PhotoOfSlot(page - 1);
  if (photo < 0) return true;
  return LoadPhotoPicture(dc, photo, copy == 1) != nullptr;
}

void PrnPhotoPrintout::DrawCellOutline(TDC& dc, const RECT& r) {
  const int w = std::max(1, TenthMmToDeviceX(dc, 1)), h = std::max(1, TenthMmToDeviceY(dc, 1));
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(IsPrinter(dc) ? RGB(0, 0, 0) : RGB(192, 192, 192)));
  // The strips lie outside the cell, so a photo filling the cell does not cover them.
  const RECT strips[4] = {{r.left - w, r.top - h, r.right + w, r.top},
                          {r.left - w, r.bottom, r.right + w, r.bottom + h},
                          {r.left - w, r.top - h, r.left, r.bottom + h},
                          {r.right, r.top - h, r.right + w, r.bottom + h}};
  for (const RECT& s : strips) ::FillRect(dc, &s, brush.Get());
}

void PrnPhotoPrintout::DrawPage(TDC& dc, int page) {
  const PrnPhotoPaper* paper = CurrentPaper();
  const RECT area = MarginRectOnDC(dc);
  if (!paper || area.right <= area.left || area.bottom <= area.top) return;
  const bool portrait = PortraitCells();
  // In tall cells the reader's right is down on the sheet and the reader's down is left.
  // Horizontal 5 and vertical 3 give dx = -30 and dy = 50 there, but 50 and 30 in wide cells, in
  // 0.01 mm.
  const int dx = portrait ? -verticalOffset_ * 10 : horizontalOffset_ * 10;
  const int dy = portrait ? horizontalOffset_ * 10 : verticalOffset_ * 10;
  const int C = paper->Columns(), R = paper->Rows();
  const int first = (page - 1) * C * R;
  const int b = paper->Bleed();
  for (int r = 0; r < R; ++r)
    for (int c = 0; c < C; ++c) {
      RECT cell = paper->CellRect(r, c);
      if (::IsRectEmpty(&cell)) continue;
      ::OffsetRect(&cell, dx, dy);
      if (GetFlag(kPhotoLarger)) ::InflateRect(&cell, b, b);
      const RECT device = HundredthMmRectToDevice(dc, cell);
      if (::IsRectEmpty(&device)) continue;
      // Tall cells are numbered down the columns from the right: on 2 x 2 the right column holds 0
      // and 1, the left one 2 and 3. Wide cells go row by row.
      const int n = portrait ? R * (C - c - 1) + r : r * C + c;
      const int slot = first + n;
      const int sheet = IndexSheetOfSlot(slot);
      if (sheet >= 0) {
        DrawIndexCell(dc, sheet, device);
      } else {
        const int photo = PhotoOfSlot(slot);
        if (photo >= 0) DrawPhotoCell(dc, photo, device);
      }
    }
}

void PrnPhotoPrintout::DrawPhotoCell(TDC& dc, int photo, const RECT& R) {
  const PrnPhotoPaper& paper = *CurrentPaper();
  PhxPicture* picture = LoadPhotoPicture(dc, photo, false);
  if (!picture) return;
  if (!paper.bleed) DrawCellOutline(dc, R);
  RECT Q = R;
  // Q is the photo's area inside a border of 4 mm, while R stays the whole cell.
  if (paper.bordered) ::InflateRect(&Q, -TenthMmToDeviceX(dc, 40), -TenthMmToDeviceY(dc, 40));
  const uint32_t code = TurnCodeForCell(*picture, paper.CellWidth(), paper.CellHeight());
  const bool turn = code != 0;
  const int pw = HiMetric72(picture->Record().width), ph = HiMetric72(picture->Record().height);
  const int w = HundredthMmToDeviceX(dc, turn ? ph : pw), h = HundredthMmToDeviceY(dc, turn ? pw : ph);
  PhxPicture* frame = GetFlag(kPhotoFrame) ? LoadFramePicture() : nullptr;
  if (!frame) {
    DrawPictureCovering(dc, *picture, w, h, Q, code);
  } else if (std::unique_ptr<PhxPicture> covering =
                 PictureCoveringBox(*picture, w, h, Q.right - Q.left, Q.bottom - Q.top, code)) {
    // The frame is laid over the photo here and the result drawn plainly.
    const uint32_t frameCode = TurnCodeForCell(*frame, paper.CellWidth(), paper.CellHeight());
    // Scaling to its own size makes a copy, since the turn must not reach framePicture_, which
    // serves the next photos too.
    std::unique_ptr<PhxPicture> turned(
        PhxPicture::PhxPictureScaled(*frame, SIZE{frame->Record().width, frame->Record().height}));
    if (frameCode) RotateImageByCode(turned->Record(), frameCode);
    ComposeFrameOver(*covering, *turned);
    const int cw = covering->Record().width, ch = covering->Record().height;
    const RECT dest{Q.left + (Q.right - Q.left - cw) / 2, Q.top + (Q.bottom - Q.top - ch) / 2,
                    Q.left + (Q.right - Q.left - cw) / 2 + cw, Q.top + (Q.bottom - Q.top - ch) / 2 + ch};
    covering->Draw(dc, dest);
  }
  if (!GetFlag(kPhotoDate)) return;
  const ItemRecord& record = Photo(photo)->Record();
  uint32_t date = record.shotDate;
  // Without a shooting date the day comes from the item's DOS date and time; the time half is not
  // used.
  if (date == 0) {
    uint32_t time = 0;
    PackDosDateTime(record.date, record.time, date, time);
  }
  const std::string text = FormatPhotoDate(date, dateFormat_);
  const bool inBorder = GetFlag(kPhotoDateInBorder);
  const int height = TenthMmToDeviceY(dc, inBorder ? 20 : 40);
  const COLORREF colour = inBorder ? RGB(0, 0, 0) : RGB(255, 128, 0);
  int x, y, escapement;
  // Turned by -900 the text runs down the sheet with its foot to the left, so the cell's lower
  // left corner is the reader's lower right. The text is set in by 1 mm from the cell in a border,
  // otherwise by 4.5 mm from the photo's area.
  if (PortraitCells()) {
    x = inBorder ? R.left + TenthMmToDeviceX(dc, 10) : Q.left + TenthMmToDeviceX(dc, 45);
    y = inBorder ? R.bottom - TenthMmToDeviceY(dc, 10) : Q.bottom - TenthMmToDeviceY(dc, 45);
    escapement = -900;
  } else {
    x = inBorder ? R.right - TenthMmToDeviceX(dc, 10) : Q.right - TenthMmToDeviceX(dc, 45);
    y = inBorder ? R.bottom - TenthMmToDeviceY(dc, 10) : Q.bottom - TenthMmToDeviceY(dc, 45);
    escapement = 0;
  }
  DrawRotatedText(dc, x, y, text, TA_RIGHT | TA_BOTTOM, "ＭＳ Ｐゴシック", height, escapement, colour);
}

void PrnPhotoPrintout::DrawIndexCell(TDC& dc, int sheet, const RECT& R) {
  const PrnPhotoPaper& paper = *CurrentPaper();
  if (!paper.bleed) DrawCellOutline(dc, R);
  const int mx = TenthMmToDeviceX(dc, 40), my = TenthMmToDeviceY(dc, 40);
  const RECT A{R.left + mx, R.top + my, R.right - mx, R.bottom - my};
  const bool portrait = PortraitCells();
  const int columns = portrait ? 4 : 5, rows = portrait ? 5 : 4;
  // The number stands in the gap left of its thumbnail in the turned layout and below it in the
  // other. That direction therefore needs as many gaps as thumbnails, and the other one fewer.
  const int g = portrait ? columns : columns - 1, g2 = portrait ? rows - 1 : rows;
  const int tw = (A.right - A.left - g * mx) / columns, th = (A.bottom - A.top - g2 * my) / rows;
  if (tw < 1 || th < 1) return;
  // The boxes take the shape of the paper's cell, so thumbnails are cut to its proportions.
  int boxW = HundredthMmToDeviceX(dc, paper.CellWidth()), boxH = HundredthMmToDeviceY(dc, paper.CellHeight());
  FitSizeStep1000(tw, th, boxW, boxH, true);
  const int numberHeight = TenthMmToDeviceY(dc, 30);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Tall cells fill from the right column downwards, the order DrawPage uses. In wide cells on
      // sheet 1, row 1 and column 2 give 1 * 5 + 2 + 20 = 27, which is printed as 28.
      const int p = (portrait ? c * rows + r : r * columns + c) + 20 * sheet;
      if (p < 0 || p >= PhotoCount()) continue;
      const int x = portrait ? A.right - c * (tw + mx) - tw + (tw - boxW) / 2 : A.left + c * (tw + mx) + (tw - boxW) / 2;
      const int y = A.top + r * (th + my) + (th - boxH) / 2;
      const RECT box{x, y, x + boxW, y + boxH};
      try {
        PhxItemInfo* entry = Photo(p);
        entry->EnsureThumbnail();
        PhxPicture thumb(entry->Thumbnail(), 72, 72);
        DropImageMask(thumb.Record());
        const uint32_t code = TurnCodeForCell(thumb, paper.CellWidth(), paper.CellHeight());
        const int pw = HiMetric72(thumb.Record().width), ph = HiMetric72(thumb.Record().height);
        const int w = HundredthMmToDeviceX(dc, code ? ph : pw), h = HundredthMmToDeviceY(dc, code ? pw : ph);
        DrawPictureCovering(dc, thumb, w, h, box, code);
      } catch (...) {
        // A thumbnail that cannot be made leaves its box empty; the number still shows.
      }
      const std::string number = std::to_string(p + 1);
      if (portrait)
        DrawRotatedText(dc, box.left - mx, box.bottom, number, TA_RIGHT | TA_BOTTOM, "ＭＳ Ｐゴシック", numberHeight, -900,
                        RGB(0, 0, 0));
      else
        DrawRotatedText(dc, box.right, box.bottom + my, number, TA_RIGHT | TA_BOTTOM, "ＭＳ Ｐゴシック", numberHeight, 0,
                        RGB(0, 0, 0));
    }
}

bool PrnPhotoPrintout::RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) {
  // Freed here and again at the end, so that a photo loaded for the dialog is not held on into the
  // printing.
  FreePhotoPicture();
  UseDevice(devInfo);
  bool printing = false;
  try {
    PrnPhotoSetupDlg dialog(parent, this, &devInfo);
    // The photos' album must be there to print from (a reference album's photos are looked
    // for one by one as they print); out of reach, nothing is kept or printed.
    PhxCategory* album = photos_.empty() ? nullptr : photos_.front()->Album();
    // The tests run from left to right, so a cancelled dialog does not look for the album.
    if (dialog.Execute() == IDOK && (!album || album->Kind() == kReferenceAlbum || album->CheckReachable(true))) {
      WritePhotoPrintSettings(CurrentSettings());
      printing = true;
    }
  } catch (...) {
    ShowCaughtException(parent ? parent->GetHandle() : nullptr);
    printing = false;
  }
  FreePhotoPicture();
  return printing;
}

void PrintPhotoCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device) {
  RunPrintCommand<PrnPhotoPrintout>(main, pane, device);
}
