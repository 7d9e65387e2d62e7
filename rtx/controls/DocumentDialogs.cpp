/*
 * Runs the modal dialogs for a new image, image size, rotation angle, document information, about
 * box and grid. The size dialogs share a base class whose block_ holds width and height in
 * sixteenths of a dot; edits, unit changes and history choices go through that block, and the
 * read-outs are then refreshed from it. Derived classes fill block_ before the base SetupWindow,
 * because that call writes it into the controls. On OK the pending text is committed first,
 * CanClose is asked next, and only then are settings and histories written. The colour chooser,
 * palette names, mask count and scaling itself come in through installed function pointers, which
 * may be null.
 */
#include "rtx/controls/DocumentDialogs.h"

#include "rtx/controls/RColorSlider.h"

#include <cstdio>
#include <cstring>

#include "platform/Scoped.h"
#include "framework/Iconbitmap.h"
#include "framework/RNumEdit.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Sjis.h"
#include "rtx/controls/DocInfoText.h"
#include "rtx/controls/DocumentDialogIds.h"
#include "rtx/controls/RFixNumEdit.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/ToolWindowState.h"

namespace {

// Indexed by the unit number, so the order has to match the kUnit constants.
constexpr const char* kUnitReadOutNames[] = {"ﾄﾞｯﾄ", "cm", "ｲﾝﾁ", "%"};
// Each row holds the ids for width, height and unit name. Three rows are enough, since one of the
// four units is already in the edit fields.
constexpr int kReadOutRows[3][3] = {{5247, 5248, 5249}, {5250, 5251, 5252}, {5253, 5254, 5255}};
const char* const kBasicPaletteName = kDefaultPaletteName;
// Bit 0 of the flag byte: keep the ratio in the image size dialog.
constexpr SettingsBits KeepRatioImageSize{ProgramSettings, 219, 0x01};

void SetItemText(HWND dialog, int id, const std::string& text) { ::SetDlgItemTextA(dialog, id, text.c_str()); }

bool Checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// A read-out of a size in sixteenths in one unit.
std::string ReadOut(int32_t sixteenths, int32_t unit, int32_t dpi, int32_t start) {
  // Dots drop the fraction: 10248 sixteenths are 640.5 dots and read 640. Percent is taken against
  // the starting size and does not use the dpi.
  switch (unit) {
    case kUnitDots: return std::to_string(sixteenths / 16);
    case kUnitPercent: return std::to_string(SizePercent(sixteenths, start));
    default: return CentiText(ToUnit(sixteenths, unit, dpi));
  }
}

}  // namespace

// ---- SizeResCtlDialog ----

DEFINE_RESPONSE_TABLE1(SizeResCtlDialog, RDialog)
  EV_CHILD_NOTIFY(IDC_SIZE_WIDTH, 0x190, OnWidth),
  EV_CHILD_NOTIFY(IDC_SIZE_HEIGHT, 0x190, OnHeight),
  EV_CHILD_NOTIFY(IDC_SIZE_RES_X, 0x190, OnResolution),
  EV_CHILD_NOTIFY(IDC_SIZE_RES_Y, 0x190, OnResolution),
  EV_CHILD_NOTIFY(IDC_SIZE_UNIT, CBN_SELCHANGE, OnUnit),
  EV_COMMAND(IDC_SIZE_HISTORY, SizeHistoryButton),
  EV_COMMAND(IDC_RES_HISTORY, ResolutionHistoryButton),
  EV_HISTORY_CHOICES(ChooseHistory),
END_RESPONSE_TABLE;

// The edits get this dialog as their parent, which in OWL deletes its child windows, so there is
// no delete for them here.
SizeResCtlDialog::SizeResCtlDialog(TWindow* parent, TResId resId)
    : RDialog(parent, resId),
      widthEdit_(new RFixNumEdit(this, IDC_SIZE_WIDTH)),
      heightEdit_(new RFixNumEdit(this, IDC_SIZE_HEIGHT)),
      resolutionX_(new RNumEdit(this, IDC_SIZE_RES_X)),
      resolutionY_(new RNumEdit(this, IDC_SIZE_RES_Y)) {
  block_.widthEdit = widthEdit_;
  block_.heightEdit = heightEdit_;
  // A stored unit beyond percent would index past the unit names, so it falls back to dots.
  block_.unit = SizeDialogUnit.Get() <= kUnitPercent ? SizeDialogUnit.Get() : kUnitDots;
  // Percent is offered by default; a derived constructor lowers this where there is no old size to
  // compare with.
  block_.lastUnit = kUnitPercent;
}

// Derived classes must have set size, resolution and link mode by now. The read-outs come last
// because they depend on the unit settled by UpdateUnits.
void SizeResCtlDialog::SetupWindow() {
  RDialog::SetupWindow();
  block_.unitList = ::GetDlgItem(HWindow, IDC_SIZE_UNIT);
  // A derived constructor may have lowered lastUnit after the unit was read from the settings.
  if (block_.unit > block_.lastUnit) block_.unit = kUnitDots;
  resolutionX_->SetRange(10, 9999);
  resolutionY_->SetRange(10, 9999);
  resolutionX_->SetValue(block_.resolutionX);
  resolutionY_->SetValue(block_.resolutionY);
  block_.Init();
  block_.UpdateUnits();
  RefreshReadOuts();
}

// Fills one row for each unit that is offered but not being edited. With lastUnit at inches only
// two rows are filled, and the loop at the end blanks the third.
void SizeResCtlDialog::RefreshReadOuts() {
  int row = 0;
  for (int32_t unit = 0; unit <= block_.lastUnit && row < 3; ++unit) {
    if (unit == block_.unit) continue;
    // Width is converted with the horizontal resolution and height with the vertical one, as the
    // two may differ.
    SetItemText(HWindow, kReadOutRows[row][0], ReadOut(block_.width, unit, block_.resolutionX, block_.startWidth));
    SetItemText(HWindow, kReadOutRows[row][1], ReadOut(block_.height, unit, block_.resolutionY, block_.startHeight));
    SetItemText(HWindow, kReadOutRows[row][2], kUnitReadOutNames[unit]);
    ++row;
  }
  for (; row < 3; ++row)
    for (int k = 0; k < 3; ++k) SetItemText(HWindow, kReadOutRows[row][k], "");
}

