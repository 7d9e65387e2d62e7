/*
 * Supplies the controls with which a slide show's font, sound file and picture frame are chosen.
 * The font button holds a LOGFONT and hands a copy to a chooser that checks typed names against
 * its own lists. The sound dialog gets a filter built from the registry, watches the file name on
 * a timer and auditions through a single player object, which is stopped before the next file and
 * before the window goes. The frame preview draws lazily: its setters only mark the off-screen
 * picture as stale, and the next paint rebuilds it.
 */
#include "phx/slideoutput/SlideControls.h"

#include <imm.h>

#include <cstdio>
#include <cstring>

#include "albumbase/PhxMessages.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/dialogs/FolderDialogs.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"
#include "slideengine/MciSound.h"
#include "slideengine/PhxSlideFrame.h"
#include "slideengine/PhxSlideLayout.h"
#include "platform/Scoped.h"

namespace {

constexpr DWORD kSoundHelp = 9009;
constexpr UINT kSoundTimer = 99;
constexpr int kPreviewWidth = 640, kPreviewHeight = 480;

bool IsFile(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// ---- TFontButton ---------------------------------------------------------------------

TFontButton::TFontButton(TWindow* parent, int resourceId) : TButton(parent, resourceId) {}

// The face name doubles as the button's caption. Without a window yet, the font is only stored.
// The last byte is forced to zero because a name filling the whole array would otherwise run on
// past it.
void TFontButton::SetFont(const LOGFONTA& font) {
  font_ = font;
  font_.lfFaceName[LF_FACESIZE - 1] = 0;
  if (GetHandle()) SetWindowText(font_.lfFaceName);
}

bool TFontButton::ChooseFont() {
  TChooseFontDialog::TData data;
  // CF_INITTOLOGFONTSTRUCT makes the chooser start from the current font. It works on the copy in
  // data, so a cancel leaves font_ as it was.
  data.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST | CF_NOVERTFONTS;
  data.FontType = SCREEN_FONTTYPE;
  data.LogFont = font_;
  MyChooseFontDialog dialog(GetParentO(), data);
  if (dialog.Execute() != IDOK) return false;
  SetFont(data.LogFont);
  return true;
}

// ---- MyChooseFontDialog --------------------------------------------------------------

MyChooseFontDialog::MyChooseFontDialog(TWindow* parent, TData& data)
    : TWindow(parent, nullptr, nullptr), TChooseFontDialog(parent, data) {}

INT_PTR MyChooseFontDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    // Sizes are typed as digits: no input method in the size box and its edit field.
    if (HWND size = ::GetDlgItem(GetHandle(), kFontSizeBox)) {
      ::ImmAssociateContext(size, nullptr);
      // A combo box has its edit field as a child window with an input context of its own, so
      // clearing the box alone would not be enough.
      for (HWND child = ::GetWindow(size, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::ImmAssociateContext(child, nullptr);
    }
  }
  if (msg == WM_COMMAND && HIWORD(wp) == CBN_KILLFOCUS &&
      (LOWORD(wp) == kFontNameBox || LOWORD(wp) == kFontStyleBox))
    CheckBox(LOWORD(wp), ::GetFocus());
  // The chooser still gets both messages handled above; the additions here never replace its own
  // processing.
  return TChooseFontDialog::DialogFunction(msg, wp, lp);
}

void MyChooseFontDialog::CheckBox(int id, HWND newFocus) {
  // Only a move to another of the chooser's boxes checks: OK and Cancel take the text as
  // the chooser itself judges it.
  bool toBox = false;
  for (int other = 1136; other <= 1140; ++other) {
    HWND box = ::GetDlgItem(GetHandle(), other);
    // IsChild is needed because the focus usually sits in a combo box's inner edit field. Going
    // from box 1136 to 1138 sets toBox; moving about inside 1136 leaves it false.
    if (box && newFocus && (newFocus == box || ::IsChild(box, newFocus))) toBox = other != id;
  }
  if (!toBox) return;
  HWND box = ::GetDlgItem(GetHandle(), id);
  char text[256] = {};
  ::GetWindowTextA(box, text, sizeof text);
  const int count = (int)::SendMessageA(box, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < count; ++i) {
    char item[256] = {};
    // CB_GETLBTEXT takes no buffer size, so the length is asked for first. It excludes the
    // terminator: 255 characters just fit, 256 are skipped.
    if ((int)::SendMessageA(box, CB_GETLBTEXTLEN, i, 0) >= (int)sizeof item) continue;
    ::SendMessageA(box, CB_GETLBTEXT, i, (LPARAM)item);
    if (lstrcmpiA(item, text) == 0) return;
  }
  char message[512] = {};
  ::LoadStringA(::GetModuleHandleA(nullptr), id == kFontNameBox ? kMsgNoSuchFont : kMsgNoSuchStyle, message,
                sizeof message);
  if (!message[0]) return;
  ShowCaptionedBox(GetHandle(), message, "ﾌｫﾝﾄ", MB_OK | MB_ICONINFORMATION);
  ::SetFocus(box);
}

// ---- sound files ---------------------------------------------------------------------

std::string SoundFileFilter(bool waveOnly) {
  if (waveOnly) return "音声ﾌｧｲﾙ(*.wav)|*.wav|";
  const char* format = "音声ﾌｧｲﾙ(*.wav;*.mid;*.rmi;*.mp3%s)|*.wav;*.mid;*.rmi;*.mp3%s|すべてのファイル(*.*)|*.*|";
  std::string list;
  // The extension list goes into the filter twice, in the description and in the pattern, so it
  // may use only half of what the format leaves of the 1024 bytes.
  int room = (1024 - (int)std::strlen(format)) / 2;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD size = sizeof name;
    if (::RegEnumKeyExA(HKEY_CLASSES_ROOT, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    // Extensions are the keys that begin with a dot; the other keys under this root are not file
    // extensions.
    if (name[0] != '.') continue;
    if (!lstrcmpiA(name, ".wav") || !lstrcmpiA(name, ".mid") || !lstrcmpiA(name, ".rmi") || !lstrcmpiA(name, ".mp3"))
      continue;
    HKEY opened;
    if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, name, 0, KEY_READ, &opened) != ERROR_SUCCESS) continue;
    ScopedRegKey key(opened);
    char type[1024] = {};
    // One byte is held back from the query so that the zeroed buffer stays terminated even if the
    // registry value was stored without a terminator.
    DWORD typeSize = sizeof type - 1, kind = 0;
    const bool read =
        ::RegQueryValueExA(key.Get(), "Content Type", nullptr, &kind, (BYTE*)type, &typeSize) == ERROR_SUCCESS;
    if (!read || kind != REG_SZ || std::strncmp(type, "audio", 5) != 0) continue;
    const int length = (int)std::strlen(name);
    // An entry costs its length plus two for ";*". With ".aiff", 5 + 2 = 7 bytes are taken and at
    // least 9 must be left. The first one that does not fit ends the search, so later, shorter
    // ones are left out too.
    if (length + 3 >= room) break;
    list += ";*";
    list += name;
    room -= length + 2;
  }
  char filter[1024];
  std::snprintf(filter, sizeof filter, format, list.c_str(), list.c_str());
  return filter;
}

// The path is both the initial name and the result, so the buffer must hold MAX_PATH characters.
// It is written only after OK; a cancel or an exception, which is shown to the user, returns
// false.
bool ChooseSoundFile(HWND owner, char* path, bool waveOnly) {
  try {
    const std::string filter = SoundFileFilter(waveOnly);
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOTESTFILECREATE, filter.c_str(), nullptr, nullptr, nullptr,
                                MAX_PATH);
    if (HasShell3d()) data.Flags |= OFN_EXPLORER;
    lstrcpynA(data.FileName, path, MAX_PATH);
    PhxSoundSelectDialog dialog(data, TWindow::GetWindowPtr(owner));
    if (dialog.Execute() != IDOK) return false;
    lstrcpynA(path, data.FileName, MAX_PATH);
    return true;
  } catch (...) {
    ShowCaughtException(owner);
  }
  return false;
}

