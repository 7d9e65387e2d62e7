// The sound file filter and the sound page's history of names.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/slideoutput/album/SlideControls.h"
#include "phx/slideoutput/album/SlideSheet.h"

namespace {

// A file-type key of HKEY_CLASSES_ROOT for the test's life; a key the prefix already has
// is left as it is.
class ClassKey {
 public:
  ClassKey(const char* name, const char* contentType) : name_(name) {
    HKEY key;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, name, 0, nullptr, 0, KEY_WRITE, nullptr, &key, &disposition) != ERROR_SUCCESS)
      return;
    made_ = disposition == REG_CREATED_NEW_KEY;
    if (made_) RegSetValueExA(key, "Content Type", 0, REG_SZ, (const BYTE*)contentType, DWORD(strlen(contentType) + 1));
    RegCloseKey(key);
  }
  ~ClassKey() {
    if (made_) RegDeleteKeyA(HKEY_CLASSES_ROOT, name_);
  }

 private:
  const char* name_;
  bool made_ = false;
};

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SoundFileFilter, AddsEveryAudioTypeToBothPlacesOnce) {
  ClassKey ogg(".zzogg", "audio/ogg");
  ClassKey mp3(".mp3", "audio/mpeg");
  ClassKey text(".zztxt", "text/plain");
  const std::string filter = SoundFileFilter(false);
  EXPECT_EQ(2u, Count(filter, ";*.zzogg")) << filter;
  EXPECT_EQ(0u, Count(filter, ".zztxt")) << filter;
  EXPECT_EQ(2u, Count(filter, "*.mp3")) << "the fixed list's .mp3 only: " << filter;
  EXPECT_EQ(0u, filter.find("音声ﾌｧｲﾙ(*.wav;*.mid;*.rmi;*.mp3"));
  EXPECT_NE(std::string::npos, filter.find("|すべてのファイル(*.*)|*.*|"));
  EXPECT_EQ("音声ﾌｧｲﾙ(*.wav)|*.wav|", SoundFileFilter(true));
}

TEST(SoundFileHistory, KeepsTenNamesTheLatestFirst) {
  SoundFileHistory().clear();
  for (int i = 0; i < 12; ++i) AddSoundFileHistory("s" + std::to_string(i) + ".wav");
  ASSERT_EQ(10u, SoundFileHistory().size());
  EXPECT_EQ("s11.wav", SoundFileHistory().front());
  EXPECT_EQ("s2.wav", SoundFileHistory().back());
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
// and gives the focus back; a listed name and a move to the OK button show nothing.
TEST(FontChooser, AnUnknownNameIsRefusedWhenTheFocusMovesToAnotherBox) {
  ctltest::App();
  ctltest::BoxRecorder boxes;
  char message[256] = {};
  ASSERT_GT(LoadStringA(GetModuleHandleA(nullptr), kMsgNoSuchFont, message, sizeof message), 0);
  TChooseFontDialog::TData data;
  data.Flags = CF_SCREENFONTS | CF_FORCEFONTEXIST | CF_NOVERTFONTS;
  data.FontType = SCREEN_FONTTYPE;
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
        SendMessageA(name, CB_GETLBTEXT, 0, (LPARAM)listed);
        SetFocus(name);
        SetWindowTextA(name, "NoSuchFontZ");
        SetFocus(size);
        EXPECT_EQ(1u, boxes.texts.size());
        if (!boxes.texts.empty()) EXPECT_EQ(0u, boxes.texts[0].find("その名前のﾌｫﾝﾄはありません。"));
        const HWND focus = GetFocus();
        EXPECT_TRUE(focus == name || IsChild(name, focus)) << "the focus goes back to the name";
        SetWindowTextA(name, listed);
        SetFocus(size);
        EXPECT_EQ(1u, boxes.texts.size()) << "a listed name: " << listed;
        SetFocus(name);
        SetWindowTextA(name, "NoSuchFontZ");
        SetFocus(ok);
        EXPECT_EQ(1u, boxes.texts.size()) << "not when the focus goes to a button";
        checked = true;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
      });
  EXPECT_TRUE(showed);
  EXPECT_TRUE(checked);
}

}  // namespace