void SizeResCtlDialog::OnWidth() {
  block_.OnWidthEdited();
  RefreshReadOuts();
}

void SizeResCtlDialog::OnHeight() {
  block_.OnHeightEdited();
  RefreshReadOuts();
}

void SizeResCtlDialog::OnResolution() {
  // ChooseHistory raises this flag while it writes both fields. Without the check, a notification
  // from the first write could copy the old Y value back into the block.
  if (block_.updating) return;
  block_.resolutionX = resolutionX_->GetValue();
  block_.resolutionY = resolutionY_->GetValue();
  // The size in dots stays fixed when the resolution changes, so only centimetres and inches show
  // new numbers: 300 dots are 2 inches at 150 dpi and 1 inch at 300 dpi.
  if (block_.unit == kUnitCentimetres || block_.unit == kUnitInches) block_.ShowValues();
  RefreshReadOuts();
}

// UpdateUnits has to run first, because the read-outs leave out the unit it settles on.
void SizeResCtlDialog::OnUnit() {
  block_.UpdateUnits();
  RefreshReadOuts();
}

// Dots, centimetres and inches share one list, as it stores whole dots; percent pairs have their
// own. The result is a sorted copy, so its indexes are not those of the stored list.
HistoryCopy SizeResCtlDialog::HistoryShown(int button) const {
  const uint8_t* list = ProgramSettings + (button == IDC_RES_HISTORY ? kResolutionHistoryOffset
                                           : block_.unit == kUnitPercent ? kPercentHistoryOffset
                                                                         : kSizeHistoryOffset);
  return SortedHistory(ReadHistory(list));
}

std::string SizeResCtlDialog::HistoryItemText(const HistoryPair& e) const {
  // openHistory_ is 0 for the resolution list, whose pairs are plain dpi numbers whatever the
  // unit.
  if (!openHistory_) return WholePairText(e.first, e.second);
  switch (block_.unit) {
    case kUnitPercent: return PercentPairText(e.first, e.second);
    case kUnitCentimetres:
    case kUnitInches:
      // Entries are whole dots, while ToUnit takes sixteenths. An entry of 300 goes in as 4800.
      return CentiPairText(ToUnit(e.first * 16, block_.unit, block_.resolutionX),
                           ToUnit(e.second * 16, block_.unit, block_.resolutionY));
    default: return WholePairText(e.first, e.second);
  }
}

void SizeResCtlDialog::SizeHistoryButton() {
  // Has to be set before the menu is built, because HistoryItemText reads it for each entry and
  // ChooseHistory reads it afterwards.
  openHistory_ = 1;
  // The list is kept in shown_ so that the command's index later refers to the same sorted order
  // the user saw.
  shown_ = HistoryShown(IDC_SIZE_HISTORY);
  TrackHistoryMenu(BuildHistoryMenu(shown_, [this](const HistoryPair& e) { return HistoryItemText(e); }),
                   ::GetDlgItem(HWindow, IDC_SIZE_HISTORY), HWindow);
}

void SizeResCtlDialog::ResolutionHistoryButton() {
  openHistory_ = 0;
  shown_ = HistoryShown(IDC_RES_HISTORY);
  TrackHistoryMenu(BuildHistoryMenu(shown_, [this](const HistoryPair& e) { return HistoryItemText(e); }),
                   ::GetDlgItem(HWindow, IDC_RES_HISTORY), HWindow);
}

void SizeResCtlDialog::ChooseHistory(UINT command) {
  const int index = int(command - kHistoryCommandFirst);
  // A first value of 0 marks an empty slot. The range check comes before it, so shown_ is not read
  // out of bounds.
  if (index < 0 || index >= kHistoryEntries || shown_[index].first == 0) return;
  const HistoryPair e = shown_[index];
  if (openHistory_) {
    if (block_.unit == kUnitPercent) {
      block_.width = FromUnit(e.first, kUnitPercent, block_.startWidth);
      block_.height = FromUnit(e.second, kUnitPercent, block_.startHeight);
      // The percentages are passed on as stored instead of being worked out again from the
      // sixteenths, where rounding could alter them.
      block_.ShowPercentPair(e.first, e.second);
    } else {
      // Whole dots become sixteenths: 640 is kept as 10240.
      block_.width = e.first * 16;
      block_.height = e.second * 16;
      block_.ShowValues();
    }
    // The chosen pair may have any proportions, so the ratio link is released and its box cleared
    // to match.
    if (hasKeepRatio_ && block_.linkMode == 1) {
      block_.linkMode = 0;
      ::CheckDlgButton(HWindow, IDC_KEEP_RATIO, BST_UNCHECKED);
    }
  } else {
    block_.resolutionX = e.first;
    block_.resolutionY = e.second;
    // The former value is put back afterwards, not zero, so an update already under way stays
    // marked.
    const int32_t saved = block_.updating;
    block_.updating = 1;
    resolutionX_->SetValue(e.first);
    resolutionY_->SetValue(e.second);
    block_.updating = saved;
    // With the resolution changed, the size fields have to be shown anew in the current unit.
    block_.UpdateUnits();
  }
  RefreshReadOuts();
}