PhxSoundSelectDialog::PhxSoundSelectDialog(TOpenSaveDialog::TData& data, TWindow* parent)
    : TWindow(parent, nullptr, nullptr),
      PhxFileOpenDialog(data, &GetRecentFolders(), IDD_SOUND_SELECT, IDD_SOUND_SELECT_OLD, kSoundHelp, kSoundHelp,
                        "音声ﾌｧｲﾙの選択", parent),
      sound_(new MciSound) {}

PhxSoundSelectDialog::~PhxSoundSelectDialog() = default;

void PhxSoundSelectDialog::FillRecentFolders() {
  PhxFileOpenDialog::FillRecentFolders();
  lastPath_.clear();
  lastExists_ = false;
  ::SetTimer(GetHandle(), kSoundTimer, 500, nullptr);
  CheckNamedFile();
}

INT_PTR PhxSoundSelectDialog::DialogFunction(UINT msg, WPARAM wp, LPARAM lp) {
  // The timer is stopped during the check and restarted afterwards, so the next check comes half a
  // second after a slow one has ended.
  if (msg == WM_TIMER && wp == kSoundTimer) {
    ::KillTimer(GetHandle(), kSoundTimer);
    CheckNamedFile();
    ::SetTimer(GetHandle(), kSoundTimer, 500, nullptr);
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wp) == IDC_SOUND_AUDITION && HIWORD(wp) == BN_CLICKED) {
    Audition();
    return TRUE;
  }
  return PhxFileOpenDialog::DialogFunction(msg, wp, lp);
}

