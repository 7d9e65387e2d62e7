// The display, background, picture-change and sound pages of the slide-show settings sheet.
#include "phx/slideoutput/SlidePages.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/RNumEdit.h"
#include "phx/controls/PhxPictureControl.h"
#include "phx/controls/PhxTextButtonGadget.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/imaging/PhxParts.h"
#include "phx/slideoutput/SlideControls.h"
#include "phx/slideshow/EffectChooser.h"
#include "slideengine/MciSound.h"
#include "phx/slideshow/SlideFrame.h"
#include "phx/windows/PhxWind.h"
#include "platform/Sjis.h"

namespace {

constexpr int kHistoryLimit = 10;

// The number of decimal digits, used as the text limit of a number field: 1920 gives 4, and 0
// gives 1.
int Digits(int n) {
  int d = 1;
  while (n >= 10) n /= 10, ++d;
  return d;
}

// True for an existing file that is not a folder. An empty name is refused, and a name without a
// folder is looked up in the current directory.
bool IsFile(const char* path) {
  const DWORD a = ::GetFileAttributesA(path);
  return path[0] && a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Reads at most 31 characters of the field. The result is not limited to the field's range, so
// callers that need a range clamp it themselves.
int EditNumber(HWND edit) {
  char text[32] = {};
  ::GetWindowTextA(edit, text, sizeof text);
  return ParseWholeNumber(text);
}

// Gives the edit and its up-down control the same range and value, so that the arrows and the
// typed number agree. A value outside the range is moved to the nearer end: 0 in a range of 1 to
// 3600 becomes 1. The spin may be null; the minimum must not exceed the maximum.
void SetNumber(RNumEdit* edit, HWND spin, int minimum, int maximum, int value) {
  edit->SetRange(minimum, maximum);
  edit->SetValue(std::clamp(value, minimum, maximum));
  if (spin) {
    ::SendMessageA(spin, UDM_SETBUDDY, (WPARAM)edit->GetHandle(), 0);
    ::SendMessageA(spin, UDM_SETRANGE32, minimum, maximum);
    ::SendMessageA(spin, UDM_SETPOS32, 0, std::clamp(value, minimum, maximum));
  }
}

// One list shared by the whole process, so names outlast the settings sheet but not the program.
// It is returned by reference, and callers may change it directly.
std::vector<std::string>& SoundFileHistory() {
  static std::vector<std::string> history;
  return history;
}

// An earlier copy of the name is taken out before the name goes in front, so the list has no
// duplicates and runs from the latest to the oldest. The name must not be a reference into the
// history itself, because the erase moves the entries.
void AddSoundFileHistory(const std::string& name) {
  std::vector<std::string>& h = SoundFileHistory();
  h.erase(std::remove(h.begin(), h.end(), name), h.end());
  h.insert(h.begin(), name);
  // Trimming comes last: an eleventh name pushes out the oldest, while a repeated one pushes out
  // nothing.
  if ((int)h.size() > kHistoryLimit) h.resize(kHistoryLimit);
}

// Asks the CD device for its number of tracks. With no device, no disc that reports tracks or a
// failed query it gives 10, so the track field always has a usable range.
int CdTrackCount() {
  MciSound cd;
  DWORD_PTR tracks = 0;
  const bool ok = cd.Open("cdaudio", nullptr) && cd.GetStatus(MCI_STATUS_NUMBER_OF_TRACKS, tracks) && tracks > 0;
  // The device can be open even though the status query failed, so closing depends on IsOpen and
  // not on the result.
  if (cd.IsOpen()) cd.Close();
  return ok ? int(tracks) : 10;
}

// ---- SldViewPage ---------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SldViewPage, PhxSlidePage)
  EV_CHILD_NOTIFY(IDC_VIEW_SCREEN_SIZE, BN_CLICKED, ApplySizeEnabling),
  EV_CHILD_NOTIFY(IDC_VIEW_FIXED_SIZE, BN_CLICKED, ApplySizeEnabling),
END_RESPONSE_TABLE;

SldViewPage::SldViewPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode)
    : TWindow(sheet, nullptr, nullptr),
      PhxSlidePage(sheet, IDD_VIEW_PAGE, settings, mode),
      width_(new RNumEdit(this, IDC_VIEW_WIDTH)),
      height_(new RNumEdit(this, IDC_VIEW_HEIGHT)) {}

void SldViewPage::LoadSettings() {
  RECT desktop;
  ::GetWindowRect(::GetDesktopWindow(), &desktop);
  // The desktop size sets both limits. At 1920 x 1080 the width may run from 240 to 1920 with four
  // digits, and the height from 135 to 1080; a stored width of 100 is shown as 240.
  const int w = desktop.right - desktop.left, h = desktop.bottom - desktop.top;
  ::SendMessageA(width_->GetHandle(), EM_LIMITTEXT, Digits(w), 0);
  ::SendMessageA(height_->GetHandle(), EM_LIMITTEXT, Digits(h), 0);
  SetNumber(width_, Item(IDC_VIEW_WIDTH_SPIN), w / 8, w, settings_->fixedWidth);
  SetNumber(height_, Item(IDC_VIEW_HEIGHT_SPIN), h / 8, h, settings_->fixedHeight);
  char text[64];
  std::snprintf(text, sizeof text, "(%d ～ %d)", w / 8, w);
  ::SetDlgItemTextA(GetHandle(), IDC_VIEW_WIDTH_RANGE, text);
  std::snprintf(text, sizeof text, "(%d ～ %d)", h / 8, h);
  ::SetDlgItemTextA(GetHandle(), IDC_VIEW_HEIGHT_RANGE, text);
  Check(IDC_VIEW_SELECTED, settings_->allPictures == 0);
  Check(IDC_VIEW_ALL, settings_->allPictures != 0);
  Check(IDC_VIEW_SCREEN_SIZE, settings_->fixedSize == 0);
  Check(IDC_VIEW_FIXED_SIZE, settings_->fixedSize != 0);
  Check(IDC_VIEW_REPEAT, settings_->repeat != 0);
  Check(IDC_VIEW_CONTROLLER, settings_->showController != 0);
  // Comes after the radio buttons are set, because it reads them to decide whether the size fields
  // are enabled.
  ApplySizeEnabling();
  // For a movie these two are greyed but keep their checks, and StoreSettings reads checks without
  // regard to greying, so the loaded values are written back unchanged.
  if (mode_ == kSheetForMovie) {
    Enable(IDC_VIEW_REPEAT, false);
    Enable(IDC_VIEW_CONTROLLER, false);
  }
}

void SldViewPage::ApplySizeEnabling() {
  const bool fixed = Checked(IDC_VIEW_FIXED_SIZE);
  // Relies on the ids from the width label to the height range being consecutive; a control given
  // an id among them is switched along with the rest.
  for (int id = IDC_VIEW_WIDTH_LABEL; id <= IDC_VIEW_HEIGHT_RANGE; ++id) Enable(id, fixed);
}

void SldViewPage::StoreSettings() {
  settings_->allPictures = Checked(IDC_VIEW_ALL) ? 1 : 0;
  settings_->repeat = Checked(IDC_VIEW_REPEAT) ? 1 : 0;
  settings_->showController = Checked(IDC_VIEW_CONTROLLER) ? 1 : 0;
  settings_->fixedSize = Checked(IDC_VIEW_FIXED_SIZE) ? 1 : 0;
  // The size is stored even when the screen size is chosen, so the numbers are there again when
  // the user returns to a fixed size.
  settings_->fixedWidth = EditNumber(width_->GetHandle());
  settings_->fixedHeight = EditNumber(height_->GetHandle());
}

// ---- SldBgPage -----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SldBgPage, PhxSlidePage)
  EV_CHILD_NOTIFY(IDC_BG_COLOUR, BN_CLICKED, CmColour),
  EV_CHILD_NOTIFY(IDC_BG_FONT, BN_CLICKED, CmFont),
  EV_CHILD_NOTIFY(IDC_BG_FRAME, BN_CLICKED, CmFrame),
  EV_CHILD_NOTIFY(IDC_BG_CAPTION, BN_CLICKED, CmCaption),
  EV_CHILD_NOTIFY(IDC_BG_CAPTION_KIND, CBN_SELENDOK, CmCaption),
  EV_CHILD_NOTIFY(IDC_BG_FRAME_LIST, CBN_SELCHANGE, FrameSelected),
  EV_CHILD_NOTIFY(IDC_BG_FRAME_LIST, CBN_SELENDOK, FrameSelected),
END_RESPONSE_TABLE;

SldBgPage::SldBgPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode)
    : TWindow(sheet, nullptr, nullptr), PhxSlidePage(sheet, IDD_BACKGROUND_PAGE, settings, mode) {
  const std::string path = SlideFrameLibraryPath();
  // A missing or unreadable library is no error here: library_ stays null, and the other methods
  // test for that and work without frames.
  if (::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    try {
      library_ = std::make_unique<PhxParts>(path.c_str(), 0);
    } catch (...) {
      library_.reset();
    }
  }
  colour_ = new TColorButton(this, IDC_BG_COLOUR, settings->backgroundColor);
  font_ = new TFontButton(this, IDC_BG_FONT);
  // The preview receives the bare pointer, so the library has to be loaded before this line and
  // must stay in place as long as the preview uses it.
  preview_ = new SlideFramePreview(this, IDC_BG_PREVIEW, library_.get());
  RegisterGrayFrameClass(::GetModuleHandleA(nullptr));
}