// The part of OK that the size dialogs share. If CanClose refuses, nothing has been stored and the
// caller must stop too.
bool SizeResCtlDialog::OkStep(bool rememberUnit) {
  if (!CanClose()) return false;
  // The new image dialog passes false: it starts in dots each time, and its unit should not
  // replace the one used for resizing.
  if (rememberUnit) SizeDialogUnit.Set(uint8_t(block_.unit));
  // A percent pair goes into its own list, and the resulting size in dots still goes into the size
  // list below.
  if (block_.unit == kUnitPercent)
    PushSizeHistory(ToUnit(block_.width, kUnitPercent, block_.startWidth),
                    ToUnit(block_.height, kUnitPercent, block_.startHeight), ProgramSettings + kPercentHistoryOffset);
  PushSizeHistory(block_.width / 16, block_.height / 16, ProgramSettings + kSizeHistoryOffset);
  PushSizeHistory(block_.resolutionX, block_.resolutionY, ProgramSettings + kResolutionHistoryOffset);
  // Stores the state at OK, so a link released by a history choice is saved as off.
  if (hasKeepRatio_) KeepRatioImageSize.Set(block_.linkMode == 1);
  return true;
}

// ---- DocNewSize ----

namespace {
// While this is null, the palette list offers the basic palette's name, plus the stored name if
// that differs.
PaletteNameLister gPaletteNameLister = nullptr;
}  // namespace

void SetPaletteNameLister(PaletteNameLister lister) { gPaletteNameLister = lister; }

DEFINE_RESPONSE_TABLE1(DocNewSize, SizeResCtlDialog)
  EV_COMMAND(IDC_NEW_MONO, ColourClicked),
  EV_COMMAND(IDC_NEW_16, ColourClicked),
  EV_COMMAND(IDC_NEW_256, ColourClicked),
  EV_COMMAND(IDC_NEW_FULL, ColourClicked),
  EV_COMMAND(IDC_NEW_GREY, ColourClicked),
END_RESPONSE_TABLE;

// Starts from the remembered values, which SetupWindow then replaces with those confirmed last.
DocNewSize::DocNewSize(TWindow* parent, bool oleCreate)
    : SizeResCtlDialog(parent, IDD_RTX_NEW_IMAGE), oleCreate_(oleCreate ? 1 : 0) {
  SetPlacementByte(kPlaceCentre);
  block_.width = block_.startWidth = RememberedWidth.Get() * 16;
  block_.height = block_.startHeight = RememberedHeight.Get() * 16;
  block_.resolutionX = RememberedResolutionX.Get();
  block_.resolutionY = RememberedResolutionY.Get();
  // Replaces the unit the base constructor read from the settings.
  block_.unit = kUnitDots;
  // Leaves out percent, as a new image has no earlier size to measure against.
  block_.lastUnit = kUnitInches;
}

void DocNewSize::SetupWindow() {
  // Within a run the New dialog offers what was confirmed last.
  block_.width = block_.startWidth = NewImageWidth.Get() * 16;
  block_.height = block_.startHeight = NewImageHeight.Get() * 16;
  block_.resolutionX = NewImageResolutionX.Get();
  block_.resolutionY = NewImageResolutionY.Get();
  // Must come after the block is filled, since the base writes the block into the fields, and
  // before the controls below are touched.
  SizeResCtlDialog::SetupWindow();
  // A stored kind above 4 has no button, so 3, the full colour button, is taken.
  const int kind = NewImageColourKind.Get() <= 4 ? NewImageColourKind.Get() : 3;
  ::CheckRadioButton(HWindow, IDC_NEW_MONO, IDC_NEW_GREY, IDC_NEW_MONO + kind);
  ::CheckRadioButton(HWindow, IDC_NEW_BLACK, IDC_NEW_WHITE,
                     NewImageBackground.Get() ? IDC_NEW_WHITE : IDC_NEW_BLACK);
  paletteList_ = ::GetDlgItem(HWindow, IDC_NEW_PALETTE);
  // One byte longer than the stored field, so the name is terminated even when all 24 bytes are in
  // use.
  char name[25] = {};
  std::memcpy(name, ProgramSettings + kNewImagePaletteNameOffset, 24);
  if (!name[0]) std::strcpy(name, kBasicPaletteName);
  if (gPaletteNameLister) gPaletteNameLister(paletteList_);
  else ::SendMessageA(paletteList_, CB_ADDSTRING, 0, (LPARAM)kBasicPaletteName);
  // A stored name that the lister did not supply is added, so the selection below finds it.
  if (::SendMessageA(paletteList_, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name) == CB_ERR)
    ::SendMessageA(paletteList_, CB_ADDSTRING, 0, (LPARAM)name);
  ::SendMessageA(paletteList_, CB_SETCURSEL,
                 (WPARAM)::SendMessageA(paletteList_, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name), 0);
  FitComboLists();
  // Called directly to bring the palette list's enabled state in line with the button just
  // checked.
  ColourClicked();
  if (oleCreate_) {
    char caption[128] = "";
    ::GetWindowTextA(HWindow, caption, sizeof caption);
    // The prefix goes in front of whatever caption the template gave the window.
    const std::string title = std::string("RTX ") + caption;
    ::SetWindowTextA(HWindow, title.c_str());
  }
}

// Mono and grey take no palette choice, so the list is disabled for them.
void DocNewSize::ColourClicked() {
  const bool palette = Checked(HWindow, IDC_NEW_16) || Checked(HWindow, IDC_NEW_256) || Checked(HWindow, IDC_NEW_FULL);
  ::EnableWindow(paletteList_, palette);
}

