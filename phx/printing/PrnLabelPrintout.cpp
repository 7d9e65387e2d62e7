/*
 * Prints one photo on a sheet of adhesive labels. PrintLabelCommand takes the single marked photo
 * and builds a printout, which restores its frame, paper, offsets and label run from the
 * preferences; the setup dialog then changes that same object through its setters and the result
 * is stored on OK. DrawPage asks PreparePicture for one finished picture and paints it into the
 * labels of the run. That picture is cached, so a setter that alters its content has to call
 * FreePicture. The papers come from a shared list whose turned flags are switched on for the
 * dialog and must be switched off again before printing.
 */
#include "phx/printing/PrnLabelPrintout.h"

#include <algorithm>
#include <cstring>

#include "phx/controls/Progress.h"
#include "albumbase/PhxEnvironment.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumpicture/DisplayPicture.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxPicture.h"
#include "phx/printing/PrnLabelSetupDlg.h"
#include "phx/printing/PrnPhotoPrintout.h"
#include "phx/printing/PrnSealPaper.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/SelItems.h"
#include "platform/Scoped.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/TXOwl.h"

namespace {

// Copying the bytes avoids a misaligned read, since the block is a plain byte array. The value is
// taken in the machine's own byte order, as PutLabelInt wrote it.
int32_t LabelInt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void PutLabelInt(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// The code that turns a picture to stand as the label does: 8 for a picture at least as
// wide as tall in a tall label, 16 for a tall picture in a wide label; a square label
// never turns it.
uint32_t TurnCodeForLabel(const ImageRecord& picture, int labelWidth, int labelHeight) {
  if (labelHeight > labelWidth && picture.width >= picture.height) return kRotateClockwise;
  if (labelWidth > labelHeight && picture.width < picture.height) return kRotateCounterClockwise;
  return 0;
}

// The frame files of the frame folder, full paths, in the folder's order.
std::vector<std::string> FindFrameFiles() {
  std::vector<std::string> files;
  const std::string folder = GetPrintFrameFolder();
  WIN32_FIND_DATAA fd;
  // Pattern and full paths are made by plain joining, so the folder name must end in a separator.
  // A folder that cannot be searched gives an empty list, and the printout then works without
  // frames.
  ScopedFindHandle h(::FindFirstFileA((folder + "*.*").c_str(), &fd));
  if (!h) return files;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsPartsFileName(fd.cFileName))
      files.push_back(folder + fd.cFileName);
  } while (::FindNextFileA(h.Get(), &fd));
  return files;
}

}  // namespace

// ---- settings ----------------------------------------------------------------------------

LabelPrintSettings ReadLabelPrintSettings() {
  const PrintBlock& b = GetPreferenceBlocks().labelPrint;
  LabelPrintSettings s;
  s.flags = LabelInt(b.fixed);
  // Clamped to the same limits as SetOffsets, so a stored 250 comes back as 100 and a damaged
  // block cannot push the labels far off the sheet.
  s.offsetX = std::clamp(LabelInt(b.fixed + 4), -100, 100);
  s.offsetY = std::clamp(LabelInt(b.fixed + 8), -100, 100);
  s.firstLabel = LabelInt(b.fixed + 12);
  s.lastLabel = LabelInt(b.fixed + 16);
  s.framePath = b.texts[0];
  s.frameName = b.texts[1];
  s.maker = b.texts[2];
  s.model = b.texts[3];
  return s;
}

void WriteLabelPrintSettings(const LabelPrintSettings& s) {
  PrintBlock& b = GetPreferenceBlocks().labelPrint;
  // Five integers fill the first 20 bytes; clearing all 64 keeps stale data out of the rest.
  std::memset(b.fixed, 0, 64);
  PutLabelInt(b.fixed, s.flags);
  PutLabelInt(b.fixed + 4, s.offsetX);
  PutLabelInt(b.fixed + 8, s.offsetY);
  PutLabelInt(b.fixed + 12, s.firstLabel);
  PutLabelInt(b.fixed + 16, s.lastLabel);
  b.texts[0] = s.framePath;
  b.texts[1] = s.frameName;
  b.texts[2] = s.maker;
  b.texts[3] = s.model;
}

// ---- PrnLabelPrintout --------------------------------------------------------------------

