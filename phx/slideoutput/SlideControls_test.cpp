// The sound file filter and the sound page's history of names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/dialogs/FolderDialogs.h"
#include "phx/slideoutput/SlideControls.h"
#include "phx/slideoutput/SlideSheet.h"

namespace {

// A file-type key of HKEY_CLASSES_ROOT for the test's life; a key the prefix already has
// is left as it is.
class ClassKey {
 public:
  // RegCreateKeyExA opens a key that is there and creates one that is not, and the disposition
  // tells which. The content type is written, and the key later deleted, only for a created one,
  // so a real .mp3 registration on the machine survives the test.
  ClassKey(const char* name, const char* contentType) : name_(name) {
    HKEY key;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, name, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS)
      return;
    made_ = disposition == REG_CREATED_NEW_KEY;
    // The length counts the terminating zero, which a REG_SZ value has to include.
    if (made_) RegSetValueExA(key, "Content Type", 0, REG_SZ, (const BYTE*)contentType, DWORD(strlen(contentType) + 1));
    RegCloseKey(key);
  }
  ~ClassKey() {
    if (made_) RegDeleteKeyA(HKEY_CLASSES_ROOT, name_);
  }

 private:
  // The pointer is kept, not the text, so the name must outlive the object; the tests pass
  // literals.
  const char* name_;
  bool made_ = false;
};

// Counts the places where the part begins, overlapping ones included, since each search starts one
// character after the last hit.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SoundFileFilter, AddsEveryAudioTypeToBothPlacesOnce) {
  // The keys must exist before the filter is built and stay until the checks are done; as locals
  // they go at the end of the test.
  ClassKey ogg(".zzogg", "audio/ogg");
  ClassKey mp3(".mp3", "audio/mpeg");
  ClassKey text(".zztxt", "text/plain");
  const std::string filter = SoundFileFilter(false);
  // One hit is in the description the user reads, the other in the pattern list behind the bar.
  EXPECT_EQ(2u, Count(filter, ";*.zzogg")) << filter;
  EXPECT_EQ(0u, Count(filter, ".zztxt")) << filter;
  // The type is in the fixed list and registered as audio as well, so a count above two would mean
  // that it had been added again.
  EXPECT_EQ(2u, Count(filter, "*.mp3")) << "the fixed list's .mp3 only: " << filter;
  EXPECT_EQ(0u, filter.find("音声ﾌｧｲﾙ(*.wav;*.mid;*.rmi;*.mp3"));
  EXPECT_NE(std::string::npos, filter.find("|すべてのファイル(*.*)|*.*|"));
  EXPECT_EQ("音声ﾌｧｲﾙ(*.wav)|*.wav|", SoundFileFilter(true));
}

TEST(SoundFileHistory, KeepsTenNamesTheLatestFirst) {
  // The history is one list for the whole process, so it is emptied before and after to keep other
  // tests' names out of this one and its names out of theirs.
  SoundFileHistory().clear();
  // Twelve names go into a list of ten: s0 and s1 drop off the end, which leaves s11 in front and
  // s2 last.
  for (int i = 0; i < 12; ++i) AddSoundFileHistory("s" + std::to_string(i) + ".wav");
  ASSERT_EQ(10u, SoundFileHistory().size());
  EXPECT_EQ("s11.wav", SoundFileHistory().front());
  EXPECT_EQ("s2.wav", SoundFileHistory().back());
  // A name already listed moves to the front instead of being entered twice, so the size stays at
  // ten.
  AddSoundFileHistory("s5.wav");
  ASSERT_EQ(10u, SoundFileHistory().size());
  EXPECT_EQ("s5.wav", SoundFileHistory().front());
  EXPECT_EQ(1, std::count(SoundFileHistory().begin(), SoundFileHistory().end(), std::string("s5.wav")));
  AddSoundFileHistory("S5.WAV");  // names compare exactly
  EXPECT_EQ("S5.WAV", SoundFileHistory().front());
  EXPECT_EQ("s5.wav", SoundFileHistory()[1]);
  SoundFileHistory().clear();
}

}  // namespace