// The preview goes with the page's window; the library after it.
SldBgPage::~SldBgPage() = default;

void SldBgPage::SetupWindow() {
  PhxSlidePage::SetupWindow();
  // Reported here and not in the constructor, as the message needs the page's window as its owner.
  if (!library_) ShowMessageRes(kMsgNoFrameLibrary, GetHandle());
}

// Lists the library entries whose names end in "_1" to "_9", shown without that ending. The
// entry's index and its digit are packed into the item data: "Wood_3" at index 5 is shown as
// "Wood" with 5 * 65536 + 3 = 327683. UpdatePreviewFrame takes the index back out, and
// BuiltFrameName the digit.
void SldBgPage::FillFrames() {
  HWND combo = Item(IDC_BG_FRAME_LIST);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  if (!library_) return;
  for (int i = 0; i < library_->Count(); ++i) {
    const std::string name = library_->ItemName(i);
    const size_t n = name.size();
    // Three characters are the least that leave a name in front of the ending.
    if (n < 3 || name[n - 2] != '_' || name[n - 1] < '1' || name[n - 1] > '9') continue;
    const std::string shown = name.substr(0, n - 2);
    const LRESULT at = ::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)shown.c_str());
    // The data goes to the position the combo box reports, as a sorted list need not add at the
    // end. A negative result means that the item was not added.
    if (at >= 0) ::SendMessageA(combo, CB_SETITEMDATA, at, LPARAM(i) * 65536 + (name[n - 1] - '0'));
  }
}