void DocNewSize::CmOk() {
  // Text still being typed is committed before block_ is read. The casts give the list one common
  // pointer type.
  for (RNumEdit* e : {(RNumEdit*)widthEdit_, (RNumEdit*)heightEdit_, resolutionX_, resolutionY_}) e->CommitText(false);
  if (!OkStep(false)) return;
  char name[64] = "";
  ::GetWindowTextA(paletteList_, name, sizeof name);
  // At most 23 characters are copied into a zeroed buffer, so the stored name ends in a zero and
  // no bytes of a longer earlier name remain.
  uint8_t stored[24] = {};
  std::strncpy(reinterpret_cast<char*>(stored), name, 23);
  std::memcpy(ProgramSettings + kNewImagePaletteNameOffset, stored, 24);
  uint8_t kind = 3;
  for (int i = 0; i <= 4; ++i)
    if (Checked(HWindow, IDC_NEW_MONO + i)) {
      // The button's offset is the stored kind: 5209 is checked, 5207 is the first, so the kind is
      // 2.
      kind = uint8_t(i);
      break;
    }
  NewImageColourKind.Set(kind);
  NewImageWidth.Set(block_.width / 16);
  NewImageHeight.Set(block_.height / 16);
  NewImageResolutionX.Set(block_.resolutionX);
  NewImageResolutionY.Set(block_.resolutionY);
  NewImageBackground.Set(Checked(HWindow, IDC_NEW_BLACK) ? 0 : 0xFFFFFF);
  // The values above are set at each OK; this second set changes only when the box is ticked.
  if (Checked(HWindow, IDC_NEW_REMEMBER)) {
    RememberedResolutionX.Set(uint16_t(block_.resolutionX));
    RememberedResolutionY.Set(uint16_t(block_.resolutionY));
    RememberedWidth.Set(uint16_t(block_.width / 16));
    RememberedHeight.Set(uint16_t(block_.height / 16));
    RememberedBackground.Set(NewImageBackground.Get());
    RememberedColourKind.Set(kind);
    std::memcpy(ProgramSettings + kRememberedPaletteNameOffset, stored, 24);
  }
  // Closes the dialog, so everything that reads the controls has to come before it.
  RDialog::CmOk();
}

// Cancel gives -1, not 0, so the result must not be tested as a plain truth value.
int RunNewImageDialog(bool oleCreate, TWindow* parent) {
  DocNewSize dialog(parent, oleCreate);
  return dialog.Execute() == IDOK ? 1 : -1;
}

// ---- DocRotateAngleDlg ----

DEFINE_RESPONSE_TABLE1(DocRotateAngleDlg, RDialog)
END_RESPONSE_TABLE;

DocRotateAngleDlg::DocRotateAngleDlg(TWindow* parent, int32_t angle)
    : RDialog(parent, IDD_RTX_ROTATE_ANGLE), angle_(angle), field_(new RFixNumEdit(this, IDC_ANGLE_FIELD)) {}

void DocRotateAngleDlg::SetupWindow() {
  RDialog::SetupWindow();
  field_->SetShowDecimals(true);
  // The value is in hundredths of a degree, so this allows -359.99 to 359.99. The longest text,
  // "-359.99", has the seven characters set as the limit below.
  field_->SetRange(-35999, 35999);
  ::SendMessageA(field_->GetHandle(), EM_LIMITTEXT, 7, 0);
  field_->SetValue(angle_);
}

void DocRotateAngleDlg::CmOk() {
  field_->CommitText(false);
  if (!CanClose()) return;
  angle_ = field_->GetValue();
  // The angle travels as the dialog's result. The bias lifts negative angles above zero, which
  // keeps them apart from the 0 of a cancel; it therefore has to be larger than 35999.
  Destroy(angle_ + kRotateAngleBias);
}

void DocRotateAngleDlg::CmCancel() { Destroy(0); }

int32_t RunRotateAngleDialog(int32_t angle, TWindow* parent) {
  DocRotateAngleDlg dialog(parent, angle);
  const int result = dialog.Execute();
  // Takes the bias off again. A cancel and a confirmed angle of zero both come back as 0, so a
  // caller can treat 0 as nothing to rotate.
  return result > 0 ? result - kRotateAngleBias : 0;
}

// ---- ml_text ----

DEFINE_RESPONSE_TABLE1(ml_text, TStatic)
  EV_WM_PAINT,
END_RESPONSE_TABLE;

// The limit of 260 matches the buffer in LinesShown, including the terminating zero.
ml_text::ml_text(TWindow* parent, int resourceId) : TStatic(parent, resourceId, 260) {}

ml_text::~ml_text() {
}

void ml_text::SetupWindow() {
  TStatic::SetupWindow();
  // A font of its own made after the shared small font, so that the shared one is never
  // deleted with the control.
  LOGFONTA lf{};
  HFONT shared = SmallWindowFont();
  // If there is no shared font or it cannot be read, font_ stays empty and the text is measured
  // and drawn in the device context's default font.
  if (shared && ::GetObjectA(shared, sizeof lf, &lf)) font_.Reset(::CreateFontIndirectA(&lf));
}

// Works out from the control's size and font how many bytes fit on a line and how many lines fit
// in the height, then leaves the breaking to WrapLines.
std::vector<std::string> ml_text::LinesShown() {
  char text[260] = "";
  ::GetWindowTextA(HWindow, text, sizeof text);
  RECT client{};
  ::GetClientRect(HWindow, &client);
  const ScopedGetDC dc(HWindow);
  // The metrics are valid only for the font EvPaint draws with, so the same one is selected here.
  HGDIOBJ old = font_ ? ::SelectObject(dc.Get(), font_.Get()) : nullptr;
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc.Get(), &tm);
  if (old) ::SelectObject(dc.Get(), old);
  const int32_t lineHeight = tm.tmHeight + tm.tmExternalLeading;
  // One pixel is added to the average width as a margin, which also keeps the divisor above zero.
  // A control 200 pixels wide with an average of 6 gives 200 / 7 = 28 bytes.
  const int32_t lineBytes = client.right / (tm.tmAveCharWidth + 1);
  // Only whole lines count: a height of 40 with lines of 13 gives 3. A line height of 0 gives no
  // lines instead of a division by zero.
  const int32_t maxLines = lineHeight > 0 ? client.bottom / lineHeight : 0;
  return WrapLines(text, lineBytes, maxLines);
}