PrnLabelPrintout::PrnLabelPrintout(PhxItemInfo* item) : PrnPrintout(item->Record().name, "写真ｼｰﾙ印刷"), item_(item) {
  // The frame is stored by file path and frame name and looked up again here, because both indexes
  // shift when the folder or a file's contents change. If either text is empty or nothing matches,
  // the indexes stay at 0, the first frame of the first file.
  const LabelPrintSettings s = ReadLabelPrintSettings();
  flags_ = static_cast<uint32_t>(s.flags);
  offsetX_ = s.offsetX;
  offsetY_ = s.offsetY;
  firstLabel_ = s.firstLabel;
  lastLabel_ = s.lastLabel;
  frameFiles_ = FindFrameFiles();
  if (!s.framePath.empty() && !s.frameName.empty())
    for (size_t i = 0; i < frameFiles_.size(); ++i) {
      if (::lstrcmpiA(frameFiles_[i].c_str(), s.framePath.c_str()) != 0) continue;
      try {
        const int found = FindPartInFile(frameFiles_[i].c_str(), s.frameName.c_str());
        if (found >= 0) {
          frameFile_ = static_cast<int>(i);
          frameIndex_ = found;
        }
      } catch (...) {
        // A frame file that cannot be read falls back to the first frame.
      }
    }
  PrnPhotoSealPaperList& papers = SealPapers();
  papers.Load();
  // Thrown before a paper is chosen, so a printout that was constructed has a paper.
  // PrintLabelCommand catches the error and shows it.
  if (papers.Count() == 0) throw TXOwl(IDS_PRN_NO_SEAL_PAPER);
  PrnPhotoSealPaper* paper = papers.Find(s.maker, s.model);
  SelectPaper(paper ? paper : papers.At(0));
  const int noMargins[4] = {0, 0, 0, 0};
  SetMargins(noMargins);
  SetRangeKind(0);
  // The max keeps the range valid even if the page count is still 0 at this point.
  SetPageRange(1, std::max(1, pageCount_));
  SetCopies(1);
}

PrnLabelPrintout::~PrnLabelPrintout() = default;

// Turns the frame index back into a name by opening the frame file. If the file cannot be read,
// the path is kept with an empty name, and the next printout starts with the first frame. Without
// a paper, the default maker and model of the struct remain.
LabelPrintSettings PrnLabelPrintout::CurrentSettings() const {
  LabelPrintSettings s;
  s.flags = static_cast<int32_t>(flags_);
  s.offsetX = offsetX_;
  s.offsetY = offsetY_;
  s.firstLabel = firstLabel_;
  s.lastLabel = lastLabel_;
  s.framePath.clear();
  s.frameName.clear();
  if (frameFile_ >= 0 && frameFile_ < static_cast<int>(frameFiles_.size())) {
    try {
      PhxParts parts(frameFiles_[static_cast<size_t>(frameFile_)].c_str(), 0);
      s.framePath = parts.FileName();
      if (frameIndex_ >= 0 && frameIndex_ < parts.Count()) s.frameName = parts.ItemName(frameIndex_);
    } catch (...) {
      s.framePath = frameFiles_[static_cast<size_t>(frameFile_)];
    }
  }
  if (paper_) {
    s.maker = paper_->maker;
    s.model = paper_->name;
  }
  return s;
}

bool PrnLabelPrintout::TestFlag(uint32_t bit) const {
  if (!(flags_ & bit)) return false;
  // The bleed bit counts only while the paper has a bleed. The stored bit survives a change to a
  // paper without one and takes effect again on a paper that has it. EffectiveBleed relies on the
  // null test here before it uses paper_.
  if (bit == kLabelBleed) return paper_ && paper_->Bleed() > 0;
  return true;
}

void PrnLabelPrintout::SetFlag(uint32_t bit, bool on) {
  const uint32_t flags = on ? flags_ | bit : flags_ & ~bit;
  if (flags == flags_) return;
  FreePicture();
  flags_ = flags;
  UpdatePageCount();
}

void PrnLabelPrintout::SetFrame(int file, int index) {
  if (file == frameFile_ && index == frameIndex_) return;
  FreePicture();
  frameFile_ = file;
  frameIndex_ = index;
  UpdatePageCount();
}

// Choosing the current paper again is deliberately not skipped: SetPreviewMode does so after
// changing the turned flags, to hand the base class the page size anew and drop the picture made
// for the other view.
void PrnLabelPrintout::SelectPaper(PrnPhotoSealPaper* paper) {
  if (!paper) return;
  FreePicture();
  paper_ = paper;
  PrnPrintout::SetPaper(paper->Orientation(), paper->PaperCode(), paper->PageWidth(), paper->PageHeight());
}