// Puts the full entry name together again from the selected item: "Wood" with 327683 gives
// "Wood_3", since 327683 % 65536 is 3. Gives an empty string when nothing is selected or the text
// does not fit.
std::string SldBgPage::BuiltFrameName() const {
  HWND combo = Item(IDC_BG_FRAME_LIST);
  const LRESULT sel = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (sel < 0 || ::SendMessageA(combo, CB_GETCOUNT, 0, 0) <= 0) return std::string();
  char text[260] = {};
  // CB_GETLBTEXT takes no buffer size, so the length is checked first. The reported length leaves
  // out the terminating zero, hence a text of 260 is already too long.
  if (::SendMessageA(combo, CB_GETLBTEXTLEN, sel, 0) >= (LRESULT)sizeof text) return std::string();
  ::SendMessageA(combo, CB_GETLBTEXT, sel, (LPARAM)text);
  const LPARAM data = ::SendMessageA(combo, CB_GETITEMDATA, sel, 0);
  return std::string(text) + "_" + char('0' + data % 65536);
}

void SldBgPage::LoadSettings() {
  Check(IDC_BG_FRAME, settings_->useFrame != 0);
  FillFrames();
  HWND combo = Item(IDC_BG_FRAME_LIST);
  const bool hasFrames = ::SendMessageA(combo, CB_GETCOUNT, 0, 0) > 0;
  if (hasFrames) {
    // The name without folder and extension, less its "_n".
    std::string name = sjis::FileNameOf(settings_->frameName);
    name.resize(name.size() - sjis::ExtensionOf(name).size());
    // "Wood_3" becomes "Wood", the form the list shows. A name of two characters or fewer has
    // nothing before an ending and becomes empty.
    name = name.size() > 2 ? name.substr(0, name.size() - 2) : std::string();
    LRESULT at = ::SendMessageA(combo, CB_SELECTSTRING, 0, (LPARAM)name.c_str());
    // When the stored frame is not found the first one is selected, so that a filled list has a
    // selection for the preview and for BuiltFrameName.
    if (at < 0) ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
  } else {
    // Without frames the check is cleared too, which makes UpdatePreviewFrame show no frame and
    // StoreSettings write useFrame as 0.
    Check(IDC_BG_FRAME, false);
    Enable(IDC_BG_FRAME, false);
    Enable(IDC_BG_FRAME_LIST, false);
  }
  preview_->SetBackground(settings_->backgroundColor);
  // Needs the check and the list selection made above.
  UpdatePreviewFrame();
  colour_->SetColour(settings_->backgroundColor);
  HWND kind = Item(IDC_BG_CAPTION_KIND);
  ::SendMessageA(kind, CB_RESETCONTENT, 0, 0);
  ::SendMessageA(kind, CB_ADDSTRING, 0, (LPARAM) "名前");
  ::SendMessageA(kind, CB_ADDSTRING, 0, (LPARAM) "メモ");
  // captionKind is 0 for no caption, 1 for the first item of the list and 2 for the second. With 0
  // the first item is selected, ready for when the user turns captions on.
  Check(IDC_BG_CAPTION, settings_->captionKind != 0);
  ::SendMessageA(kind, CB_SETCURSEL, settings_->captionKind == 2 ? 1 : 0, 0);
  font_->SetFont(settings_->captionFont);
  ApplyEnabling();
  FitComboLists();
}