namespace {

// The chooser's name box with a name its list lacks: moving on to the size box shows 11505
// and gives the focus back; a listed name and a move to the OK button show nothing. An unknown
// style shows 11506 the same way.
TEST(FontChooser, AnUnknownNameIsRefusedWhenTheFocusMovesToAnotherBox) {
  ctltest::App();
  ctltest::BoxRecorder boxes;
  char message[256] = {};
  ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), kMsgNoSuchFont, message, sizeof message), 0);
  TChooseFontDialog::TData data;
  data.Flags = CF_SCREENFONTS | CF_FORCEFONTEXIST | CF_NOVERTFONTS;
  data.FontType = SCREEN_FONTTYPE;
  // Set on the last step of the dialog callback. A failed ASSERT inside the callback leaves just
  // the callback, and the flag then shows that the steps were not all run.
  bool checked = false;
  const bool showed = ctltest::WhileModal(
      [&] {
        MyChooseFontDialog dialog(nullptr, data);
        dialog.Execute();
      },
      [&](HWND dialog) {
        HWND name = GetDlgItem(dialog, kFontNameBox), size = GetDlgItem(dialog, kFontSizeBox);
        HWND ok = GetDlgItem(dialog, IDOK);
        ASSERT_NE(nullptr, name);
        char listed[256] = {};
        // The first entry of the list serves as a name that is certain to be listed, whatever
        // fonts the machine has.
        SendMessageA(name, CB_GETLBTEXT, 0, (LPARAM)listed);
        SetFocus(name);
        SetWindowTextA(name, "NoSuchFontZ");
        SetFocus(size);
        EXPECT_EQ(1u, boxes.texts.size());
        if (!boxes.texts.empty()) {
          EXPECT_EQ(0u, boxes.texts[0].find("その名前のﾌｫﾝﾄはありません。"));
        }
        const HWND focus = GetFocus();
        // A combo box with an edit field gives the focus to that child window, so both the box and
        // its children count.
        EXPECT_TRUE(focus == name || IsChild(name, focus)) << "the focus goes back to the name";
        SetWindowTextA(name, listed);
        SetFocus(size);
        EXPECT_EQ(1u, boxes.texts.size()) << "a listed name: " << listed;
        SetFocus(name);
        // The same unknown name again, but with the focus going to OK; the count staying at one
        // shows that it is the target of the move that matters.
        SetWindowTextA(name, "NoSuchFontZ");
        SetFocus(ok);
        EXPECT_EQ(1u, boxes.texts.size()) << "not when the focus goes to a button";
        // The style box likewise, with its own message.
        SetWindowTextA(name, listed);
        HWND style = GetDlgItem(dialog, kFontStyleBox);
        ASSERT_NE(nullptr, style);
        SetFocus(style);
        SetWindowTextA(style, "NoSuchStyleZ");
        SetFocus(size);
        // An ASSERT, as the next line reads the second text.
        ASSERT_EQ(2u, boxes.texts.size());
        EXPECT_EQ(0u, boxes.texts[1].find("そのｽﾀｲﾙでは、このﾌｫﾝﾄを利用できません。"));
        const HWND back = GetFocus();
        EXPECT_TRUE(back == style || IsChild(style, back)) << "the focus goes back to the style";
        checked = true;
        // Posted rather than sent, so that the callback has returned before the dialog begins to
        // close.
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      });
  EXPECT_TRUE(showed);
  EXPECT_TRUE(checked);
}

}  // namespace

namespace {

// Finds a control at any depth below the window, where GetDlgItem sees direct children only. The
// sound dialog may hold its controls in a nested child dialog. Gives null when no window has the
// id.
HWND ChildWithId(HWND top, int id) {
  struct Find {
    int id;
    HWND found;
  } find{id, nullptr};
  EnumChildWindows(
      top,
      [](HWND h, LPARAM lp) {
        auto* f = reinterpret_cast<Find*>(lp);
        // TRUE carries the enumeration on and FALSE ends it, so the first match is the one kept.
        if (GetDlgCtrlID(h) != f->id) return TRUE;
        f->found = h;
        return FALSE;
      },
      (LPARAM)&find);
  return find.found;
}

// "試聴(&S)" follows the named file: enabled while it names an existing file, greyed for a
// name that names none; without a sound device the audition says 11507.
TEST(SoundChooser, TheAuditionButtonFollowsTheNamedFile) {
  ctltest::App();
  ctltest::BoxRecorder boxes;
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  // GetTempPathA returns the folder with its closing backslash, so the name can follow directly.
  std::string place = std::string(folder) + "sound-chooser";
  CreateDirectoryA(place.c_str(), nullptr);
  const std::string wav = place + "\\chime.wav";
  // A valid header with four samples of silence.
  const unsigned char data[48] = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                  16, 0, 0, 0, 1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0,
                                  1, 0, 8, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0x80, 0x80, 0x80, 0x80};
  HANDLE f = CreateFileA(wav.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, f);
  DWORD written = 0;
  WriteFile(f, data, sizeof data, &written, nullptr);
  CloseHandle(f);
  // The current directory is moved to the test folder so that the bare name "chime.wav" names a
  // file there.
  char before[MAX_PATH];
  GetCurrentDirectoryA(sizeof before, before);
  SetCurrentDirectoryA(place.c_str());

