// The rename and memo dialogs, opened by the album window's commands and driven through
// their controls while they run.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/windows/ItemMemoDialog.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxWind.h"
#include "phx/windows/PhxWindCommands.h"
#include "phx/windows/PictRenameDialog.h"
#include "phx/windows/WindowsTestSupport.h"
#include "platform/classlib/TFrameWindow.h"

namespace {

// Each box the code under test raises adds one entry here, in order, as "caption|text", with
// "|stop" at the end for the stop icon. SetUp empties it; a test that counts afresh partway clears
// it itself.
std::vector<std::string> gShown;

// Answers IDOK at once, so a message raised inside a running dialog never waits for a user. The
// icon is compared as a whole field, not as a bit: MB_ICONEXCLAMATION is 0x30 and contains the
// 0x10 of MB_ICONHAND, so a plain bit test would record a warning as "|stop".
int RecordBox(HWND, const char* text, const char* caption, UINT style) {
  gShown.push_back(std::string(caption ? caption : "") + "|" + text + ((style & MB_ICONMASK) == MB_ICONHAND ? "|stop" : ""));
  return IDOK;
}

// FrameWindow takes no argument, so the handle reaches it through this global. It is set once the
// frame has been created and is null again after TearDown.
HWND gFrame = nullptr;
HWND FrameWindow() { return gFrame; }

// The file's name as the folder holds it (letter case included).
std::string NameOnDisk(const std::string& path) {
  // The path must contain a backslash: what stands before it is the folder to list, what follows
  // is the name to look for.
  const size_t slash = path.find_last_of('\\');
  const std::string wanted = path.substr(slash + 1);
  WIN32_FIND_DATAA f;
  // Lists the whole folder and compares names without regard to case, so the result has the
  // spelling on disk: asked for "img_0001.BMP" while the file is still "IMG_0001.BMP", it returns
  // the latter. A folder that can't be listed and a name that isn't there both give "".
  HANDLE h = FindFirstFileA((path.substr(0, slash) + "\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return "";
  std::string found;
  do {
    if (lstrcmpiA(f.cFileName, wanted.c_str()) == 0) found = f.cFileName;
  } while (FindNextFileA(h, &f));
  FindClose(h);
  return found;
}

// SendMessageA returns only after the dialog has handled the click, so the next statement can
// already check whether the dialog stayed open or moved on.
void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
void Type(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

class WindowDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    space = new PhxSpace(&place.catalog);
    frame = new TFrameWindow(nullptr, "枠", space);
    frame->Attr.W = 640;
    frame->Attr.H = 480;
    // A fatal failure here ends SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(frame->Create());
    gFrame = frame->HWindow;
    link.title = "試験";
    link.mainWindow = FrameWindow;
    // The link is a fixture member passed by address, so TearDown has to withdraw it before the
    // fixture is destroyed.
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(RecordBox);
    gShown.clear();
  }
  void TearDown() override {
    // The hooks are withdrawn first, then the frame goes. The catalog that the space was built on
    // is a member of the fixture and so outlives both steps.
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
    delete frame;
    gFrame = nullptr;
  }
  // A folder album of BMP files with the given names in the folder.
  PhxWind* ShowFolder(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& n : names)
      catalogtest::WriteBmp24(folder + "\\" + n, 4, 4, [](int, int) { return 0x336699u; });
    PhxCategory* album = place.catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    return space->ShowAlbum(album);
  }
  // Sets every entry, so pictures outside the set lose their mark and an empty set clears the
  // selection. An index with no entry, such as the -1 of a failed IndexOf, marks nothing.
  void Mark(PhxWind* w, std::set<int> marked) {
    for (int i = 0; i < w->Pane()->Count(); ++i) w->Pane()->Entry(i)->SetMarked(marked.count(i) != 0);
    w->Pane()->Reload();
  }
  // The comparison is exact, letter case included, so after a rename that changes only case the
  // new spelling is found only if the pane's own record has changed too.
  int IndexOf(PhxWind* w, const std::string& name) {
    for (int i = 0; i < w->Pane()->Count(); ++i)
      if (name == w->Pane()->Entry(i)->Record().name) return i;
    return -1;
  }
  // The call returns when the command has been handled, which for a modal dialog means after it
  // closes. Such commands are therefore given to WhileModal, whose second function works the
  // dialog meanwhile.
  void Command(PhxWind* w, UINT id) { SendMessageA(w->HWindow, WM_COMMAND, id, 0); }

  windowstest::AlbumPlace place;
  PhxSpace* space = nullptr;
  TFrameWindow* frame = nullptr;
  PhxAppLink link;
};

}  // namespace