// Derives the enabling from the checks and the list, so it can be called after any change and must
// be called once they are loaded.
void SldBgPage::ApplyEnabling() {
  const bool hasFrames = ::SendMessageA(Item(IDC_BG_FRAME_LIST), CB_GETCOUNT, 0, 0) > 0;
  const bool frame = hasFrames && Checked(IDC_BG_FRAME);
  Enable(IDC_BG_FRAME_LIST, frame);
  Enable(IDC_BG_FRAME_LABEL, frame);
  const bool caption = Checked(IDC_BG_CAPTION);
  for (int id = IDC_BG_CAPTION_LABEL; id <= IDC_BG_FONT; ++id) Enable(id, caption);
  // The movie and no-library cases come last because they grey controls that the lines above may
  // have enabled. Both loops rely on consecutive ids.
  if (mode_ == kSheetForMovie) {
    for (int id = IDC_BG_FRAME_GROUP; id <= IDC_BG_PREVIEW_FRAME; ++id) Enable(id, false);
  } else if (!library_) {
    for (int id = IDC_BG_FRAME_GROUP; id <= IDC_BG_FRAME_LIST; ++id) Enable(id, false);
  }
}

void SldBgPage::UpdatePreviewFrame() {
  HWND combo = Item(IDC_BG_FRAME_LIST);
  const LRESULT sel = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  int entry = -1;
  // The upper part of the item data is the library index: 327683 / 65536 is 5. An entry of -1
  // stands for no frame.
  if (Checked(IDC_BG_FRAME) && sel >= 0) entry = int(::SendMessageA(combo, CB_GETITEMDATA, sel, 0) / 65536);
  preview_->SetFrame(entry);
}

// The dialog's outcome is not asked for; the preview takes whatever colour the button has
// afterwards. The custom colours go into the settings at once, without waiting for StoreSettings.
void SldBgPage::CmColour() {
  colour_->ChooseColor();
  preview_->SetBackground(colour_->Colour());
  colour_->CopyCustomColors(reinterpret_cast<COLORREF*>(settings_->customColors));
}

void SldBgPage::CmFont() { font_->ChooseFont(); }

// The check decides both whether the list is enabled and whether the preview has a frame, so both
// are brought up to date.
void SldBgPage::CmFrame() {
  ApplyEnabling();
  UpdatePreviewFrame();
}

void SldBgPage::CmCaption() { ApplyEnabling(); }
void SldBgPage::FrameSelected() { UpdatePreviewFrame(); }