void ml_text::EvPaint() {
  // Uses a device context of its own, so it is finished before BeginPaint opens the one for
  // painting.
  const std::vector<std::string> lines = LinesShown();
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(HWindow, &ps);
  HGDIOBJ old = font_ ? ::SelectObject(dc, font_.Get()) : nullptr;
  TEXTMETRICA tm{};
  ::GetTextMetricsA(dc, &tm);
  ::SetBkMode(dc, TRANSPARENT);
  int y = 0;
  for (const std::string& line : lines) {
    ::TextOutA(dc, 0, y, line.data(), int(line.size()));
    // The same step as the line height in LinesShown; if they differed, the last line could run
    // over the bottom edge.
    y += tm.tmHeight + tm.tmExternalLeading;
  }
  // The font is taken out of the device context before painting ends, as a GDI font must not be
  // deleted while selected.
  if (old) ::SelectObject(dc, old);
  ::EndPaint(HWindow, &ps);
}

// ---- DocInfoDlg ----

DocInfoDlg::DocInfoDlg(TWindow* parent, const char* path, const char* title, const vdatadef* picture,
                       uint64_t dataBytes)
    : RDialog(parent, IDD_RTX_DOC_INFO), path_(path), title_(title), picture_(picture), dataBytes_(dataBytes) {
  // No pointer is kept: the dialog, as parent, owns both texts and SetupWindow reaches them by id.
  new ml_text(this, IDC_INFO_NAME);
  new ml_text(this, IDC_INFO_TITLE);
  // A 24 bit picture keeps its background as a colour. At other depths it is a palette index, of
  // which the low byte is used.
  if (picture_->bits == 24) {
    backgroundRgb_ = picture_->background & 0xFFFFFF;
  } else {
    const PalletDef& e = picture_->palette[picture_->background & 0xFF];
    // Packed with red on top: 255, 128, 0 becomes 0xFF8000. Windows' RGB has red at the bottom, so
    // the sample below takes the parts out one by one.
    backgroundRgb_ = uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
  }
  // The background colour's sample: the whole control in the colour, flat.
  auto* sample = new RsampleColor(this, IDC_INFO_BACK_SAMPLE,
                                  RGB(backgroundRgb_ >> 16 & 0xFF, backgroundRgb_ >> 8 & 0xFF, backgroundRgb_ & 0xFF));
  sample->framed = false;
}

// Fills the controls once from the picture. Nothing is read back, so the dialog leaves the picture
// unchanged.
void DocInfoDlg::SetupWindow() {
  RDialog::SetupWindow();
  // Shows the file name without its folders.
  const std::string name = sjis::FileNameOf(path_);
  const vdatadef& p = *picture_;
  SetItemText(HWindow, IDC_INFO_NAME, name);
  // A null title must not reach the std::string parameter, so it is shown as empty text.
  SetItemText(HWindow, IDC_INFO_TITLE, title_ ? title_ : "");
  SetItemText(HWindow, IDC_INFO_WIDTH, std::to_string(p.width));
  SetItemText(HWindow, IDC_INFO_HEIGHT, std::to_string(p.height));
  SetItemText(HWindow, IDC_INFO_RES_X, std::to_string(p.xDpi));
  SetItemText(HWindow, IDC_INFO_RES_Y, std::to_string(p.yDpi));
  // Each axis uses its own resolution, so the printed proportions may differ from those in dots.
  SetItemText(HWindow, IDC_INFO_CM_X, CentimetresText(p.width, p.xDpi));
  SetItemText(HWindow, IDC_INFO_CM_Y, CentimetresText(p.height, p.yDpi));
  SetItemText(HWindow, IDC_INFO_IN_X, InchesText(p.width, p.xDpi));
  SetItemText(HWindow, IDC_INFO_IN_Y, InchesText(p.height, p.yDpi));
  SetItemText(HWindow, IDC_INFO_COLOURS, ColourKindText(p.bits, p.colourCount, (p.flags & kPictGrey) != 0));
  SetItemText(HWindow, IDC_INFO_BYTES, GroupedDigits(dataBytes_));
  SetItemText(HWindow, IDC_INFO_BACK_TEXT, ColourValueText(backgroundRgb_));
  ::EnableWindow(::GetDlgItem(HWindow, IDC_INFO_READ_ONLY), (p.flags & kPictReadOnly) != 0);
  ::SetFocus(HWindow);
}

void RunDocumentInfoDialog(const char* path, const char* title, const vdatadef* picture, uint64_t dataBytes,
                           TWindow* parent) {
  // The dialog keeps a pointer to the picture, which has to stay valid until Execute returns.
  DocInfoDlg dialog(parent, path, title, picture, dataBytes);
  dialog.Execute();
}

// ---- AboutQuor ----

AboutQuor::AboutQuor(TWindow* parent, const char* title, const char* notice)
    : RDialog(parent, IDD_RTX_ABOUT), title_(title ? title : ""), notice_(notice ? notice : "") {
  SetPlacementByte(kPlaceCentre);
  new Iconbitmap(this, IDC_ABOUT_PICTURE, IDB_RTX_ABOUT);
}

void AboutQuor::SetupWindow() {
  RDialog::SetupWindow();
  // Empty text, which also stands for a null argument, leaves the template's own wording in place.
  if (!title_.empty()) SetItemText(HWindow, IDC_ABOUT_TITLE, title_);
  if (!notice_.empty()) SetItemText(HWindow, IDC_ABOUT_NOTICE, notice_);
}

void ShowAboutBox(TWindow* parent, const char* title, const char* notice) {
  AboutQuor dialog(parent, title, notice);
  dialog.Execute();
}

// ---- GridSetingDlg ----

namespace {

// The program installs its colour chooser; until then the well does nothing.
GridColourChooser gGridColourChooser = nullptr;

}  // namespace

void SetGridColourChooser(GridColourChooser chooser) {
  gGridColourChooser = chooser;
}