TEST(PhxFileNameValidator, RefusesALeadingFullStopAndTheNineCharacters) {
  PhxFileNameValidator v;
  struct Case {
    const char* text;
    bool valid;
  };
  // In code page 932 the second byte of 表, ソ and 能 is 0x5C, the backslash, so a check going byte
  // by byte would wrongly refuse that name. The tab is refused although it is not one of the nine
  // characters.
  const Case cases[] = {{"写真 1", true}, {".a", false}, {"a.b", true}, {"a\"b", false}, {"a*b", false},
                        {"a/b", false},   {"a:b", false}, {"a<b", false}, {"a>b", false}, {"a?b", false},
                        {"a\\b", false},  {"a|b", false}, {"ｶﾅ", true},   {"表ソ能", true}, {"a\tb", false}};
  for (const Case& c : cases) EXPECT_EQ(v.IsValid(c.text), c.valid) << c.text;
}

// A change of letter case renames in place; the old base name cancels; a.b.jpg keeps
// ".jpg"; a name another file bears keeps the dialog open with the clash message.
TEST_F(WindowDialogs, RenameDialogCases) {
  const std::string folder = place.place.Folder("改名");
  PhxWind* w = ShowFolder(folder, {"IMG_0001.BMP", "a.b.bmp", "b.bmp"});
  ASSERT_EQ(w->Pane()->Count(), 3);

  Mark(w, {IndexOf(w, "IMG_0001.BMP")});
  std::string caption, shown;
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10044); },
                                  [&](HWND h) {
                                    caption = ctltest::WindowText(h);
                                    shown = ctltest::WindowText(GetDlgItem(h, 13802));
                                    // Only the base name is typed; the extension is kept as it
                                    // was, capitals included, which gives "img_0001.BMP".
                                    Type(h, 13802, "img_0001");
                                    Press(h, IDOK);
                                  }));
  EXPECT_EQ(caption, "名前の変更 - IMG_0001");
  EXPECT_EQ(shown, "IMG_0001");
  EXPECT_EQ(NameOnDisk(folder + "\\img_0001.BMP"), "img_0001.BMP");
  EXPECT_NE(IndexOf(w, "img_0001.BMP"), -1);

  // The old base name unchanged: cancelled, nothing renamed.
  Mark(w, {IndexOf(w, "a.b.bmp")});
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10044); },
                                  [&](HWND h) {
                                    shown = ctltest::WindowText(GetDlgItem(h, 13802));
                                    Press(h, IDOK);
                                  }));
  EXPECT_EQ(shown, "a.b");
  EXPECT_EQ(NameOnDisk(folder + "\\a.b.bmp"), "a.b.bmp");

  // A clash keeps the dialog; another name then goes through with the old extension.
  bool stayed = false;
  // The picture marked for the previous step is still selected, since nothing was renamed.
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10044); },
                                  [&](HWND h) {
                                    Type(h, 13802, "b");
                                    Press(h, IDOK);
                                    stayed = IsWindow(h) && IsWindowVisible(h);
                                    Type(h, 13802, "c");
                                    Press(h, IDOK);
                                  }));
  EXPECT_TRUE(stayed);
  // Counted from the start of the test, so this also shows that the case change and the unchanged
  // name raised no message.
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_EQ(gShown[0],
            "ﾌｧｲﾙ名の変更のｴﾗｰ|a.b.bmpの名前を変更できません。指定されたﾌｧｲﾙ名は既に存在します。"
            "別の名前を指定してください。|stop");
  // Only the part after the last full stop is the extension: "a.b.bmp" becomes "c.bmp", not
  // "c.b.bmp".
  EXPECT_EQ(NameOnDisk(folder + "\\c.bmp"), "c.bmp");
  EXPECT_EQ(NameOnDisk(folder + "\\a.b.bmp"), "");
  EXPECT_TRUE(NameOnDisk(folder + "\\b.bmp") == "b.bmp");

  // Empty: asked for a name, the dialog stays.
  gShown.clear();
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10044); },
                                  [&](HWND h) {
                                    Type(h, 13802, "");
                                    Press(h, IDOK);
                                    stayed = IsWindow(h) != 0;
                                    // The refused name leaves the dialog running, so it has to be
                                    // cancelled for the modal call to return.
                                    Press(h, IDCANCEL);
                                  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(gShown, std::vector<std::string>{"試験|名前を入力してください。"});
}