void SldBgPage::StoreSettings() {
  settings_->useFrame = library_ && Checked(IDC_BG_FRAME) ? 1 : 0;
  // With no library, or no name to build, the stored frame name is left as it was, so a missing
  // library does not lose the user's choice.
  if (library_) {
    const std::string name = BuiltFrameName();
    if (!name.empty()) lstrcpynA(settings_->frameName, name.c_str(), sizeof settings_->frameName);
  }
  if (!Checked(IDC_BG_CAPTION)) {
    settings_->captionKind = 0;
  } else {
    char text[32] = {};
    ::GetWindowTextA(Item(IDC_BG_CAPTION_KIND), text, sizeof text);
    // The kind is told by the shown text, which must therefore match the string added in
    // LoadSettings; any other text counts as 2.
    settings_->captionKind = std::strcmp(text, "名前") == 0 ? 1 : 2;
  }
  settings_->captionFont = font_->Font();
  settings_->backgroundColor = colour_->Colour();
  colour_->CopyCustomColors(reinterpret_cast<COLORREF*>(settings_->customColors));
}

// With the frame turned on, the page may be left only when the selected name is an exact entry of
// the library. With the frame off or no library there is nothing to check.
bool SldBgPage::CanLeave() {
  if (!Checked(IDC_BG_FRAME) || !library_) return true;
  const std::string name = BuiltFrameName();
  if (name.empty()) {
    ShowMessageRes(kMsgFrameNotInLibrary, nullptr);
    return false;
  }
  // Reading the entries can throw; the user is then told that the library cannot be used, and the
  // page stays.
  try {
    for (int i = 0; i < library_->Count(); ++i)
      if (library_->ItemName(i) == name) return true;
  } catch (...) {
    ShowMessageRes(kMsgNoFrameLibrary, GetHandle());
  }
  return false;
}

// ---- SldEffectPage -------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SldEffectPage, PhxSlidePage)
  EV_CHILD_NOTIFY(IDC_FX_AUTO, BN_CLICKED, CmAuto),
  EV_CHILD_NOTIFY(IDC_FX_USE, BN_CLICKED, CmUse),
  EV_CHILD_NOTIFY(IDC_FX_RANDOM, BN_CLICKED, CmRandom),
  EV_CHILD_NOTIFY(IDC_FX_CHOOSE, BN_CLICKED, CmChoose),
  EV_COMMAND(CM_FX_RESTART_SAMPLE, CmRestartSample),
  EV_MESSAGE(WM_TIMER, EvTimerMsg),
END_RESPONSE_TABLE;

SldEffectPage::SldEffectPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode, PhxWind* album)
    : TWindow(sheet, nullptr, nullptr),
      PhxSlidePage(sheet, IDD_EFFECT_PAGE, settings, mode),
      interval_(new RNumEdit(this, IDC_FX_INTERVAL)),
      time_(new RNumEdit(this, IDC_FX_TIME)),
      sample_(new effect::Sample(this, IDC_FX_SAMPLE, &settings->effectsOff, album)),
      album_(album) {}

void SldEffectPage::LoadSettings() {
  Check(IDC_FX_AUTO, settings_->autoAdvance != 0);
  ::SendMessageA(interval_->GetHandle(), EM_LIMITTEXT, 5, 0);
  ::SendMessageA(time_->GetHandle(), EM_LIMITTEXT, 5, 0);
  SetNumber(interval_, Item(IDC_FX_INTERVAL_SPIN), 1, 3600, settings_->intervalSeconds);
  Check(IDC_FX_USE, settings_->effectsOff == 0);
  Check(IDC_FX_RANDOM, settings_->randomEffect == 1);
  // transitionTime is stored one higher than the seconds shown: a stored 3 appears as 2, and
  // StoreSettings adds the one again. A stored 0 or 1 is shown as 1.
  SetNumber(time_, Item(IDC_FX_TIME_SPIN), 1, 3600, settings_->transitionTime - 1);
  effect_ = settings_->effectNumber;
  // The fields have just been set to values from 1 to 3600, so -1 differs from both and makes the
  // two calls below write their labels.
  shownInterval_ = shownTime_ = -1;
  ShowDuration(IDC_FX_INTERVAL_TIME, EditNumber(interval_->GetHandle()), shownInterval_);
  ShowDuration(IDC_FX_TIME_TIME, EditNumber(time_->GetHandle()), shownTime_);
  UpdateSample();
  ::SetTimer(GetHandle(), kTimer, 100, nullptr);
  ApplyEnabling();
}