void PhxSoundSelectDialog::CheckNamedFile() {
  const std::string path = GetFilePath();
  // The disk is asked only when the name differs, ignoring case, from the last one checked;
  // otherwise the remembered answer sets the button.
  if (!path.empty() && lstrcmpiA(path.c_str(), lastPath_.c_str()) != 0) {
    lastPath_ = path;
    lastExists_ = IsFile(path);
  }
  ::EnableWindow(::GetDlgItem(GetHandle(), IDC_SOUND_AUDITION), lastExists_ && !lastPath_.empty());
}

void PhxSoundSelectDialog::StopSound() {
  if (sound_ && sound_->IsOpen()) {
    sound_->Stop();
    sound_->Close();
  }
}

void PhxSoundSelectDialog::Audition() {
  const std::string path = GetFilePath();
  if (path.empty()) return;
  try {
    // The player is reused, so the previous file must be closed before another is opened. A failed
    // open is also closed before the message appears.
    StopSound();
    if (!sound_->Open(nullptr, path.c_str())) {
      sound_->Close();
      ShowMessageRes(kMsgCannotAudition, GetHandle());
      return;
    }
    sound_->Seek(0);
    sound_->Play(GetHandle());
  } catch (...) {
    StopSound();
  }
}

// The timer and the player are shut down before the base class cleans up, while the window handle
// they use still exists.
void PhxSoundSelectDialog::CleanupWindow() {
  ::KillTimer(GetHandle(), kSoundTimer);
  StopSound();
  PhxFileOpenDialog::CleanupWindow();
}

// ---- SlideFramePreview ---------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(SlideFramePreview, TStatic)
  EV_MESSAGE(WM_PAINT, EvPaintMsg),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgndMsg),
  EV_MESSAGE(WM_SIZE, EvSizeMsg),
END_RESPONSE_TABLE;