  char path[MAX_PATH] = "";
  bool checked = false;
  const bool showed = ctltest::WhileModal([&] { ChooseSoundFile(nullptr, path, true); },
                                          [&](HWND dialog) {
    HWND audition = ChildWithId(dialog, IDC_SOUND_AUDITION);
    ASSERT_NE(nullptr, audition);
    HWND name = ChildWithId(dialog, 1148);
    // The name box can have either of two ids; the second is tried when the first is not found.
    if (!name) name = ChildWithId(dialog, 1152);
    ASSERT_NE(nullptr, name);
    EXPECT_FALSE(IsWindowEnabled(audition)) << "no name yet";
    SetWindowTextA(name, "chime.wav");
    // The button may follow the text with a delay, so its state is waited for instead of being
    // read at once.
    EXPECT_TRUE(ctltest::PumpUntil([&] { return IsWindowEnabled(audition) != FALSE; }, 3000)) << "an existing file";
    // The click goes to the button's own parent, which need not be the top window of the dialog.
    SendMessageA(GetParent(audition), WM_COMMAND, MAKEWPARAM(IDC_SOUND_AUDITION, BN_CLICKED), (LPARAM)audition);
    ctltest::Pump(100);
    // Both outcomes pass: no box means that the sound played, and otherwise the box must hold the
    // message for a failed audition.
    const bool played = boxes.texts.empty();
    if (!played) {
      EXPECT_EQ(0u, boxes.texts[0].find("音声ファイルを再生できませんでした。")) << "without a sound device";
    }
    SetWindowTextA(name, "none.wav");
    EXPECT_TRUE(ctltest::PumpUntil([&] { return !IsWindowEnabled(audition); }, 3000)) << "a name that names no file";
    checked = true;
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // Restored before the folder is removed, as Windows does not remove a directory that is a
  // process's current one.
  SetCurrentDirectoryA(before);
  DeleteFileA(wav.c_str());
  RemoveDirectoryA(place.c_str());
  EXPECT_TRUE(showed);
  EXPECT_TRUE(checked);
}

// Where the shell has no explorer dialogs, the sound is chosen in the old-style dialog of
// its own, with the standard fields and its caption.
TEST(SoundSelectDialog, TheOldStyleHasItsOwnTemplate) {
  ctltest::App();
  HideShell3dForTesting(true);
  char path[MAX_PATH] = {};
  // Starts as true so that the final check proves that the cancelled dialog returned false.
  bool chosen = true;
  std::string caption;
  bool fields = false;
  const bool shown = ctltest::WhileModal([&] { chosen = ChooseSoundFile(nullptr, path, false); }, [&](HWND h) {
    // Read while the dialog is open and compared after it has closed, when its window no longer
    // exists.
    caption = ctltest::WindowText(h);
    fields = GetDlgItem(h, 1152) && GetDlgItem(h, 1120) && GetDlgItem(h, 1121) && GetDlgItem(h, 1136);
    PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  // Switched back before the ASSERT, so that a failure there cannot leave the old style on for
  // later tests.
  HideShell3dForTesting(false);
  ASSERT_TRUE(shown);
  EXPECT_EQ(caption, "音声ﾌｧｲﾙの選択");
  EXPECT_TRUE(fields);
  EXPECT_FALSE(chosen);
}

}  // namespace