// This list is separate from the size dialogs' and holds sixteenths of a dot, not whole dots.
HistoryCopy GridSetingDlg::HistoryShown() const {
  return SortedHistory(ReadHistory(ProgramSettings + kGridHistoryOffset));
}

DEFINE_RESPONSE_TABLE1(GridSetingDlg, RDialog)
  EV_COMMAND(IDC_GRID_HORIZONTAL, HorizontalClicked),
  EV_COMMAND(IDC_GRID_VERTICAL, VerticalClicked),
  EV_COMMAND(IDC_GRID_SNAP, SnapClicked),
  EV_COMMAND(IDC_GRID_COLOUR, ColourButton),
  EV_COMMAND(IDC_SIZE_HISTORY, HistoryButton),
  EV_CHILD_NOTIFY(IDC_GRID_STEP_X, 0x190, OnWidth),
  EV_CHILD_NOTIFY(IDC_GRID_STEP_Y, 0x190, OnHeight),
  EV_CHILD_NOTIFY(IDC_SIZE_UNIT, CBN_SELCHANGE, OnUnit),
  EV_HISTORY_CHOICES(ChooseHistory),
  EV_WM_DRAWITEM,
END_RESPONSE_TABLE;

// Stored spacings are whole dots, or hundredths of a centimetre or inch. 1.00 cm at 72 dpi is (100
// * 72 * 16 + 127) / 254 = 454 sixteenths, about 28.4 dots. The added half divisor rounds to
// nearest, and the 64 bit product avoids overflow.
int32_t GridSetingDlg::StoredSpacingToSixteenths(int32_t v, int32_t unit, int32_t dpi) {
  switch (unit) {
    case kUnitCentimetres: return int32_t((int64_t(v) * dpi * 16 + 127) / 254);
    case kUnitInches: return int32_t((int64_t(v) * dpi * 16 + 50) / 100);
    default: return v * 16;
  }
}

GridSetingDlg::GridSetingDlg(TWindow* parent, int32_t dpi)
    : RDialog(parent, IDD_RTX_GRID),
      widthEdit_(new RFixNumEdit(this, IDC_GRID_STEP_X)),
      heightEdit_(new RFixNumEdit(this, IDC_GRID_STEP_Y)) {
  // The grid has no percent, so a stored unit beyond inches is read as dots.
  const int32_t unit = GridUnit() <= kUnitInches ? GridUnit() : kUnitDots;
  block_.widthEdit = widthEdit_;
  block_.heightEdit = heightEdit_;
  block_.unit = unit;
  block_.lastUnit = kUnitInches;
  block_.linkMode = 0;
  // One resolution serves both axes, with 72 when none is given, so later conversions have a
  // positive dpi.
  block_.resolutionX = block_.resolutionY = dpi > 0 ? dpi : 72;
  // The starting size is kept beside the current one, so CmOk can tell whether the spacing was
  // changed.
  block_.width = block_.startWidth = StoredSpacingToSixteenths(GridStepX.Get(), unit, block_.resolutionX);
  block_.height = block_.startHeight = StoredSpacingToSixteenths(GridStepY.Get(), unit, block_.resolutionX);
  colour_ = GridColour.Get() & 0xFFFFFF;
}

