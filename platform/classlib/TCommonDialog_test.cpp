// File dialogs through their hook: the object is bound to the dialog, sees its
// notifications, can refuse a name, and gives the result back in its data record.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/classlib/TCommonDialog.h"
#include "platform/classlib/tests/SampleFixture.h"
#include "platform/testing/SuiteTest.h"

namespace {

// Plays the user: once the dialog is ready it enters a name and presses OK. The key press is
// posted, not sent, so that InitDone returns before the dialog acts on it.
class TScriptedSave : public TFileSaveDialog {
 public:
  TScriptedSave(TWindow* parent, TData& data, const char* name, bool accept)
      : TWindow(parent), TFileSaveDialog(parent, data, TResId(), "名前を付けて保存"),
        name_(name), accept_(accept) {}
  void InitDone() override {
    ++inits;
    title = ::GetWindowTextLengthA(GetCommonDialogHandle()) > 0;
    // The name box may be an edit control or a combo box, so the text goes to both ids.
    SetControlText(edt1, name_);
    SetControlText(cmb13, name_);
    ::PostMessageA(GetCommonDialogHandle(), WM_COMMAND, IDOK, 0);
  }
  bool FileOk() override {
    ++oks;
    // A refused name leaves the dialog open, so without this posted cancel Execute would not
    // return.
    if (!accept_) ::PostMessageA(GetCommonDialogHandle(), WM_COMMAND, IDCANCEL, 0);
    return accept_;
  }
  int inits = 0, oks = 0;
  bool title = false;

 private:
  const char* name_;
  bool accept_;
};

class TScriptedOpen : public TFileOpenDialog {
 public:
  TScriptedOpen(TWindow* parent, TData& data) : TWindow(parent), TFileOpenDialog(parent, data) {}
  void InitDone() override {
    bound = HWindow != nullptr;
    ::PostMessageA(GetCommonDialogHandle(), WM_COMMAND, IDCANCEL, 0);
  }
  bool bound = false;
};

TEST_F(SampleFixture, OpenDialogCancelledLeavesTheNameEmpty) {
  TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "画像|*.bmp;*.jpg|すべて|*.*|");
  TScriptedOpen dlg(Frame(), data);
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_TRUE(dlg.bound);
  EXPECT_EQ(data.Error, 0u);
  EXPECT_STREQ(data.FileName, "");
  // The binding must be undone once the dialog is gone.
  EXPECT_EQ(dlg.HWindow, nullptr);
}

TEST_F(SampleFixture, SaveDialogReturnsTheChosenName) {
  suitetest::TempFolder folder("保存");
  TOpenSaveDialog::TData data(OFN_OVERWRITEPROMPT, "画像|*.bmp|", nullptr, folder.Path().c_str(), "bmp");
  // In Shift-JIS both characters of this name end in the byte 0x5C, the backslash, so path
  // handling that looks at single bytes would split it.
  TScriptedSave dlg(Frame(), data, "表ソ.bmp", true);
  EXPECT_EQ(dlg.Execute(), IDOK);
  EXPECT_EQ(dlg.inits, 1);
  EXPECT_EQ(dlg.oks, 1);
  EXPECT_EQ(std::string(data.FileName), folder.File("表ソ.bmp"));
}

TEST_F(SampleFixture, SaveDialogKeepsRunningWhenTheNameIsRefused) {
  suitetest::TempFolder folder("保存");
  TOpenSaveDialog::TData data(0, "画像|*.bmp|", nullptr, folder.Path().c_str(), "bmp");
  TScriptedSave dlg(Frame(), data, "x.bmp", false);
  // The result comes from the cancel posted in FileOk; a single call there shows that the refusal
  // held.
  EXPECT_EQ(dlg.Execute(), IDCANCEL);
  EXPECT_EQ(dlg.oks, 1);
}

TEST(OpenSaveData, FilterBarsBecomeSeparatorsButNotInsideDoubleByteCharacters) {
  // "ー" is 0x81 0x5B and "｜"-like trail bytes: 0x7C as a second byte must stay.
  const char filter[] = "\x83\x7C\x83\x58|*.txt|";  // ポス
  TOpenSaveDialog::TData data(0, filter);
  EXPECT_EQ(std::string(data.Filter, 4), std::string("\x83\x7C\x83\x58", 4));
  EXPECT_EQ(data.Filter[4], '\0');
  EXPECT_STREQ(data.Filter + 5, "*.txt");
  // The filter is 11 bytes long: the closing bar at 10 becomes zero and 11 is the terminator,
  // which gives the double zero that ends the list.
  EXPECT_EQ(data.Filter[10], '\0');
  EXPECT_EQ(data.Filter[11], '\0');
}

}  // namespace