// Writes a number of seconds as minutes and seconds, 90 as 1 and 30, but only when it differs from
// the one last shown. The caller's variable is updated as well, and the timer compares it to
// notice an edit.
void SldEffectPage::ShowDuration(int labelId, int value, int& shown) {
  if (value == shown) return;
  shown = value;
  char text[64];
  std::snprintf(text, sizeof text, "(%2d分 %2d秒)", value / 60, value % 60);
  ::SetDlgItemTextA(GetHandle(), labelId, text);
}

void SldEffectPage::ApplyEnabling() {
  const bool use = Checked(IDC_FX_USE), automatic = Checked(IDC_FX_AUTO);
  // These ids are listed one by one, whereas the interval's controls below are taken as a
  // consecutive range.
  for (int id : {(int)IDC_FX_TIME_LABEL, (int)IDC_FX_TIME, (int)IDC_FX_TIME_SPIN, 12065, (int)IDC_FX_TIME_TIME,
                 (int)IDC_FX_RANDOM, (int)IDC_FX_CHOOSE})
    Enable(id, use);
  for (int id = IDC_FX_INTERVAL_LABEL; id <= IDC_FX_INTERVAL_TIME; ++id) Enable(id, automatic);
}

// Hands the page's present choices to the sample, stopped while they change. The restart is
// posted, so it runs after the current message has been dealt with.
void SldEffectPage::UpdateSample() {
  sample_->Stop();
  // The first element is an off switch, so it is the reverse of the check box.
  sample_->selection[0] = Checked(IDC_FX_USE) ? 0 : 1;
  sample_->selection[1] = Checked(IDC_FX_RANDOM) ? 1 : 0;
  const int16_t n = int16_t(effect_);
  // The number is copied as two bytes from the third element on, so selection needs room for both.
  std::memcpy(&sample_->selection[2], &n, sizeof n);
  const int interval = std::clamp(EditNumber(interval_->GetHandle()), 1, 3600);
  const int transition = std::clamp(EditNumber(time_->GetHandle()), 1, 3600);
  sample_->effectTime = transition * 1000;
  // Times are in milliseconds. With automatic advance the pause is what the transition leaves of
  // the interval: 5 and 2 seconds give 3000. Equal times would give 0 and are raised to 500.
  // Without automatic advance the pause is 2000.
  sample_->pause = Checked(IDC_FX_AUTO) ? std::max(500, (interval - transition) * 1000) : 2000;
  ::PostMessageA(GetHandle(), WM_COMMAND, CM_FX_RESTART_SAMPLE, 0);
}

void SldEffectPage::CmRestartSample() {
  // The message was posted, so the sample's window may be gone by the time it arrives.
  if (sample_->GetHandle()) sample_->Restart();
}

// Watches the two number fields by reading them about every 100 ms, which catches typing and the
// arrows alike. The timer is stopped during the work and set again at the end, so ticks do not
// pile up.
LRESULT SldEffectPage::EvTimerMsg(WPARAM id, LPARAM) {
  if (id != kTimer) return DefaultProcessing();
  ::KillTimer(GetHandle(), kTimer);
  const int oldInterval = shownInterval_, oldTime = shownTime_;
  ShowDuration(IDC_FX_INTERVAL_TIME, EditNumber(interval_->GetHandle()), shownInterval_);
  ShowDuration(IDC_FX_TIME_TIME, EditNumber(time_->GetHandle()), shownTime_);
  // The sample is restarted only for a changed value; otherwise each tick would start it anew and
  // no effect would run to its end.
  if (oldInterval != shownInterval_ || oldTime != shownTime_) UpdateSample();
  ::SetTimer(GetHandle(), kTimer, 100, nullptr);
  return 0;
}

void SldEffectPage::CmAuto() {
  ApplyEnabling();
  UpdateSample();
}

void SldEffectPage::CmUse() {
  ApplyEnabling();
  UpdateSample();
}