// A photo a reference album shows, renamed through the dialog: the reference album follows
// it, keeps its memo, and opens it under the new name without asking where it went.
TEST_F(WindowDialogs, RenamedPhotoKeepsItsPlaceInAReferenceAlbum) {
  const std::string folder = place.place.Folder("参照");
  PhxWind* w = ShowFolder(folder, {"a.bmp", "b.bmp"});
  ASSERT_EQ(w->Pane()->Count(), 2);
  PhxCategory* refs = place.catalog.NewReferenceAlbum();
  ASSERT_NE(nullptr, refs);
  ASSERT_NE(nullptr, refs->AddPictureWithInfo((folder + "\\a.bmp").c_str(), "海のメモ", PhxKeyword(), 0));
  // Saved and then emptied from memory, so the rename meets an album whose items are not loaded.
  // LoadItems below then shows what the stored album says.
  refs->SaveItems();
  refs->DeleteAllItems();

  Mark(w, {IndexOf(w, "a.bmp")});
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10044); },
                                  [&](HWND h) {
                                    Type(h, 13802, "海");
                                    Press(h, IDOK);
                                  }));
  ASSERT_EQ(NameOnDisk(folder + "\\海.bmp"), "海.bmp");
  ASSERT_TRUE(gShown.empty());

  refs->LoadItems();
  ASSERT_EQ(refs->Items().Count(), 1);
  PhxItemInfo* e = refs->Items().First();
  EXPECT_TRUE(e->CheckReachable(true)) << e->FullPath();
  EXPECT_EQ(e->FullPath(), folder + "\\海.bmp");
  EXPECT_EQ(std::string(e->Memo()), "海のメモ");
  refs->DeleteAllItems();
  // The text after << is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(gShown.empty()) << "the reference photo asked where it went: " << gShown.front();
}

// A folder near the path size with a long name: 12812 and the dialog stays open.
TEST_F(WindowDialogs, RenameRefusesANameThatMakesThePathTooLong) {
  std::string folder = place.place.Folder("長");
  // Ends at 236 or 237 characters. "\" with 30 letters and ".bmp" adds 35, giving at least 271,
  // beyond MAX_PATH (260); "\bb.bmp" adds 7 and ends at 244 at most, which fits.
  while (folder.size() < 236) {
    folder += "\\" + std::string(std::min<size_t>(20, 236 - folder.size()), 'd');
    // CreateDirectoryA makes one level per call, so each added part is created before the next is
    // appended.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  }
  PhxWind* w = ShowFolder(folder, {"a.bmp"});
  ASSERT_EQ(w->Pane()->Count(), 1);
  Mark(w, {0});
  bool stayed = false;
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10044); },
                                  [&](HWND h) {
                                    Type(h, 13802, std::string(30, 'x'));
                                    Press(h, IDOK);
                                    stayed = IsWindow(h) != 0;
                                    Type(h, 13802, "bb");
                                    Press(h, IDOK);
                                  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(gShown, std::vector<std::string>{"試験|ファイル名が長すぎます。"});
  EXPECT_EQ(NameOnDisk(folder + "\\bb.bmp"), "bb.bmp");
}