// The cached picture stays, because an offset moves the labels without changing what is on them.
void PrnLabelPrintout::SetOffsets(int x, int y) {
  offsetX_ = std::clamp(x, -100, 100);
  offsetY_ = std::clamp(y, -100, 100);
}

void PrnLabelPrintout::SetLabelRun(int first, int last) {
  firstLabel_ = first;
  lastLabel_ = last;
}

int PrnLabelPrintout::EffectiveBleed() const { return TestFlag(kLabelBleed) ? paper_->Bleed() : 0; }

// The ends may be stored in either order: 5 and 2 give 2..5. With no range set, a sheet of 16
// gives 0..15, and no paper gives 0..-1, an empty run. Ends beyond the sheet do no harm, as
// DrawPage walks the existing labels and merely tests them against the run.
void PrnLabelPrintout::Run(int& lo, int& hi) const {
  if (flags_ & kLabelRange) {
    lo = std::min(firstLabel_, lastLabel_);
    hi = std::max(firstLabel_, lastLabel_);
  } else {
    lo = 0;
    hi = paper_ ? paper_->LabelCount() - 1 : -1;
  }
}

RECT PrnLabelPrintout::PlacedLabel(int i) const {
  return paper_ ? paper_->PlacedLabel(i, offsetX_, offsetY_, EffectiveBleed()) : RECT{0, 0, 0, 0};
}

void PrnLabelPrintout::SetPreviewMode(bool on) {
  PrnPhotoSealPaperList& papers = SealPapers();
  // Set on each paper, not just the current one, so that another paper picked in the dialog is
  // already in the right state. A label 400 wide and 600 high is turned; a square one is not.
  for (int i = 0; i < papers.Count(); ++i) papers.At(i)->turned = on && papers.At(i)->labelHeight > papers.At(i)->labelWidth;
  SelectPaper(paper_);
}

void PrnLabelPrintout::FreePicture() { picture_.reset(); }

bool PrnLabelPrintout::FitPaperToDevice(PrnDevInfo& devInfo) {
  KeepPaperOnDevice(devInfo);
  return true;
}

// Returns the cached picture, which this object owns, while the kind of device (printer or not) is
// unchanged; otherwise makes it anew. The order is turn, crop, resample, frame. Null means that
// there is nothing to draw or that an error has already been shown; a later call tries again.
PhxPicture* PrnLabelPrintout::PreparePicture(const TDC& dc) {
  const bool full = IsPrinter(dc);
  if (picture_ && pictureFull_ == full) return picture_.get();
  FreePicture();
  if (!paper_) return nullptr;
  StoreCursor wait(IDC_WAIT, nullptr);
  try {
    std::unique_ptr<PhxPicture> source(PrintPictureOf(*item_, full, false));
    if (!source) return nullptr;
    const int w = paper_->PageLabelWidth(), h = paper_->PageLabelHeight();
    // Turned before cropping, so that the crop is cut to the label's proportions along the right
    // sides.
    RotateImageByCode(source->Record(), TurnCodeForLabel(source->Record(), w, h));
    const int b = paper_->Bleed();
    // The bleed is added on both sides: a 600 by 400 label with a bleed of 20 gives 640 by 440.
    const int wt = w + 2 * b, ht = h + 2 * b;
    const ImageRecord& r = source->Record();
    const RECT crop = FitRect(RECT{0, 0, r.width, r.height}, wt, ht);
    if (::IsRectEmpty(&crop)) return nullptr;
    ImageRecord cropped;
    ClearImage(cropped);
    CropImageInto(cropped, r, ImageRect{crop.left, crop.top, crop.right, crop.bottom});
    std::unique_ptr<PhxPicture> picture;
    try {
      picture = std::make_unique<PhxPicture>(cropped, source->XResolution(), source->YResolution());
    } catch (...) {
      FreeImage(cropped);
      throw;
    }
    // The cropped pixels are released on both paths, here and in the catch above. The source goes
    // next, before the resampling needs memory of its own.
    FreeImage(cropped);
    source.reset();
    // Resampled to the pixels the device prints: a printer is sent no more than it needs.
    const int pw = std::max(1, HundredthMmToDeviceX(dc, wt)), ph = std::max(1, HundredthMmToDeviceY(dc, ht));
    ConvertImageTo24Bit(picture->Record());
    ResizeImage(picture->Record(), pw, ph);
    if ((flags_ & kLabelFrame) && frameFile_ >= 0 && frameIndex_ >= 0 &&
        frameFile_ < static_cast<int>(frameFiles_.size())) {
      std::unique_ptr<PhxPicture> frame(
          PhxPicture::PhxPictureFromParts(frameFiles_[static_cast<size_t>(frameFile_)].c_str(), frameIndex_, true));
      // The frame is turned by its own shape, independently of the photo, so a wide frame also
      // suits a tall label.
      RotateImageByCode(frame->Record(), TurnCodeForLabel(frame->Record(), w, h));
      ComposeFrameOver(*picture, *frame);
    }
    DropImageMask(picture->Record());
    // Stored after the last step that can fail, so a half-made picture does not get into the
    // cache.
    picture_ = std::move(picture);
    pictureFull_ = full;
  } catch (...) {
    picture_.reset();
    ShowCaughtException();
    return nullptr;
  }
  return picture_.get();
}