SlideFramePreview::SlideFramePreview(TWindow* parent, int resourceId, PhxParts* library)
    : TWindow(parent, nullptr, nullptr), TStatic(parent, resourceId), library_(library) {
  ScopedGetDC screen(nullptr);
  memory_.Reset(::CreateCompatibleDC(screen.Get()));
  // The bitmap is made to match the screen DC: a new memory DC holds a monochrome bitmap, and
  // matching that would lose the colours.
  if (memory_.Get()) bitmap_.Reset(::CreateCompatibleBitmap(screen.Get(), kPreviewWidth, kPreviewHeight));
  if (bitmap_) oldBitmap_ = ::SelectObject(memory_.Get(), bitmap_.Get());
}

SlideFramePreview::~SlideFramePreview() {
  // A bitmap cannot be deleted while selected into a DC, so the original one goes back first.
  if (memory_ && oldBitmap_) ::SelectObject(memory_.Get(), oldBitmap_);
}

void SlideFramePreview::SetFrame(int entry) {
  if (entry == entry_) return;
  entry_ = entry;
  dirty_ = true;
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

void SlideFramePreview::SetBackground(COLORREF colour) {
  if (colour == background_) return;
  background_ = colour;
  dirty_ = true;
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, FALSE);
}

// A frame that cannot be built or drawn leaves the background alone.
void SlideFramePreview::MakePicture() {
  // Cleared before drawing, so a frame that fails is not tried again at every paint, only after
  // the next change.
  dirty_ = false;
  origin_ = POINT{0, 0};
  if (!bitmap_) return;
  ScopedGdiObject<HBRUSH> brush(::CreateSolidBrush(background_));
  RECT all{0, 0, kPreviewWidth, kPreviewHeight};
  ::FillRect(memory_.Get(), &all, brush.Get());
  if (entry_ < 0 || !library_) return;
  try {
    ScopedImage picture;
    library_->LoadPicture(entry_, picture.Get());
    PhxSlideFrame frame(picture.Get(), library_->ItemName(entry_).c_str(), palette_);
    frame.SetBackground(background_);
    PhxSlideLayout layout;
    layout.outer = all;
    LayoutSlide(frame.Metrics(), layout);
    frame.Draw(memory_.Get(), layout);
    // LayoutSlide may move the outer rectangle within the 640 x 480 picture. Painting starts from
    // its corner: with left 40 and top 0, the control's first pixel shows picture pixel (40, 0).
    origin_ = POINT{layout.outer.left, layout.outer.top};
  } catch (...) {
    ::FillRect(memory_.Get(), &all, brush.Get());
    origin_ = POINT{0, 0};
  }
}

LRESULT SlideFramePreview::EvPaintMsg(WPARAM, LPARAM) {
  // BeginPaint and EndPaint run even without a bitmap, since otherwise the area would stay invalid
  // and WM_PAINT would keep coming.
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(GetHandle(), &ps);
  if (bitmap_) {
    if (dirty_) MakePicture();
    RECT client;
    ::GetClientRect(GetHandle(), &client);
    ::BitBlt(dc, 0, 0, client.right, client.bottom, memory_.Get(), origin_.x, origin_.y, SRCCOPY);
  }
  ::EndPaint(GetHandle(), &ps);
  return 0;
}

LRESULT SlideFramePreview::EvSizeMsg(WPARAM, LPARAM) {
  dirty_ = true;
  return DefaultProcessing();
}

// ---- MsBugEdit -----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(MsBugEdit, TEdit)
  EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCodeMsg),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
END_RESPONSE_TABLE;

MsBugEdit::MsBugEdit(TWindow* parent, int resourceId, UINT textLimit, TWindow* sheet)
    : TWindow(parent, nullptr, nullptr), TEdit(parent, resourceId, textLimit), sheet_(sheet) {}

// Escape is kept from the edit control and turned into the sheet's Cancel. The command is posted,
// not sent, so this handler has returned before the sheet acts on it.
LRESULT MsBugEdit::EvKeyDownMsg(WPARAM wp, LPARAM) {
  if (wp == VK_ESCAPE) {
    if (sheet_ && sheet_->GetHandle()) ::PostMessageA(sheet_->GetHandle(), WM_COMMAND, IDCANCEL, 0);
    return 0;
  }
  return DefaultProcessing();
}