void GridSetingDlg::SetupWindow() {
  RDialog::SetupWindow();
  block_.unitList = ::GetDlgItem(HWindow, IDC_SIZE_UNIT);
  // With commits delayed, a typed value may still be pending at OK, which is why CmOk commits both
  // fields itself.
  widthEdit_->SetDelayedCommit(true);
  heightEdit_->SetDelayedCommit(true);
  block_.Init();
  block_.UpdateUnits();
  ::CheckDlgButton(HWindow, IDC_GRID_HORIZONTAL, GridHorizontal.Get() ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, IDC_GRID_VERTICAL, GridVertical.Get() ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(HWindow, IDC_GRID_SNAP, GridSnap.Get() ? BST_CHECKED : BST_UNCHECKED);
  ::EnableWindow(widthEdit_->GetHandle(), GridHorizontal.Get());
  ::EnableWindow(heightEdit_->GetHandle(), GridVertical.Get());
}

void GridSetingDlg::SetColour(uint32_t rgb) {
  // Only the low 24 bits are colour. The button is then invalidated, so that EvDrawItem paints it
  // anew.
  colour_ = rgb & 0xFFFFFF;
  ::InvalidateRect(::GetDlgItem(HWindow, IDC_GRID_COLOUR), nullptr, TRUE);
}

void GridSetingDlg::HorizontalClicked() {
  // At least one direction stays on: a click that would clear the last one is undone, and its
  // field was still enabled.
  if (!Checked(HWindow, IDC_GRID_HORIZONTAL) && !Checked(HWindow, IDC_GRID_VERTICAL))
    ::CheckDlgButton(HWindow, IDC_GRID_HORIZONTAL, BST_CHECKED);
  else
    ::EnableWindow(widthEdit_->GetHandle(), Checked(HWindow, IDC_GRID_HORIZONTAL));
}

void GridSetingDlg::VerticalClicked() {
  // The same rule for the other direction.
  if (!Checked(HWindow, IDC_GRID_HORIZONTAL) && !Checked(HWindow, IDC_GRID_VERTICAL))
    ::CheckDlgButton(HWindow, IDC_GRID_VERTICAL, BST_CHECKED);
  else
    ::EnableWindow(heightEdit_->GetHandle(), Checked(HWindow, IDC_GRID_VERTICAL));
}

void GridSetingDlg::SnapClicked() {
  // Snapping needs a grid to snap to, so with both directions off, both are switched on along with
  // their fields.
  if (Checked(HWindow, IDC_GRID_SNAP) && !Checked(HWindow, IDC_GRID_HORIZONTAL) &&
      !Checked(HWindow, IDC_GRID_VERTICAL)) {
    ::CheckDlgButton(HWindow, IDC_GRID_HORIZONTAL, BST_CHECKED);
    ::CheckDlgButton(HWindow, IDC_GRID_VERTICAL, BST_CHECKED);
    ::EnableWindow(widthEdit_->GetHandle(), TRUE);
    ::EnableWindow(heightEdit_->GetHandle(), TRUE);
  }
}

void GridSetingDlg::OnWidth() { block_.OnWidthEdited(); }
void GridSetingDlg::OnHeight() { block_.OnHeightEdited(); }
void GridSetingDlg::OnUnit() { block_.UpdateUnits(); }

std::string GridSetingDlg::HistoryItemText(const HistoryPair& e) const {
  // Entries are in sixteenths, so 128 is shown as 8 dots.
  if (block_.unit == kUnitDots) return WholePairText(e.first / 16, e.second / 16);
  return CentiPairText(ToUnit(e.first, block_.unit, block_.resolutionX), ToUnit(e.second, block_.unit, block_.resolutionY));
}

void GridSetingDlg::HistoryButton() {
  shown_ = HistoryShown();
  TrackHistoryMenu(BuildHistoryMenu(shown_, [this](const HistoryPair& e) { return HistoryItemText(e); }),
                   ::GetDlgItem(HWindow, IDC_SIZE_HISTORY), HWindow);
}

void GridSetingDlg::ChooseHistory(UINT command) {
  const int index = int(command - kHistoryCommandFirst);
  // Checks the index first, then skips an empty slot, which has 0 as its first value.
  if (index < 0 || index >= kHistoryEntries || shown_[index].first == 0) return;
  // Taken over unscaled, since this history already holds sixteenths.
  block_.width = shown_[index].first;
  block_.height = shown_[index].second;
  block_.UpdateUnits();
}

void GridSetingDlg::ColourButton() {
  // The result is 64 bits wide so that -1, for no choice or no chooser, cannot be confused with a
  // colour.
  const int64_t chosen =
      gGridColourChooser ? gGridColourChooser(HWindow, colour_, "ｸﾞﾘｯﾄﾞｶﾗｰ", 7094, ::GetDlgItem(HWindow, IDC_GRID_COLOUR)) : -1;
  if (chosen < 0) return;
  SetColour(uint32_t(chosen));
}

void GridSetingDlg::EvDrawItem(UINT id, DRAWITEMSTRUCT& draw) {
  if (id != IDC_GRID_COLOUR) return;
  // The brush lives until the end of the handler, so it still exists when the fill uses it.
  const ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(RGB(colour_ >> 16 & 0xFF, colour_ >> 8 & 0xFF, colour_ & 0xFF)));
  ::FillRect(draw.hDC, &draw.rcItem, brush.Get());
  ::DrawEdge(draw.hDC, &draw.rcItem, (draw.itemState & ODS_SELECTED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
}

void GridSetingDlg::CmOk() {
  // Both commits come before CanClose and before the values are read, so the last typed text
  // counts.
  widthEdit_->CommitText(false);
  heightEdit_->CommitText(false);
  if (!CanClose()) return;
  // A spacing that does not fit the history's 16 bits is used but not remembered.
  if (block_.width != block_.startWidth || block_.height != block_.startHeight)
    PushSizeHistory(block_.width, block_.height, ProgramSettings + kGridHistoryOffset);
  // The fields hold hundredths: 8 dots read as 800 and are stored as 8, while 1.25 cm is stored as
  // 125. StoredSpacingToSixteenths relies on this form.
  const int32_t x = widthEdit_->GetValue(), y = heightEdit_->GetValue();
  GridStepX.Set(block_.unit == kUnitDots ? x / 100 : x);
  GridStepY.Set(block_.unit == kUnitDots ? y / 100 : y);
  // The low two bits hold the unit, and 0x80 is carried over because this dialog does not edit it.
  // The rest is rebuilt from the boxes: unit 2 with horizontal and snap gives 0x52, apart from
  // that carried bit.
  uint8_t flags = uint8_t((block_.unit & 0x03) | (GridFlags.Get() & 0x80));
  if (Checked(HWindow, IDC_GRID_HORIZONTAL)) flags |= 0x10;
  if (Checked(HWindow, IDC_GRID_VERTICAL)) flags |= 0x20;
  if (Checked(HWindow, IDC_GRID_SNAP)) flags |= 0x40;
  GridFlags.Set(flags);
  GridColour.Set(colour_);
  RDialog::CmOk();
}

int RunGridSettingsDialog(int32_t dpi, TWindow* parent) {
  GridSetingDlg dialog(parent, dpi);
  return dialog.Execute() == IDOK ? 1 : 0;
}

// ---- DocSizeChange ----

namespace {

// While this is null, OK with a new size closes the dialog without scaling anything.
ImageResizer gImageResizer = nullptr;
// The position in this list is the stored correction, which ChooseScaleMethod reads as 0x00, 0x10,
// 0x20 and 0x30, so the order must not change.
constexpr const char* kCorrectionNames[] = {"しない", "線形", "３次", "高速"};

std::string LoadRtxText(UINT id) {
  // The buffer starts empty, so a text that cannot be loaded comes back as an empty string.
  char text[512] = "";
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

}  // namespace

int32_t ChooseScaleMethod(uint8_t correction, bool truecolourOrGrey, int32_t sw, int32_t sh, int32_t tw, int32_t th) {
  // Only bits 4 and 5 count, so the whole settings byte may be passed in.
  switch (correction & 0x30) {
    case 0x20: return 1540;
    case 0x10: return 1538;
    case 0x30:
      if (!truecolourOrGrey) return 1;
      // Both sides have to shrink for -1: 800 x 600 to 400 x 300 gives -1, but to 400 x 600 it
      // gives 514.
      return tw < sw && th < sh ? -1 : 514;
    default: return 1;
  }
}

void SetImageResizer(ImageResizer resizer) { gImageResizer = resizer; }

namespace {
MaskCountQuery gMaskCountQuery = nullptr;
}  // namespace

void SetMaskCountQuery(MaskCountQuery query) { gMaskCountQuery = query; }

// Decides whether the resized picture goes into a new image, and tells the user why before
// returning true. Read-only is tested first, so just one message appears when both reasons hold.
bool SizeChangeGoesToNewImage(HWND owner, const vdatadef& picture) {
  UINT id = 0;
  if (picture.flags & kPictReadOnly) id = IDS_RTX_READ_ONLY_NEW_IMAGE;
  else if (gMaskCountQuery && gMaskCountQuery(picture) > 1) id = IDS_RTX_MASKS_NEW_IMAGE;
  if (!id) return false;
  ShowClasslibMessage(owner, LoadRtxText(id).c_str(), nullptr, MB_OK | MB_ICONINFORMATION);
  return true;
}

DEFINE_RESPONSE_TABLE1(DocSizeChange, SizeResCtlDialog)
  EV_COMMAND(IDC_KEEP_RATIO, KeepRatioClicked),
END_RESPONSE_TABLE;

DocSizeChange::DocSizeChange(TWindow* parent, vdatadef& picture)
    : SizeResCtlDialog(parent, IDD_RTX_IMAGE_SIZE), picture_(picture) {
  SetPlacementByte(OneShotModeByte.Get() ? kPlaceCorner : kPlaceCentre);
  // The old size is also the base for percentages, so it is stored as the starting size.
  block_.width = block_.startWidth = picture.width * 16;
  block_.height = block_.startHeight = picture.height * 16;
  // A picture without a resolution gets 72, which keeps the conversions away from a zero dpi.
  block_.resolutionX = picture.xDpi > 0 ? picture.xDpi : 72;
  block_.resolutionY = picture.yDpi > 0 ? picture.yDpi : 72;
  // Makes the base class save the link at OK and release it when a history size is chosen.
  hasKeepRatio_ = 1;
}

void DocSizeChange::SetupWindow() {
  // Set before the base SetupWindow, so the block is initialised with the link already in force.
  block_.linkMode = KeepRatioImageSize.Get() ? 1 : 0;
  SizeResCtlDialog::SetupWindow();
  ::CheckDlgButton(HWindow, IDC_KEEP_RATIO, block_.linkMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  char text[16];
  // These are the picture's own values, so a missing resolution shows as 0 here while the edit
  // field offers 72.
  const int32_t values[] = {picture_.width, picture_.height, picture_.xDpi, picture_.yDpi};
  const int ids[] = {IDC_SIZE_OLD_WIDTH, IDC_SIZE_OLD_HEIGHT, IDC_SIZE_OLD_RES_X, IDC_SIZE_OLD_RES_Y};
  for (int i = 0; i < 4; ++i) {
    // Pads to four places, so 640 gets one leading space.
    std::snprintf(text, sizeof text, "%4d", int(values[i]));
    ::SetDlgItemTextA(HWindow, ids[i], text);
  }
  HWND list = ::GetDlgItem(HWindow, IDC_SIZE_CORRECTION);
  for (const char* name : kCorrectionNames) ::SendMessageA(list, CB_ADDSTRING, 0, (LPARAM)name);
  ::SendMessageA(list, CB_SETCURSEL, (ProgramSettings[219] >> 4) & 0x03, 0);
  ::EnableWindow(list, picture_.bits != 1);
  FitComboLists();
}

void DocSizeChange::KeepRatioClicked() {
  if (Checked(HWindow, IDC_KEEP_RATIO)) {
    block_.linkMode = 1;
    // Treated as if the width had just been edited, so the width leads when the link is switched
    // on.
    block_.OnWidthEdited();
  } else {
    block_.linkMode = 0;
  }
  RefreshReadOuts();
}

void DocSizeChange::CmOk() {
  for (RNumEdit* e : {(RNumEdit*)widthEdit_, (RNumEdit*)heightEdit_, resolutionX_, resolutionY_}) e->CommitText(false);
  // Also writes the ratio bit into settings byte 219, so it has to run before that byte is changed
  // below.
  if (!OkStep(true)) return;
  const LRESULT correction = ::SendDlgItemMessageA(HWindow, IDC_SIZE_CORRECTION, CB_GETCURSEL, 0, 0);
  // Replaces bits 4 and 5 only and keeps the others, among them the ratio bit. Entry 2 becomes
  // 0x20, and no selection, which Windows reports as -1, becomes 0.
  ProgramSettings[219] = uint8_t((ProgramSettings[219] & ~0x30) | ((correction > 0 ? correction : 0) & 0x03) << 4);
  const int32_t width = block_.width / 16, height = block_.height / 16;
  // Compared in whole dots, so a change of less than one dot counts as the same size.
  if (width == picture_.width && height == picture_.height) {
    // The same pixels at another resolution: no undo step, nothing scaled.
    picture_.xDpi = block_.resolutionX;
    picture_.yDpi = block_.resolutionY;
    RDialog::CmOk();
    return;
  }
  // Asked only once the size is known to differ, so a change of resolution alone brings up no
  // message.
  const bool newImage = SizeChangeGoesToNewImage(HWindow, picture_);
  // The resizer does the scaling and returns false on failure, which is reported here as lack of
  // memory.
  if (gImageResizer &&
      !gImageResizer(picture_, width, height, block_.resolutionX, block_.resolutionY, newImage))
    ::MessageBoxA(HWindow, LoadRtxText(IDS_RTX_NO_MEMORY).c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
  RDialog::CmOk();
}

bool RunImageSizeDialog(vdatadef& picture, TWindow* parent) {
  DocSizeChange dialog(parent, picture);
  // True means that the user confirmed with OK, which includes a change of resolution alone.
  return dialog.Execute() == IDOK;
}