void SldEffectPage::CmRandom() { UpdateSample(); }

void SldEffectPage::CmChoose() {
  const bool random = Checked(IDC_FX_RANDOM);
  // The random check is cleared while the chooser is open. OK returns early and leaves it cleared,
  // so the chosen effect takes hold; a cancel or an exception reaches the last line, which
  // restores it.
  Check(IDC_FX_RANDOM, false);
  try {
    effect::Dialog chooser(this, effect_, album_);
    if (chooser.Execute() == IDOK) {
      effect_ = chooser.List().SelectedEffect();
      UpdateSample();
      return;
    }
  } catch (...) {
    ShowCaughtException(GetHandle());
  }
  Check(IDC_FX_RANDOM, random);
}

void SldEffectPage::StoreSettings() {
  settings_->intervalSeconds = std::clamp(EditNumber(interval_->GetHandle()), 1, 3600);
  settings_->autoAdvance = Checked(IDC_FX_AUTO) ? 1 : 0;
  settings_->effectsOff = Checked(IDC_FX_USE) ? 0 : 1;
  settings_->randomEffect = Checked(IDC_FX_RANDOM) ? 1 : 0;
  settings_->effectNumber = int16_t(effect_);
  int t = EditNumber(time_->GetHandle());
  // With automatic advance a transition cannot outlast its interval: 8 seconds with an interval of
  // 5 are cut to 5 and stored as 6. Without it the typed time stands.
  if (settings_->autoAdvance == 1 && settings_->intervalSeconds < t) t = settings_->intervalSeconds;
  settings_->transitionTime = int16_t(t + 1);
}

// The two times conflict only when automatic advance and effects are both on. A transition as long
// as the interval is allowed; a longer one is reported, and its field gets the focus.
bool SldEffectPage::CanLeave() {
  if (!Checked(IDC_FX_AUTO) || !Checked(IDC_FX_USE)) return true;
  const int interval = std::clamp(EditNumber(interval_->GetHandle()), 1, 3600);
  if (interval >= EditNumber(time_->GetHandle())) return true;
  ShowMessageRes(kMsgTransitionTooLong, GetHandle());
  ::SetFocus(time_->GetHandle());
  return false;
}

void SldEffectPage::CleanupWindow() {
  ::KillTimer(GetHandle(), kTimer);
  // The timer and the sample are stopped before the base class cleans up, while the page's window
  // is still there.
  sample_->Stop();
  PhxSlidePage::CleanupWindow();
}

// ---- SldSoundPage --------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SldSoundPage, PhxSlidePage)
  EV_CHILD_NOTIFY(IDC_SOUND_NONE, BN_CLICKED, ApplyEnabling),
  EV_CHILD_NOTIFY(IDC_SOUND_FILE, BN_CLICKED, ApplyEnabling),
  EV_CHILD_NOTIFY(IDC_SOUND_CD, BN_CLICKED, ApplyEnabling),
  EV_CHILD_NOTIFY(IDC_SOUND_BROWSE, BN_CLICKED, CmBrowse),
END_RESPONSE_TABLE;

SldSoundPage::SldSoundPage(PhxSlideSheet* sheet, SlideSettings* settings, int mode)
    : TWindow(sheet, nullptr, nullptr),
      PhxSlidePage(sheet, IDD_SOUND_PAGE, settings, mode),
      track_(new RNumEdit(this, IDC_SOUND_TRACK)) {}

void SldSoundPage::FillHistory(const char* text) {
  // Clearing a combo box empties its edit field too, so the text is set after the list is filled,
  // and a caller has to read the old text beforehand.
  HWND combo = Item(IDC_SOUND_NAME);
  ::SendMessageA(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& name : SoundFileHistory())
    if (::SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)name.c_str()) < 0) break;
  ::SetWindowTextA(combo, text);
  FitComboLists();
}