// Opened on an unmarked picture while three are marked: the three and then it. Stepping
// stores the memo left; Esc drops only the memo shown.
TEST_F(WindowDialogs, MemoStepsThroughTheSelection) {
  PhxWind* w = ShowFolder(place.place.Folder("メモ"), {"0.bmp", "1.bmp", "2.bmp", "3.bmp"});
  ASSERT_EQ(w->Pane()->Count(), 4);
  Mark(w, {0, 1, 2});
  PhxPane* pane = w->Pane();
  std::vector<std::string> names, classes;
  bool nextOff = false, previousOn = false;
  // The order is 0, 1, 2, 3 and the dialog opens on the last, so the next arrow (10305) is
  // disabled and the previous one (10306) enabled.
  EXPECT_TRUE(ctltest::WhileModal([&] { ShowMemoDialog(pane, pane->Entry(3), nullptr); },
                                  [&](HWND h) {
                                    for (int id : {10306, 10305, 10301}) {
                                      char cls[32] = {};
                                      GetClassNameA(GetDlgItem(h, id), cls, sizeof cls);
                                      classes.push_back(cls);
                                    }
                                    names.push_back(ctltest::WindowText(GetDlgItem(h, 10303)));
                                    nextOff = !IsWindowEnabled(GetDlgItem(h, 10305));
                                    previousOn = IsWindowEnabled(GetDlgItem(h, 10306)) != 0;
                                    Type(h, 10304, "三");
                                    // Stepping back stores "三" in entry 3 before entry 2 is shown;
                                    // the second press does the same with "二" for entry 2.
                                    Press(h, 10306);
                                    names.push_back(ctltest::WindowText(GetDlgItem(h, 10303)));
                                    Type(h, 10304, "二");
                                    Press(h, 10306);
                                    names.push_back(ctltest::WindowText(GetDlgItem(h, 10303)));
                                    Type(h, 10304, "一");
                                    // At this point entry 1 is shown, so "一" is dropped while the
                                    // two memos stored on the way remain.
                                    Press(h, IDCANCEL);
                                  }));
  EXPECT_EQ(names, (std::vector<std::string>{"3.bmp", "2.bmp", "1.bmp"}));
  EXPECT_EQ(classes, (std::vector<std::string>{"OWL_GlyphBtn", "OWL_GlyphBtn", "PhxGrayFrame"}))
      << "the arrows are glyph buttons, the thumbnail framed";
  EXPECT_TRUE(nextOff);
  EXPECT_TRUE(previousOn);
  EXPECT_EQ(pane->Entry(3)->Memo(), "三");
  EXPECT_EQ(pane->Entry(2)->Memo(), "二");
  EXPECT_EQ(pane->Entry(1)->Memo(), "");

  // One picture through the command: no arrows, "終了" stores the memo.
  Mark(w, {1});
  // Starts as true so that the check below passes only if the dialog really opened and was looked
  // at.
  bool arrows = true;
  EXPECT_TRUE(ctltest::WhileModal([&] { Command(w, 10046); },
                                  [&](HWND h) {
                                    arrows = IsWindowVisible(GetDlgItem(h, 10305)) || IsWindowVisible(GetDlgItem(h, 10306));
                                    Type(h, 10304, "メモ\r\n二行");
                                    Press(h, IDOK);
                                  }));
  EXPECT_FALSE(arrows);
  EXPECT_EQ(pane->Entry(1)->Memo(), "メモ\r\n二行");
}