void PrnLabelPrintout::DrawPage(TDC& dc, int) {
  if (!paper_) return;
  PhxPicture* picture = PreparePicture(dc);
  if (!picture) return;
  int lo, hi;
  Run(lo, hi);
  const bool printer = IsPrinter(dc);
  for (int i = 0; i < paper_->LabelCount(); ++i) {
    const RECT r = HundredthMmRectToDevice(dc, PlacedLabel(i));
    if (::IsRectEmpty(&r)) continue;
    if (i < lo || i > hi) {
      if (printer) continue;
      // The preview numbers the labels left blank.
      LOGFONTA lf{};
      // A negative height asks for the character height rather than the cell height: a label 200
      // pixels high gets 100. The minimum of 1 avoids 0, which would mean the default size.
      lf.lfHeight = -std::max(1L, (r.bottom - r.top) / 2);
      lf.lfWeight = FW_NORMAL;
      lf.lfCharSet = SHIFTJIS_CHARSET;
      std::strcpy(lf.lfFaceName, "ＭＳ Ｐゴシック");
      ScopedGdiObject<HFONT> font(::CreateFontIndirectA(&lf));
      ScopedSelectObject selectedFont(dc, font.Get());
      const COLORREF colour = ::SetTextColor(dc, RGB(128, 128, 128));
      const int mode = ::SetBkMode(dc, TRANSPARENT);
      const std::string number = std::to_string(i + 1);
      RECT box = r;
      ::DrawTextA(dc, number.c_str(), -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      ::SetBkMode(dc, mode);
      ::SetTextColor(dc, colour);
      continue;
    }
    // Each label sets its own clip. Without the save and restore, the clips would intersect and
    // the second label would come out empty.
    const int saved = ::SaveDC(dc);
    HRGN clip = paper_->Oval() ? ::CreateEllipticRgn(r.left, r.top, r.right + 1, r.bottom + 1)
                               : ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
    // The DC keeps a copy of the region.
    ::ExtSelectClipRgn(dc, ScopedGdiObject<HRGN>(clip).Get(), RGN_AND);
    picture->Draw(dc, r);
    ::RestoreDC(dc, saved);
  }
}

// The preview mode is ended after the catch, so that an exception in the dialog cannot leave the
// shared papers turned for printing. Settings are stored only after OK with the photo reachable;
// any other outcome returns false and leaves the preferences as they were.
bool PrnLabelPrintout::RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) {
  FreePicture();
  bool printing = false;
  SetPreviewMode(true);
  try {
    PrnLabelSetupDlg dialog(parent, this, &devInfo);
    if (dialog.Execute() == IDOK && item_->CheckReachable(true)) {
      WriteLabelPrintSettings(CurrentSettings());
      printing = true;
    }
  } catch (...) {
    ShowCaughtException(parent ? parent->GetHandle() : nullptr);
    printing = false;
  }
  SetPreviewMode(false);
  FreePicture();
  return printing;
}

// Returns silently unless exactly one photo is marked. The lock and the selection are declared
// before the printout and so outlive it; the printout keeps the item as a plain pointer.
void PrintLabelCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device) {
  if (!pane || !pane->Album()) return;
  try {
    PhxMonitoringLock lock;
    SelItems selection(pane);
    if (selection.count != 1) return;
    PhxItemInfo* item = selection.items[0].item;
    if (!item->CheckReachable(true)) return;
    device.EnsurePrinter();
    PrnLabelPrintout printout(item);
    printout.Print(main, device);
  } catch (...) {
    ShowCaughtException(main ? main->GetHandle() : nullptr);
  }
}