void SldSoundPage::LoadSettings() {
  ::SendMessageA(track_->GetHandle(), EM_LIMITTEXT, 2, 0);
  ::SendMessageA(Item(IDC_SOUND_NAME), CB_LIMITTEXT, 259, 0);
  // The stored track is limited to what the disc offers: track 15 becomes 12 on a disc of 12, and
  // 10 when no track count can be read.
  SetNumber(track_, Item(IDC_SOUND_TRACK_SPIN), 1, CdTrackCount(), settings_->startTrack);
  Check(IDC_SOUND_NONE, settings_->soundSource == 0);
  Check(IDC_SOUND_CD, settings_->soundSource == 2);
  // Any source other than 0 and 2 counts as a file, so exactly one of the three buttons is set
  // whatever the stored number is.
  Check(IDC_SOUND_FILE, settings_->soundSource != 0 && settings_->soundSource != 2);
  Check(IDC_SOUND_REPEAT, settings_->repeatSound != 0);
  char file[MAX_PATH] = {};
  lstrcpynA(file, settings_->soundFile, sizeof file);
  // Entered before the list is filled, so that the stored file appears in it.
  if (file[0]) AddSoundFileHistory(file);
  FillHistory(file);
  if (mode_ == kSheetForMovie) {
    // A movie cannot use the CD, so a stored CD choice turns into no sound, and StoreSettings then
    // writes 0.
    if (Checked(IDC_SOUND_CD)) {
      Check(IDC_SOUND_CD, false);
      Check(IDC_SOUND_NONE, true);
    }
  }
  ApplyEnabling();
}

void SldSoundPage::ApplyEnabling() {
  const bool file = Checked(IDC_SOUND_FILE), cd = Checked(IDC_SOUND_CD);
  for (int id = IDC_SOUND_NAME_LABEL; id <= IDC_SOUND_BROWSE; ++id) Enable(id, file);
  for (int id = IDC_SOUND_TRACK_LABEL; id <= IDC_SOUND_TRACK_SPIN; ++id) Enable(id, cd);
  Enable(IDC_SOUND_REPEAT, file || cd);
  // Comes last, since the lines above enable the track controls whenever the CD is checked.
  if (mode_ == kSheetForMovie) {
    for (int id : {(int)IDC_SOUND_CD, (int)IDC_SOUND_TRACK_LABEL, (int)IDC_SOUND_TRACK, (int)IDC_SOUND_TRACK_SPIN})
      Enable(id, false);
  }
}

void SldSoundPage::CmBrowse() {
  // The dialog overwrites path with its choice, so the name that was in the box is kept in a
  // second buffer.
  char previous[MAX_PATH] = {}, path[MAX_PATH] = {};
  ::GetWindowTextA(Item(IDC_SOUND_NAME), previous, sizeof previous);
  lstrcpynA(path, previous, sizeof path);
  if (!ChooseSoundFile(GetHandle(), path, mode_ == kSheetForMovie)) return;
  // The old name goes in first and the chosen one after it, which puts the choice at the top with
  // the old name next. A cancelled dialog has already returned and changes neither the history nor
  // the box.
  if (previous[0]) AddSoundFileHistory(previous);
  AddSoundFileHistory(path);
  FillHistory(path);
}

void SldSoundPage::StoreSettings() {
  // The values match those LoadSettings reads: 2 for the CD, 1 for a file and 0 for none.
  settings_->soundSource = int16_t(Checked(IDC_SOUND_CD) ? 2 : Checked(IDC_SOUND_FILE) ? 1 : 0);
  char file[MAX_PATH] = {};
  ::GetWindowTextA(Item(IDC_SOUND_NAME), file, 260);
  lstrcpynA(settings_->soundFile, file, sizeof settings_->soundFile);
  // A name typed into the box without browsing gets into the history here. The name is stored
  // whichever source is chosen, so it is not lost while the sound is off.
  if (file[0]) AddSoundFileHistory(file);
  settings_->repeatSound = Checked(IDC_SOUND_REPEAT) ? 1 : 0;
  settings_->startTrack = int16_t(EditNumber(track_->GetHandle()));
}

// Only a sound file is checked. An empty name fails like one that names no file, and the message
// is followed by the focus going to the name box.
bool SldSoundPage::CanLeave() {
  if (!Checked(IDC_SOUND_FILE)) return true;
  char file[MAX_PATH] = {};
  ::GetWindowTextA(Item(IDC_SOUND_NAME), file, sizeof file);
  if (IsFile(file)) return true;
  ShowMessageRes(kMsgNoSoundFile, GetHandle());
  ::SetFocus(Item(IDC_SOUND_NAME));
  return false;
}
