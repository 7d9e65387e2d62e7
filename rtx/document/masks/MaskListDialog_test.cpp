// The stored-mask list dialog and the Mask menu commands that open a dialog, in the running
// application: commands go to the main frame as WM_COMMAND, the dialogs are driven through
// their messages from a timer once they are up, and questions are answered by a box hook.
#include "rtx/document/masks/MaskListDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/QuorAppl.h"
#include "rtx/app/SharedApplication.h"
#include "rtx/app/QuorFrame.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/MaskList.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/controls/NameDialog.h"
#include "rtx/toolwindows/palettes/LayerToolWin.h"
#include "rtx/controls/NameDialogIds.h"
#include "rtx/document/masks/MaskCommands.h"
#include "rtx/document/masks/MaskListDialogIds.h"
#include "rtx/tools/EdBase.h"
#include "rtx/tools/SelectTools.h"

namespace {

// ---- driving modal dialogs ----------------------------------------------------------------

using Steps = std::function<void(HWND)>;
// The timer callback below is a plain function pointer and can capture nothing, so the steps reach
// it through this global. There is one slot: a second WhenUp before the first has run replaces its
// steps.
Steps gSteps;
// Tested again on each timer tick. It keeps its last value after the steps have run, which does no
// harm because the timer that read it has been killed.
bool (*gWanted)(RDialog*) = nullptr;

// Runs steps on the next dialog of the wanted kind once it is shown.
void WhenUp(bool (*wanted)(RDialog*), Steps steps) {
  // Both globals are filled before the timer starts, as the callback reads them without checking
  // that they are set.
  gSteps = std::move(steps);
  gWanted = wanted;
  // A timer without a window is served by whatever message loop the thread runs, so it also ticks
  // inside the modal loop of a dialog that the test opens by a blocking call. Arm it before that
  // call; afterwards would be too late.
  SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
    RDialog* top = RDialog::TopDialog();
    // On ticks that find no dialog, a dialog not yet visible or one of another kind, the timer
    // simply stays alive and tries again about 30 ms later.
    if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle()) || !gWanted(top)) return;
    // Killed before the steps run: they may open a further dialog whose modal loop would dispatch
    // this timer again, with gSteps already emptied.
    KillTimer(nullptr, id);
    // Moved to a local so that the running steps can call WhenUp themselves for a nested dialog,
    // as the rename action does, without overwriting the function being executed.
    Steps steps = std::move(gSteps);
    steps(top->GetHandle());
  });
}
bool IsMaskDialog(RDialog* d) { return dynamic_cast<MaskSelectDilg*>(d) != nullptr; }
bool IsNameDialog(RDialog* d) { return dynamic_cast<NameInDilg*>(d) != nullptr; }

// Null when the topmost dialog is of another class, for instance while the name dialog lies over
// the mask list.
MaskSelectDilg* MaskDialog() { return dynamic_cast<MaskSelectDilg*>(RDialog::TopDialog()); }

// Texts of the boxes asked for since the list was last cleared, in order. Cases clear it between
// phases so that a count of 1 means one box in that phase.
std::vector<std::string> gBoxes;
// Answers are used up from the front, one for each box. They must be queued before the action that
// asks, because the box is answered inside that action.
std::deque<int> gAnswers;
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  // With nothing queued the box is answered with OK, which suits plain messages; a question that
  // needs Yes or No has to have its answer queued.
  if (gAnswers.empty()) return IDOK;
  const int answer = gAnswers.front();
  gAnswers.pop_front();
  return answer;
}

std::string gChosenFile;
std::string gChooserTitle;
// Stands in for the file dialog. An empty gChosenFile plays the user's cancel and returns -1;
// otherwise the path is copied and 1 returned. The caller's buffer must hold MAX_PATH characters,
// since lstrcpynA may fill that many including the terminator.
int ChooseFile(TWindow*, char* path, const char* title) {
  gChooserTitle = title ? title : "";
  if (gChosenFile.empty()) return -1;
  lstrcpynA(path, gChosenFile.c_str(), MAX_PATH);
  return 1;
}

// Text longer than 299 bytes is cut.
std::string ItemText(HWND dialog, int id) {
  char text[300] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// BM_CLICK is sent, so the call returns only after the button's handler has finished, including
// any question or modal dialog that the handler opens.
void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

// A click on a list item as the user does it.
void ClickItem(HWND list, int position) {
  RECT r;
  // The rectangle comes in the list's client coordinates, which is what the mouse messages below
  // expect. A failed ASSERT leaves only this helper; the calling steps go on.
  ASSERT_NE(LB_ERR, SendMessageA(list, LB_GETITEMRECT, position, (LPARAM)&r));
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  // Real mouse messages let the list box change its own selection and notify its parent, which
  // LB_SETCURSEL would not do.
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
}

void SelectItem(HWND dialog, int position) {
  HWND list = GetDlgItem(dialog, IDC_MASK_LIST);
  SendMessageA(list, LB_SETCURSEL, position, 0);
  // LB_SETCURSEL sends no notification to the parent, so the selection change is reported by hand;
  // otherwise the dialog would not hear of the new position.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MASK_LIST, LBN_SELCHANGE), (LPARAM)list);
}

// Writes the window as a 24-bit BMP file. The pixels are copied from the screen, so the window has
// to be visible and uncovered, and it is redrawn first to have its present state on the screen.
void SaveShot(HWND window, const char* path) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  // A positive height makes the section bottom-up, the row order of a BMP file, so the bits can be
  // written out unchanged. 24-bit pixels need no palette between header and data.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI may batch drawing calls; the flush makes sure that the copy has reached the section before
  // its memory is read directly.
  GdiFlush();
  // Rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, and (15 + 3) & ~3 makes
  // 16.
  const DWORD stride = DWORD((w * 3 + 3) & ~3), image = stride * DWORD(h);
  BITMAPFILEHEADER fh{0x4D42, DWORD(sizeof fh + sizeof bi.bmiHeader + image), 0, 0, DWORD(sizeof fh + sizeof bi.bmiHeader)};
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    std::fwrite(bits, 1, image, f);
    std::fclose(f);
  }
  // The bitmap must be out of the device context before it is deleted, and the old object has to
  // be back before the context itself goes.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// ---- the fixture -------------------------------------------------------------------------

class MaskListDialogs : public ::testing::Test {
 protected:
  // Most commands tested here depend on the menu mode: the enabler tables below expect 168, 170
  // and 179 disabled in mode 1 and 182 disabled in mode 0, so the menu cases need mode 2.
  static void Prepare() { SetMenuMode(2); }
  // One application serves the whole suite. What a case changes in it would be met by the next
  // one, hence the resets in SetUp and TearDown.
  static void SetUpTestSuite() { rtxtest::SharedApplication::Start("masklist", nullptr, Prepare, true); }
  static void TearDownTestSuite() { rtxtest::SharedApplication::Stop(); }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no case works on an
    // application that did not start.
    ASSERT_TRUE(rtxtest::SharedApplication::Running());
    rtxtest::SharedApplication::PutBackStart();
    maker = rtxtest::SharedApplication::Maker();
    // The previous hook is kept so that TearDown can put it back. From here on the boxes that pass
    // through the hook are recorded and answered by RecordBox.
    before = SetClasslibMessageBoxHook(RecordBox);
    SetMaskFileChooser(ChooseFile);
    // These are globals that outlive a case. A leftover answer would be given to the first
    // question of the next case and shift all later ones.
    gBoxes.clear();
    gAnswers.clear();
    gChosenFile.clear();
    main = app.GetMainWindow()->HWindow;
  }
  void TearDown() override {
    // Clears the top three flag bits, 29 to 31, of each open picture before CanClose runs,
    // whatever the case left in them.
    for (int i = app.CountDocuments() - 1; i >= 0; --i)
      if (auto* d = dynamic_cast<VDefData*>(app.DocumentAt(i))) d->Picture()->flags &= ~0xE0000000u;
    // Replaces any unused answers by eight times No, so that questions asked during CanClose are
    // declined. The hook must therefore still be installed here and is taken out only afterwards.
    gAnswers.assign(8, IDNO);
    if (TheClient) TheClient->CanClose();
    SetMaskFileChooser(nullptr);
    SetClasslibMessageBoxHook(before);
    rtxtest::SharedApplication::CloseMadeDocuments();
    // Undoes settings changed by a case, such as the suppressed confirmations in the invert and
    // clear test.
    ResetSettingsToFactory();
  }

  // A blank picture with three stored masks "ﾏｽｸ1" .. "ﾏｽｸ3" whose planes hold 10, 20 and
  // 30 at their first byte; the third is current.
  VDefEditData* ThreeMasks() {
    auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
    EXPECT_NE(nullptr, d);
    vdatadef& p = *d->Picture();
    EXPECT_TRUE(AllocPictMaskPlane(&p));
    for (uint8_t value : {10, 20, 30}) {
      // The new mask becomes current, so the byte written next belongs to it. The following round
      // puts that content away with its mask, and the tests read 10 and 20 back when they return
      // to masks 1 and 2.
      d->Masks()->NewFromFile(nullptr);
      p.mask[0] = value;
    }
    return d;
  }
  // Names in list order, so a comparison checks both the names and their sequence.
  std::vector<std::string> Names(VDefEditData* d) {
    std::vector<std::string> names;
    for (int i = 0; i < d->Masks()->Count(); ++i) names.push_back(d->Masks()->At(i)->Name());
    return names;
  }
  // An empty string stands for having no current mask, which lets the tables express that case as
  // "".
  std::string CurrentName(VDefEditData* d) {
    return d->Masks()->Current() ? d->Masks()->Current()->Name() : std::string();
  }

  suitetest::TempFolder dir{"masklist"};  // the case's files, apart from the other cases'
  // Bound when the fixture object is built, which googletest does after SetUpTestSuite has started
  // the application.
  QuorAppl& app = rtxtest::SharedApplication::App();
  ImageDocumentMaker* maker = nullptr;
  // The box hook that was installed before this case, held between SetUp and TearDown.
  TMessageBoxHook before = nullptr;
  HWND main = nullptr;
};

// The names ThreeMasks produces, in list order; also the expected result wherever a dialog must
// leave the list alone.
const std::vector<std::string> kThree = {"ﾏｽｸ1", "ﾏｽｸ2", "ﾏｽｸ3"};

// ---- geometry ------------------------------------------------------------------------------

TEST(MaskPreviewPlace, LargestWholePercentCentred) {
  // The right and bottom of want are exclusive. For 400 x 100 in a box of 30, 30 / 400 gives 7
  // whole percent, hence 28 x 7, placed at (30 - 28) / 2 = 1 and (30 - 7) / 2 = 11. For 9999 x
  // 9999, 1 % is 99 pixels, and (30 - 99) / 2 gives -34, so the rectangle runs to 65.
  struct Row { int32_t w, h, side; RECT want; };
  const Row rows[] = {
      {400, 100, 30, {1, 11, 29, 18}},   // 7 %: 28 x 7
      {10, 20, 30, {10, 5, 20, 25}},     // fits at 100 %
      {30, 30, 30, {0, 0, 30, 30}},
      {31, 1, 30, {0, 14, 30, 15}},      // 96 %: 29 x 0 -> at least one pixel high
      {9999, 9999, 30, {-34, -34, 65, 65}},  // not even 1 % fits: 1 %, centred, clipped by the caller
  };
  for (const Row& r : rows) {
    const RECT got = MaskPreviewPlace(r.w, r.h, r.side);
    EXPECT_EQ(r.want.left, got.left) << r.w << "x" << r.h;
    EXPECT_EQ(r.want.top, got.top) << r.w << "x" << r.h;
    EXPECT_EQ(r.want.right, got.right) << r.w << "x" << r.h;
    EXPECT_EQ(r.want.bottom, got.bottom) << r.w << "x" << r.h;
  }
}

// ---- choosing --------------------------------------------------------------------------------

TEST_F(MaskListDialogs, ChooseModeOneClickChoosesAndCloses) {
  // A click of -1 goes with Escape. plane is the first byte expected in the picture's mask plane
  // afterwards, which tells whose content it holds, and box is the expected message or null for
  // none.
  struct Row { const char* what; int click; bool escape; bool unreadable; const char* current; uint8_t plane; const char* box; };
  const Row rows[] = {
      {"another mask", 0, false, false, "ﾏｽｸ1", 10, nullptr},
      {"the current mask", 2, false, false, "ﾏｽｸ3", 30, nullptr},
      {"Escape", -1, true, false, "ﾏｽｸ3", 30, nullptr},
      // A stored mask whose file cannot be read is reported; the previous one stays current
      // with its own plane.
      {"an unreadable mask", 0, false, true, "ﾏｽｸ3", 30, "データを正しく読み込めませんでした。"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    VDefEditData* d = ThreeMasks();
    // The menu command goes to the main frame, not to a document, so the new document has to be
    // the active one for the dialog to list its masks.
    ASSERT_EQ(d, GetActiveDocumentWindow()->GetDocument());
    // The third mask is current, so the first one's content lies only in its file; without the
    // file it cannot be loaded.
    if (r.unreadable) DeleteFileA(d->Masks()->At(0)->Path().c_str());
    gBoxes.clear();
    bool shown = false;
    // The steps may capture locals by reference because the command sent below does not return
    // until the dialog has closed, and by then they have run.
    WhenUp(IsMaskDialog, [&](HWND h) {
      shown = true;
      char caption[64] = "";
      GetWindowTextA(h, caption, sizeof caption);
      EXPECT_STREQ("ﾏｽｸ選択", caption);
      HWND list = GetDlgItem(h, IDC_MASK_LIST);
      EXPECT_EQ(3, SendMessageA(list, LB_GETCOUNT, 0, 0));
      EXPECT_EQ(2, SendMessageA(list, LB_GETCURSEL, 0, 0));
      // Choosing and editing share one dialog class; in choose mode the delete button does not
      // exist at all, rather than being greyed.
      EXPECT_EQ(nullptr, GetDlgItem(h, IDC_MASK_DELETE));
      // Escape is posted, so the dialog closes from its own message loop after these steps have
      // returned.
      if (r.escape) PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      else ClickItem(list, r.click);
    });
    SendMessageA(main, WM_COMMAND, CM_RTX_MASK_CHOOSE, 0);
    EXPECT_TRUE(shown);
    // Checked directly after the command: one click must have been enough to close the dialog,
    // without an OK.
    EXPECT_EQ(nullptr, RDialog::TopDialog());
    EXPECT_EQ(r.current, CurrentName(d));
    // The name and the plane are checked separately, since a failed load could change the current
    // mask and still leave the old pixels, or the reverse.
    EXPECT_EQ(r.plane, d->Picture()->mask[0]);
    EXPECT_EQ(kThree, Names(d));
    if (r.box) {
      ASSERT_EQ(1u, gBoxes.size());
      EXPECT_EQ(r.box, gBoxes[0]);
    } else {
      EXPECT_TRUE(gBoxes.empty());
    }
    d->Picture()->flags &= ~0xE0000000u;
    d->Masks()->SetChanged(false);
    delete d;
  }
}

// ---- deleting and renaming ---------------------------------------------------------------------

struct Action {
  char kind;         // 'd' delete button, 'k' Delete key, 'r' rename, 'o' finish, 'c' close
  // The position in the list as it stands when the action runs, after earlier deletions. Deleting
  // all three masks therefore uses 0 three times. Finish and close ignore it.
  int item;
  const char* text;  // the new name
  int answer;        // the answer to the delete question
};

// One run of the edit dialog: the actions, then the names, the current mask and the plane expected
// after it has closed.
struct EditCase {
  const char* what;
  std::vector<Action> actions;
  std::vector<std::string> names;
  const char* current;
  int plane;  // the plane's first byte, -1 without a plane
  int unreadable = -1;  // a mask whose file is gone before the dialog opens
  const char* box = nullptr;  // a message besides the delete questions
};

// Performs the actions in order. Selecting, deleting and renaming are sent and complete before the
// next one starts; finishing and closing are only posted, so the dialog and its list still exist
// when this returns.
void RunActions(HWND h, const std::vector<Action>& actions) {
  HWND list = GetDlgItem(h, IDC_MASK_LIST);
  for (const Action& a : actions) {
    switch (a.kind) {
      case 'd':
        SelectItem(h, a.item);
        // Queued before the click, because the delete question is asked and answered while Click
        // is still running.
        gAnswers.push_back(a.answer);
        Click(h, IDC_MASK_DELETE);
        break;
      case 'k':
        SelectItem(h, a.item);
        gAnswers.push_back(a.answer);
        // The key goes straight to the list, which is given the focus first, as it would have it
        // when a user presses Delete.
        SetFocus(list);
        SendMessageA(list, WM_KEYDOWN, VK_DELETE, 0);
        break;
      case 'r': {
        SelectItem(h, a.item);
        const std::string text = a.text;
        // Armed before the click: Click returns only once the name dialog has closed, and these
        // steps are what closes it.
        WhenUp(IsNameDialog, [text](HWND n) {
          SetDlgItemTextA(n, IDC_NAME_FIELD, text.c_str());
          PostMessageA(n, WM_COMMAND, IDOK, 0);
        });
        Click(h, IDC_MASK_RENAME);
        break;
      }
      case 'o': PostMessageA(h, WM_COMMAND, IDOK, 0); break;
      case 'c': PostMessageA(h, WM_COMMAND, IDCANCEL, 0); break;
    }
  }
}

// Deletions and new names are held back in the dialog until it is finished, so every case that
// ends with 'c' must leave the stored masks as they were, even after deleting all of them.
TEST_F(MaskListDialogs, EditModeAppliesDeletionsAndNamesOnlyWhenFinished) {
  // When the current mask is deleted, the first remaining one takes over: removing item 2 makes
  // ﾏｽｸ1 current with its byte 10. Positions shift at once: after item 0 is deleted with the key,
  // item 0 is ﾏｽｸ2, so renaming it to B leaves B and ﾏｽｸ3.
  const EditCase cases[] = {
      {"rename, then close", {{'r', 1, "下地"}, {'c'}}, kThree, "ﾏｽｸ3", 30},
      {"rename, then finish", {{'r', 1, "下地"}, {'o'}}, {"ﾏｽｸ1", "下地", "ﾏｽｸ3"}, "ﾏｽｸ3", 30},
      {"an empty name is ignored", {{'r', 1, ""}, {'o'}}, kThree, "ﾏｽｸ3", 30},
      {"delete refused", {{'d', 0, nullptr, IDNO}, {'o'}}, kThree, "ﾏｽｸ3", 30},
      {"delete the current mask", {{'d', 2, nullptr, IDYES}, {'o'}}, {"ﾏｽｸ1", "ﾏｽｸ2"}, "ﾏｽｸ1", 10},
      {"delete key, then rename the next",
       {{'k', 0, nullptr, IDYES}, {'r', 0, "B"}, {'o'}}, {"B", "ﾏｽｸ3"}, "ﾏｽｸ3", 30},
      {"rename, then delete it", {{'r', 0, "A"}, {'d', 0, nullptr, IDYES}, {'o'}}, {"ﾏｽｸ2", "ﾏｽｸ3"}, "ﾏｽｸ3", 30},
      {"delete all, then close",
       {{'d', 0, nullptr, IDYES}, {'d', 0, nullptr, IDYES}, {'d', 0, nullptr, IDYES}, {'c'}}, kThree, "ﾏｽｸ3", 30},
      {"delete all, then finish",
       {{'d', 0, nullptr, IDYES}, {'d', 0, nullptr, IDYES}, {'d', 0, nullptr, IDYES}, {'o'}}, {}, "", -1},
      // The first remaining mask cannot be read: reported, no mask is made current and the
      // plane is left as it was, so that no mask's file is written over with it.
      {"delete the current mask, the next one unreadable", {{'d', 2, nullptr, IDYES}, {'o'}}, {"ﾏｽｸ1", "ﾏｽｸ2"}, "", 30, 0,
       "データを正しく読み込めませんでした。"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    VDefEditData* d = ThreeMasks();
    vdatadef& p = *d->Picture();
    // The list counts as unchanged while the picture's plane is marked changed, so each case
    // starts from the same two marks regardless of what building the masks left behind.
    d->Masks()->SetChanged(false);
    p.flags |= kPictMaskChanged;
    if (c.unreadable >= 0) DeleteFileA(d->Masks()->At(c.unreadable)->Path().c_str());
    gBoxes.clear();
    gAnswers.clear();
    bool shown = false, emptied = false;
    WhenUp(IsMaskDialog, [&](HWND h) {
      shown = true;
      char caption[64] = "";
      GetWindowTextA(h, caption, sizeof caption);
      EXPECT_STREQ("ﾏｽｸ削除・名前変更", caption);
      EXPECT_EQ("削除(&D)", ItemText(h, IDC_MASK_DELETE));
      EXPECT_EQ("名前変更(&M)...", ItemText(h, IDC_MASK_RENAME));
      EXPECT_EQ("終了", ItemText(h, IDOK));
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_MASK_DELETE)));
      RunActions(h, c.actions);
      // The closing message is still waiting in the queue, so the list can be counted in the state
      // the actions left it in.
      emptied = SendDlgItemMessageA(h, IDC_MASK_LIST, LB_GETCOUNT, 0, 0) == 0;
      if (emptied) {
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_MASK_DELETE)));
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_MASK_RENAME)));
      }
    });
    SendMessageA(main, WM_COMMAND, CM_RTX_MASK_EDIT, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(c.names, Names(d));
    EXPECT_EQ(c.current, CurrentName(d));
    // With no mask left, the pointer, both sizes and the related flags must go together; a
    // leftover size or flag would describe a plane that is no longer there.
    if (c.plane < 0) {
      EXPECT_EQ(nullptr, p.mask);
      EXPECT_EQ(0u, p.maskRowBytes);
      EXPECT_EQ(0u, p.maskBytes);
      EXPECT_EQ(0u, p.flags & 0x4000120Bu);
    } else {
      ASSERT_NE(nullptr, p.mask);
      EXPECT_EQ(c.plane, p.mask[0]);
    }
    // The delete questions are filtered out, so what remains must be exactly the one expected
    // message or nothing.
    std::vector<std::string> others;
    for (const std::string& box : gBoxes)
      if (box != "削除します。よろしいですか？") others.push_back(box);
    EXPECT_EQ(c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{}, others);
    EXPECT_EQ(nullptr, RDialog::TopDialog());
    p.flags &= ~0xE0000000u;
    d->Masks()->SetChanged(false);
    delete d;
  }
}

TEST_F(MaskListDialogs, ItemsArePreviewsAndNamesOfTheirOwnHeight) {
  VDefEditData* d = ThreeMasks();
  vdatadef& p = *d->Picture();
  // The current mask's preview is remade from the plane when the dialog opens.
  std::memset(p.mask, 255, p.maskBytes);
  bool shown = false;
  WhenUp(IsMaskDialog, [&](HWND h) {
    shown = true;
    auto* dialog = MaskDialog();
    ASSERT_NE(nullptr, dialog);
    HWND list = GetDlgItem(h, IDC_MASK_LIST);
    // MapDialogRect turns 4 x 8 dialog units into the average character width and the character
    // height of the dialog font, so unit.bottom is one text line and an item is two lines high.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(h, &unit);
    EXPECT_EQ(2 * unit.bottom, SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    EXPECT_EQ(2, dialog->RememberedPosition());
    // Items 0 and 2 carry their mask's index as item data, which ties a row to a mask
    // independently of its text.
    EXPECT_EQ(0, SendMessageA(list, LB_GETITEMDATA, 0, 0));
    EXPECT_EQ(2, SendMessageA(list, LB_GETITEMDATA, 2, 0));
    // The plane was filled with 255 in memory only, after the masks were made. Finding 255 in the
    // preview shows that it came from the plane and not from an earlier preview.
    EXPECT_EQ(255, d->Masks()->At(2)->Preview().pixels[0]);
    // The preview box of the current (selected) item: white in the middle of a 640 x 480
    // mask drawn at the largest percentage that fits.
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 2, (LPARAM)&item);
    RECT first;
    SendMessageA(list, LB_GETITEMRECT, 0, (LPARAM)&first);
    // The preview box is a square of the item's height less one pixel above and one below.
    const int side = (int)(item.bottom - item.top) - 2;
    // Loaded only to learn its width: the preview box starts to the right of a column as wide as
    // this system bitmap, one pixel in from the item's edge.
    HBITMAP check = LoadBitmapA(nullptr, MAKEINTRESOURCEA(32760));
    BITMAP b{};
    GetObjectA(check, sizeof b, &b);
    DeleteObject(check);
    const int boxLeft = item.left + 1 + b.bmWidth;
    HDC dc = GetDC(list);
    // Read from the list's own device context, so it checks what was really painted. This needs
    // the list visible on the screen, hence the forced redraw beforehand.
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, boxLeft + side / 2, item.top + 1 + side / 2));
    // The first mask's plane was cleared and then given 10 at one byte: black in the middle,
    // on the light grey background of an item that is not selected.
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, boxLeft + side / 2, first.top + 1 + side / 2));
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), GetPixel(dc, first.left + 2, first.top + 2));
    ReleaseDC(list, dc);
    // Optional: the picture of the dialog is written only when the environment variable names a
    // file, and while the dialog is still open.
    if (const char* shot = std::getenv("MASKLIST_SHOT")) SaveShot(h, shot);
    PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_EDIT, 0);
  EXPECT_TRUE(shown);
}

// ---- the name dialog --------------------------------------------------------------------------

TEST_F(MaskListDialogs, TheNameDialogShowsThePresentNameAndWaitsForAnEdit) {
  // start is what the caller's buffer holds beforehand. With a present name the field shows that
  // name and start is ignored; without one the label is hidden and the field begins with start.
  // out is the buffer afterwards.
  struct Row { const char* present; const char* start; const char* typed; bool ok; bool result; const char* out; };
  const Row rows[] = {
      {"ﾏｽｸ1", "ignored", "新しい名前", true, true, "新しい名前"},
      {"ﾏｽｸ1", "ignored", "", true, true, ""},         // an emptied field can be confirmed
      {"ﾏｽｸ1", "start", "changed", false, false, "start"},  // cancel keeps the buffer
      {"", "start", nullptr, false, false, "start"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.typed ? r.typed : "(none)");
    char buffer[260];
    lstrcpynA(buffer, r.start, sizeof buffer);
    const Row row = r;
    WhenUp(IsNameDialog, [row](HWND n) {
      char caption[64] = "";
      GetWindowTextA(n, caption, sizeof caption);
      EXPECT_STREQ("名前変更", caption);
      HWND label = GetDlgItem(n, IDC_NAME_PRESENT);
      if (*row.present) {
        EXPECT_TRUE(IsWindowVisible(label));
        EXPECT_EQ(std::string("現在の名前： ") + row.present, ItemText(n, IDC_NAME_PRESENT));
        EXPECT_EQ(row.present, ItemText(n, IDC_NAME_FIELD));
      } else {
        EXPECT_FALSE(IsWindowVisible(label));
        EXPECT_EQ(row.start, ItemText(n, IDC_NAME_FIELD));
      }
      // OK is disabled until the field is edited, so an unchanged name cannot be confirmed.
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(n, IDOK)));
      if (row.typed) {
        // Setting the text makes the edit control report a change, as typing would. This holds for
        // an empty text too, which is why an emptied field can be confirmed.
        SetDlgItemTextA(n, IDC_NAME_FIELD, row.typed);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(n, IDOK)));
      }
      PostMessageA(n, WM_COMMAND, row.ok ? IDOK : IDCANCEL, 0);
    });
    // The call blocks until the steps above have closed the dialog. The limit of 259 leaves one
    // byte of the 260 for the terminator, and the result is true only for OK.
    EXPECT_EQ(r.result, AskNameDialog(r.present, buffer, 259, app.GetMainWindow()));
    EXPECT_STREQ(r.out, buffer);
  }
}

// ---- the commands -----------------------------------------------------------------------------

TEST_F(MaskListDialogs, EnablersOfTheDialogCommands) {
  // The enabler needs only the flags, so a zeroed picture without pixels or a mask plane is
  // enough.
  vdatadef p = {};
  const uint32_t has = kPictHasMask;
  struct Row { unsigned command; uint32_t flags; bool editable; int mode; bool lifted; bool enabled; };
  // Each command has one or more rows in which it is enabled; its other rows mostly change one
  // condition, showing which of them greys it. 179 does without a mask plane, while 180 and 182
  // need one.
  const Row rows[] = {
      {179, 0, true, 2, false, true},     {179, has, true, 2, false, true},   {179, 0, false, 2, false, false},
      {179, 0, true, 1, false, false},    {179, 0, true, 2, true, false},     {179, kPictMaskEdit, true, 2, false, false},
      {180, 0, true, 2, false, false},    {180, has, true, 2, false, true},   {180, has, false, 2, false, false},
      {180, has | kPictReadOnly, true, 2, false, false},
      {182, 0, true, 2, false, false},    {182, has, true, 2, false, true},   {182, has, true, 0, false, false},
      {182, has | kPictMaskEdit, true, 2, false, false},
  };
  for (const Row& r : rows) {
    p.flags = r.flags;
    EXPECT_EQ(r.enabled, MaskCommandEnabled(r.command, &p, r.editable, r.mode, r.lifted))
        << r.command << " flags " << std::hex << r.flags << " mode " << r.mode;
  }
  // Disabled commands do nothing: no dialog opens without a mask plane.
  auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
  ASSERT_NE(nullptr, d);
  // Called directly, with no steps armed: a dialog opening here would wait for input, so the false
  // result also shows that none came up.
  EXPECT_FALSE(RunMaskListCommand(d, 180, app.GetMainWindow()));
  EXPECT_FALSE(RunMaskListCommand(d, 178, app.GetMainWindow()));
}

TEST_F(MaskListDialogs, AFileBecomesTheCurrentStoredMask) {
  VDefEditData* d = ThreeMasks();
  vdatadef& p = *d->Picture();
  // A 3 x 1 picture whose colours average 0, 128 and 255.
  unsigned char pixels[12] = {0, 0, 0, 127, 128, 129, 255, 255, 255, 0, 0, 0};
  // A row of 3 pixels at 3 bytes is 9 bytes, padded to 12; with one row the whole plane is 12
  // bytes too. The last three bytes of the array are that padding.
  Colorpctldef image = {};
  image.bits = 24;
  image.width = 3;
  image.height = 1;
  image.rowBytes = 12;
  image.planeSize = 12;
  image.pixels = pixels;
  PalletDef palette[PALLET_ENTRIES] = {};
  const std::string file = dir.File("下地.qrp");
  ASSERT_EQ(1, SaveImageFile(file.c_str(), "test", &image, palette));

  // Read by ChooseFile when the load command asks for a file, so it has to be set before the
  // command is sent.
  gChosenFile = file;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_LOAD, 0);
  EXPECT_EQ("ﾏｽｸ挿入", gChooserTitle);
  EXPECT_TRUE(gBoxes.empty());
  ASSERT_EQ(4, d->Masks()->Count());
  // The new mask takes the file's name without folder and extension.
  EXPECT_EQ("下地", CurrentName(d));
  EXPECT_EQ(0, p.mask[0]);
  // The middle pixel averages (127 + 128 + 129) / 3 = 128, so the mask byte is the grey value of
  // the colour.
  EXPECT_EQ(128, p.mask[1]);
  EXPECT_EQ(255, p.mask[2]);
  EXPECT_EQ(0, p.mask[p.maskRowBytes]);  // outside the file's picture
  // The mask that was current kept its content in its file.
  d->Masks()->SetCurrent(d->Masks()->At(2));
  // Going back to the third mask reads its file, and 30 shows that loading the picture did not
  // write over it.
  EXPECT_EQ(30, p.mask[0]);

  // A file that is no picture: its message, and the previous mask stays current with its plane.
  const std::string bad = dir.File("bad.qrp");
  ASSERT_TRUE(suitetest::WriteAll(bad, "not a picture", 13));
  gChosenFile = bad;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_LOAD, 0);
  // No box had been recorded up to here, so the single one belongs to the unreadable file.
  EXPECT_EQ(1u, gBoxes.size());
  EXPECT_EQ(4, d->Masks()->Count());
  EXPECT_EQ("ﾏｽｸ3", CurrentName(d));
  EXPECT_EQ(30, p.mask[0]);
  // A cancelled file dialog does nothing.
  gBoxes.clear();
  gChosenFile.clear();
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_LOAD, 0);
  EXPECT_EQ(4, d->Masks()->Count());
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(MaskListDialogs, AMaskStepInTheUndoChainIsClearedFirst) {
  VDefEditData* d = ThreeMasks();
  vdatadef& p = *d->Picture();
  // Builds a mask step by hand: the area is saved before the byte changes, so that the step holds
  // the old content, and is pushed onto the chain afterwards.
  BeginUndoStep(175);
  SaveAreaForUndo(2, nullptr);
  p.mask[0] = 99;
  PushPixelUndoStep();
  ASSERT_TRUE(UndoChainHasMaskStep());
  // The dialog is cancelled at once. The undo chain is cleared all the same, so this happens for
  // opening the dialog and not for choosing a mask.
  WhenUp(IsMaskDialog, [](HWND h) { PostMessageA(h, WM_COMMAND, IDCANCEL, 0); });
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_CHOOSE, 0);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("マスク操作の取り消しができないため、取り消し領域をクリアします。", gBoxes[0]);
  EXPECT_FALSE(UndoChainHasMaskStep());
  EXPECT_EQ(0, GetUndoRedoState());
}

// ---- the toggles and mask edits routed through the view ------------------------------------

TEST_F(MaskListDialogs, EnablersAndCheckMarksOfTheToggles) {
  vdatadef p = {};
  const uint32_t has = kPictHasMask;
  // Three states of the floating selection. The rows show that kFloatPending outweighs the others:
  // 174 is disabled by held but enabled by pending, and 170 is disabled by off but enabled once
  // kFloatPending is added.
  const uint32_t held = kFloatExists, pending = kFloatExists | kFloatPending, off = kFloatExists | kFloatMaskOff;
  struct Row { unsigned command; uint32_t flags; int mode; bool lifted; uint32_t floating; bool enabled; };
  const Row rows[] = {
      {168, has, 2, false, 0, true},          {168, 0, 2, false, 0, false},
      {168, has, 1, false, 0, false},         {169, has | kPictMaskEdit, 2, false, 0, false},
      {169, has, 2, true, 0, false},          {169, has | kPictReadOnly, 2, false, 0, false},
      {174, has, 2, false, 0, true},          {174, has, 2, false, held, false},
      {174, has, 2, false, pending, true},    {175, 0, 2, false, 0, false},
      {175, has, 2, false, held, false},      {175, has, 2, false, 0, true},
      {176, 0, 0, false, 0, true},            {176, has | kPictMaskEdit, 2, false, 0, true},
      {176, has, 2, true, 0, false},          {176, has | kPictAlphaEdit, 2, false, 0, false},
      {170, 0, 2, false, 0, false},           {170, 0, 2, false, held, true},
      {170, 0, 1, false, held, false},        {170, 0, 2, false, off, false},
      {170, 0, 2, false, off | kFloatPending, true},
      {171, 0, 2, false, held, false},        {171, has, 2, false, held, true},
      {181, has, 2, false, off, false},       {181, has, 2, false, pending, true},
  };
  for (const Row& r : rows) {
    p.flags = r.flags;
    EXPECT_EQ(r.enabled, MaskCommandEnabled(r.command, &p, true, r.mode, r.lifted, r.floating))
        << r.command << " flags " << std::hex << r.flags << " floating " << r.floating;
  }
  // A check of 1 or 0 is a mark set or not; -1 means that the command has no check mark. 168
  // follows kPictMaskShown, 169 kPictSelectionActive and 176 kPictMaskEdit.
  struct Check { unsigned command; uint32_t flags; int check; };
  const Check checks[] = {
      {168, kPictMaskShown, 1}, {168, kPictSelectionActive, 0}, {169, kPictSelectionActive, 1},
      {169, kPictMaskShown, 0}, {176, kPictMaskEdit, 1},        {176, 0, 0},
      {174, kPictMaskShown, -1},
  };
  for (const Check& c : checks) {
    p.flags = c.flags;
    EXPECT_EQ(c.check, MaskCommandCheck(c.command, &p)) << c.command << " flags " << std::hex << c.flags;
  }
}

// A blank picture with one stored mask whose plane holds a pattern.
std::vector<unsigned char> FillPattern(vdatadef& p) {
  // The values wrap at 256: bytes 0, 1 and 2 are 3, 10 and 17, byte 36 is 255 and byte 37 is 6.
  // Neighbours always differ, so a shifted or partly changed plane does not compare equal.
  for (uint32_t i = 0; i < p.maskBytes; ++i) p.mask[i] = (unsigned char)(i * 7 + 3);
  return std::vector<unsigned char>(p.mask, p.mask + p.maskBytes);
}
// A copy of the whole plane including row padding, for comparison; p.mask must not be null.
std::vector<unsigned char> Plane(const vdatadef& p) { return std::vector<unsigned char>(p.mask, p.mask + p.maskBytes); }

TEST_F(MaskListDialogs, MenuTogglesReachThePictureThroughTheView) {
  auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
  ASSERT_NE(nullptr, d);
  vdatadef& p = *d->Picture();
  ASSERT_EQ(&p, gCurrentPicture);
  d->Masks()->NewFromFile(nullptr);
  ASSERT_TRUE(p.mask);
  const uint32_t on = kPictSelectionActive | kPictMaskShown;
  // A new mask starts with both toggles on, so in the steps below the first command of each pair
  // switches off and the second on again.
  ASSERT_EQ(on, p.flags & on);
  const std::vector<unsigned char> pattern = FillPattern(p);
  struct Step { unsigned command; uint32_t set; uint32_t clear; };
  const Step steps[] = {
      {CM_RTX_MASK_SHOW, kPictRefreshViews, kPictMaskShown},
      {CM_RTX_MASK_SHOW, kPictMaskShown, 0},
      {CM_RTX_MASK_EFFECTIVE, 0, kPictSelectionActive},
      {CM_RTX_MASK_EFFECTIVE, kPictSelectionActive, 0},
  };
  for (const Step& s : steps) {
    SendMessageA(main, WM_COMMAND, s.command, 0);
    EXPECT_EQ(s.set, p.flags & s.set) << s.command;
    EXPECT_EQ(0u, p.flags & s.clear) << s.command;
    // The toggles change flags only: neither may touch the mask's bytes or leave an undo step.
    EXPECT_EQ(pattern, Plane(p));
    EXPECT_EQ(0, GetUndoRedoState());
  }
  EXPECT_TRUE(gBoxes.empty());
}

// The Mask menu as the frame prepares it: per item '1' enabled or '0' greyed, then 'v' for a
// check mark or '-'.
std::string MaskMenuState(HWND frame, std::initializer_list<UINT> ids) {
  HMENU menu = GetMenu(frame);
  std::string s;
  for (UINT id : ids) {
    HMENU holder = nullptr;
    // Looks for the popup that directly holds the item. Only the first level below the menu bar is
    // searched, so an item in a deeper submenu is reported as not found.
    for (int i = 0; i < GetMenuItemCount(menu) && !holder; ++i) {
      HMENU sub = GetSubMenu(menu, i);
      for (int j = 0; sub && j < GetMenuItemCount(sub); ++j)
        if (GetMenuItemID(sub, j) == id) holder = sub;
    }
    if (!holder) return "missing " + std::to_string(id);
    // The frame greys and checks its items when a popup is about to open. Sending that message
    // brings the state up to date without showing the menu.
    SendMessageA(frame, WM_INITMENUPOPUP, (WPARAM)holder, 0);
    const UINT state = GetMenuState(holder, id, MF_BYCOMMAND);
    s += (state & MF_GRAYED) ? '0' : '1';
    s += (state & MF_CHECKED) ? 'v' : '-';
  }
  return s;
}

TEST_F(MaskListDialogs, TheMaskMenuEnablesAndChecksTheToggles) {
  auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
  ASSERT_NE(nullptr, d);
  vdatadef& p = *d->Picture();
  const std::initializer_list<UINT> items = {CM_RTX_MASK_SHOW, CM_RTX_MASK_EFFECTIVE, CM_RTX_MASK_INVERT, CM_RTX_MASK_CLEAR,
                                            CM_RTX_MASK_DIRECT_EDIT};
  EXPECT_EQ("0-0-0-0-1-", MaskMenuState(main, items));  // no mask plane yet
  d->Masks()->NewFromFile(nullptr);
  EXPECT_EQ("1v1v1-1-1-", MaskMenuState(main, items));
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_SHOW, 0);
  EXPECT_EQ("1-1v1-1-1-", MaskMenuState(main, items));
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
  EXPECT_TRUE(p.flags & kPictMaskEdit);
  // Direct editing greys the other four commands and takes their check marks away, leaving only
  // its own enabled and checked, so that it can be left again.
  EXPECT_EQ("0v0v0-0-1v", MaskMenuState(main, items));
}

// The Mask menu takes the selection into the mask: 170 adds it, 171 removes it, 181 masks
// everything else; each is one undo step, and the selection has served.
TEST_F(MaskListDialogs, TheSelectionGoesIntoTheMaskFromTheMenu) {
  auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
  ASSERT_NE(nullptr, d);
  vdatadef& p = *d->Picture();
  const std::initializer_list<UINT> items = {CM_RTX_MASK_ADD_SELECTION, CM_RTX_MASK_REMOVE_SELECTION,
                                            CM_RTX_MASK_OUTSIDE_SELECTION};
  // The tool change is only posted, so the queue is emptied before the menu and the selection are
  // used.
  ASSERT_TRUE(PostViewMessage(kRectSelectTool, false));
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_EQ("0-0-0-", MaskMenuState(main, items)) << "nothing selected";
  // With the drawing mask on, a selection leaves out what the mask protects: a selection
  // over the masked block is made with the drawing mask off (169), as a user must.
  const auto select = [&] {
    if (p.flags & kPictSelectionActive) SendMessageA(main, WM_COMMAND, CM_RTX_MASK_EFFECTIVE, 0);
    // The corners are inclusive: x from 2 to 5 and y from 3 to 4, a block of 4 x 2 pixels. The
    // inside test below uses the same limits.
    ASSERT_TRUE(SelectRegion(RectRegion(2, 3, 5, 4), kRegionNew));
  };
  const auto inside = [&](int x, int y) { return x >= 2 && x <= 5 && y >= 3 && y <= 4; };
  // One byte for each pixel, with rows maskRowBytes apart, which may be more than the picture's
  // width.
  const auto maskAt = [&](int x, int y) { return p.mask[(size_t)y * p.maskRowBytes + x]; };
  select();
  EXPECT_EQ("1-0-1-", MaskMenuState(main, items)) << "no mask plane to remove from yet";
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_ADD_SELECTION, 0);
  ASSERT_TRUE(p.mask);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(inside(x, y) ? 255 : 0, maskAt(x, y)) << x << "," << y;
  EXPECT_FALSE(SelectionExists()) << "the selection has served";
  EXPECT_TRUE(p.flags & kPictMaskShown);
  select();
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_REMOVE_SELECTION, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(0, maskAt(x, y)) << x << "," << y;
  SendMessageA(main, WM_COMMAND, CM_RTX_UNDO, 0);
  EXPECT_EQ(255, maskAt(3, 3)) << "one step back";
  // Undo has brought the block of 255 back, so the third command starts from a filled mask. The
  // result is 0 inside and 255 outside, which shows that 181 replaces the inside as well.
  select();
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_OUTSIDE_SELECTION, 0);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(inside(x, y) ? 0 : 255, maskAt(x, y)) << x << "," << y;
  // The tool belongs to the shared application, so it is removed before the next case.
  DestroyCurrentTool();
}

TEST_F(MaskListDialogs, InvertAndClearAreOneUndoStepEach) {
  auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
  ASSERT_NE(nullptr, d);
  vdatadef& p = *d->Picture();
  d->Masks()->NewFromFile(nullptr);
  ASSERT_TRUE(p.flags & kPictMask8);
  const std::vector<unsigned char> pattern = FillPattern(p);
  // Both marks are cleared so that finding them set afterwards can only be the work of the
  // command.
  p.flags &= ~(kPictMaskChanged | kPictChangedSinceBackup);

  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_INVERT, 0);
  for (size_t i : {size_t(0), size_t(1), pattern.size() - 1})
    EXPECT_EQ((unsigned char)~pattern[i], p.mask[i]) << i;
  EXPECT_EQ(kPictMaskChanged | kPictChangedSinceBackup, p.flags & (kPictMaskChanged | kPictChangedSinceBackup));
  // Exactly 1 means that a step can be undone and nothing redone; a second step would show when
  // the single Undo below fails to give the pattern back.
  EXPECT_EQ(1, GetUndoRedoState());
  EXPECT_TRUE(UndoChainHasMaskStep());
  Undo();
  EXPECT_EQ(pattern, Plane(p));
  Redo();
  EXPECT_EQ((unsigned char)~pattern[5], p.mask[5]);
  Undo();
  ASSERT_EQ(pattern, Plane(p));

  // Clearing asks first; No changes nothing.
  const uint32_t flagsBefore = p.flags;
  // An undone step is still waiting for redo here, so the state is compared with its value before
  // the question and not with a fixed number.
  const int undoBefore = GetUndoRedoState();
  gAnswers = {IDNO};
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_CLEAR, 0);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("マスクをクリアします。よろしいですか？", gBoxes[0]);
  EXPECT_EQ(pattern, Plane(p));
  EXPECT_EQ(flagsBefore, p.flags);
  EXPECT_EQ(undoBefore, GetUndoRedoState());

  // Yes: the plane zeroed, overlay and drawing mask off, one step that undoes byte for byte.
  gBoxes.clear();
  gAnswers = {IDYES};
  // Both flags are switched on by hand so that the command has something to switch off.
  p.flags |= kPictSelectionActive | kPictMaskShown;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_CLEAR, 0);
  EXPECT_EQ(1u, gBoxes.size());
  EXPECT_EQ(std::vector<unsigned char>(p.maskBytes, 0), Plane(p));
  EXPECT_EQ(0u, p.flags & (kPictSelectionActive | kPictMaskShown));
  EXPECT_EQ(kPictMaskChanged | kPictChangedSinceBackup, p.flags & (kPictMaskChanged | kPictChangedSinceBackup));
  EXPECT_EQ(1, GetUndoRedoState() & 1);
  Undo();
  EXPECT_EQ(pattern, Plane(p));

  // With confirmations switched off nothing is asked.
  gBoxes.clear();
  SuppressMessages.Set(1);
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_CLEAR, 0);
  EXPECT_TRUE(gBoxes.empty());
  // Byte 1 of the pattern is 10, so a 0 here shows that the plane was cleared without a question.
  EXPECT_EQ(0, p.mask[1]);
}

// Empties the thread's queue. Tool changes are posted, so toolId shows the new tool only after
// this.
void PumpPosted() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

TEST_F(MaskListDialogs, DirectEditMakesAPlaneAndShowsIt) {
  auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
  ASSERT_NE(nullptr, d);
  vdatadef& p = *d->Picture();
  ASSERT_FALSE(p.flags & kPictHasMask);
  // The rectangle selection has no place in the mask's direct editing: the brush takes over.
  SendMessageA(main, WM_COMMAND, 17, 0);
  PumpPosted();
  ASSERT_EQ(17, ToolEvents.toolId);
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
  PumpPosted();
  EXPECT_EQ(67, ToolEvents.toolId);
  ASSERT_TRUE(p.mask);
  EXPECT_EQ(1, d->Masks()->Count());
  const uint32_t want = kPictMaskEdit | kPictSelectionActive | kPictMaskShown;
  EXPECT_EQ(want, p.flags & want);
  // In the direct edit the other toggles are off; 176 leaves it.
  EXPECT_FALSE(MaskCommandEnabled(168, &p, true, MenuMode(), false));
  // The command is disabled in direct editing, so sending it anyway must leave the overlay shown.
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_SHOW, 0);
  EXPECT_TRUE(p.flags & kPictMaskShown);
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
  EXPECT_FALSE(p.flags & kPictMaskEdit);
  // Entering and leaving the mode works on the existing mask; a second one must not be made.
  EXPECT_EQ(1, d->Masks()->Count());
  // An overlay hidden before the mode is shown by it.
  p.flags &= ~kPictMaskShown;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_DIRECT_EDIT, 0);
  EXPECT_TRUE(p.flags & kPictMaskShown);
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(MaskListDialogs, DuplicatingAMaskClearsAnUndoChainWithMaskSteps) {
  auto* d = dynamic_cast<VDefEditData*>(maker->NewBlank());
  ASSERT_NE(nullptr, d);
  d->Masks()->NewFromFile(nullptr);
  FillPattern(*d->Picture());
  // Inverting puts a mask step into the undo chain, which is what duplicating has to clear, with a
  // message, before it goes on.
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_INVERT, 0);
  ASSERT_TRUE(UndoChainHasMaskStep());
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_DUPLICATE, 0);
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("マスク操作の取り消しができないため、取り消し領域をクリアします。", gBoxes[0]);
  EXPECT_EQ(0, GetUndoRedoState());
  EXPECT_EQ(2, d->Masks()->Count());
}

// ---- merging a selection and a colour into the mask -----------------------------------------

// A small current picture of its own with a mask plane (8-bit beside 24-bit pixels, else 1-bit).
struct SmallPicture {
  vdatadef picture{};
  // The picture points into these two vectors, so they must not be resized while it is in use, and
  // the object must not be copied.
  std::vector<unsigned char> pixels, mask;
  SmallPicture(int32_t width, int32_t height, uint32_t bits) {
    picture.bits = bits;
    picture.width = width;
    picture.height = height;
    // Rows are rounded up to whole 32-bit words: 4 pixels of 24 bits are 96 bits, or 12 bytes, and
    // 10 pixels of 1 bit take 4 bytes.
    picture.rowBytes = (uint32_t)(((width * (int32_t)bits + 31) / 32) * 4);
    picture.pixelBytes = picture.rowBytes * (uint32_t)height;
    pixels.assign(picture.pixelBytes, 0);
    picture.pixels = pixels.data();
    const bool eight = bits == 24;
    picture.flags = kPictHasMask | (eight ? kPictMask8 : 0u);
    picture.maskRowBytes = eight ? (uint32_t)((width + 3) & ~3) : (uint32_t)(((width + 31) / 32) * 4);
    picture.maskBytes = picture.maskRowBytes * (uint32_t)height;
    mask.assign(picture.maskBytes, 0);
    picture.mask = mask.data();
    picture.layerId = 1;
    // The merge functions take no picture argument, so it is made current first. The undo chain is
    // then emptied and its buffers fitted to this size and depth before a step is begun.
    SetCurrentPicture(&picture);
    ClearUndoChain();
    EnsureUndoBuffers(width, height, (int32_t)bits);
    BeginUndoStep(-1);
  }
  ~SmallPicture() {
    // The chain and its buffers go before the picture is withdrawn and its vectors are destroyed.
    ClearUndoChain();
    FreeUndoBuffers();
    SetCurrentPicture(nullptr);
  }
  // Valid for 8-bit masks only, where a pixel is a byte; the 1-bit cases address mask directly.
  unsigned char& M(int x, int y) { return mask[(size_t)y * picture.maskRowBytes + x]; }
};

TEST(MaskMerge, EightBitFloatingMaskAddsAndRemovesWithoutWrapping) {
  SmallPicture s(4, 2, 24);
  const std::vector<unsigned char> start = {200, 10, 0, 0, 255, 100, 0, 0};
  for (int i = 0; i < 8; ++i) s.M(i % 4, i / 4) = start[i];
  // A 3 x 2 floating mask placed at (1, 0) .. (3, 1); its zero bytes leave the mask alone.
  const unsigned char floating[8] = {50, 0, 30, 0, 250, 120, 0, 0};
  // The area is given as left, right, top, bottom, all inclusive, followed by the floating mask,
  // its bits per pixel and its bytes per row.
  FloatMaskSource source{{1, 3, 0, 1}, floating, 8, 4};
  struct Case { int32_t command; std::vector<unsigned char> want; uint32_t activeAfter; };
  // Sums and differences stop at 255 and 0. At (1, 1), 100 + 250 becomes 255 and 100 - 250 becomes
  // 0, while at (1, 0) 10 + 50 gives 60. Column 0 lies outside the area and keeps 200 and 255.
  const Case cases[] = {
      {170, {200, 60, 0, 30, 255, 255, 120, 0}, kPictSelectionActive},
      {171, {200, 0, 0, 0, 255, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 8; ++i) s.M(i % 4, i / 4) = start[i];
    s.picture.flags &= ~(kPictSelectionActive | kPictMaskShown);
    ASSERT_TRUE(MergeSelectionIntoMask(c.command, source));
    std::vector<unsigned char> got;
    for (int i = 0; i < 8; ++i) got.push_back(s.M(i % 4, i / 4));
    EXPECT_EQ(c.want, got) << c.command;
    // Adding switches the drawing mask on, removing leaves it as it was; both show the overlay.
    EXPECT_EQ(c.activeAfter, s.picture.flags & kPictSelectionActive) << c.command;
    EXPECT_TRUE(s.picture.flags & kPictMaskShown);
    // One undo step gives the plane back.
    Undo();
    got.clear();
    for (int i = 0; i < 8; ++i) got.push_back(s.M(i % 4, i / 4));
    EXPECT_EQ(start, got) << c.command;
  }
}

TEST(MaskMerge, AreasWithoutAFloatingMaskAndOutsideTheSelection) {
  SmallPicture s(4, 2, 24);
  // Without a floating mask the clipped area takes 255 or 0; 181 removes it from a full mask.
  FloatMaskSource source{{2, 9, 1, 5}, nullptr, 0, 0};
  struct Case { int32_t command; std::vector<unsigned char> want; };
  // The area 2 to 9 by 1 to 5 is clipped to the 4 x 2 picture, leaving pixels 2 and 3 of the lower
  // row, the last two bytes. 170 and 171 keep the other 7s, whereas 181 sets everything outside to
  // 255.
  const Case cases[] = {
      {170, {7, 7, 7, 7, 7, 7, 255, 255}},
      {171, {7, 7, 7, 7, 7, 7, 0, 0}},
      {181, {255, 255, 255, 255, 255, 255, 0, 0}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 8; ++i) s.M(i % 4, i / 4) = 7;
    ASSERT_TRUE(MergeSelectionIntoMask(c.command, source));
    std::vector<unsigned char> got;
    for (int i = 0; i < 8; ++i) got.push_back(s.M(i % 4, i / 4));
    EXPECT_EQ(c.want, got) << c.command;
  }
  // A rectangle beside the picture changes nothing.
  EXPECT_FALSE(MergeSelectionIntoMask(170, FloatMaskSource{{4, 6, 0, 1}, nullptr, 0, 0}));
}

TEST(MaskMerge, OneBitMasks) {
  SmallPicture s(10, 1, 1);
  s.mask[0] = 0x0F;  // pixels 4-7 masked
  const unsigned char floating[4] = {0xA0, 0, 0, 0};  // bits 0 and 2 of the floating mask
  // The area starts at pixel 3, so bits 0 and 2 of the floating mask fall on pixels 3 and 5. The
  // highest bit of a byte is its leftmost pixel, which makes them 0x10 and 0x04: adding to 0x0F
  // gives 0x1F, removing gives 0x0B.
  FloatMaskSource source{{3, 6, 0, 0}, floating, 1, 4};
  ASSERT_TRUE(MergeSelectionIntoMask(170, source));
  EXPECT_EQ(0x1F, s.mask[0]);  // pixel 3 joins; pixel 5 was in already
  Undo();
  EXPECT_EQ(0x0F, s.mask[0]);
  ASSERT_TRUE(MergeSelectionIntoMask(171, source));
  EXPECT_EQ(0x0B, s.mask[0]);  // pixel 5 cleared
}

TEST(MaskFromColourTest, EqualValuesAndColourRanges) {
  SmallPicture s(4, 1, 24);
  // Bytes lie in the order blue, green, red, so the first pixel is the colour 0x102030. The second
  // differs by 1 in blue, the third equals the first and the last is white.
  const unsigned char bgr[12] = {0x30, 0x20, 0x10, 0x31, 0x20, 0x10, 0x30, 0x20, 0x10, 0xFF, 0xFF, 0xFF};
  std::memcpy(s.pixels.data(), bgr, 12);
  MaskFromColour(172, 0x102030, 0);
  EXPECT_EQ((std::vector<unsigned char>{255, 0, 255, 0}), std::vector<unsigned char>(s.mask.begin(), s.mask.begin() + 4));
  EXPECT_TRUE(s.picture.flags & kPictSelectionActive);
  EXPECT_TRUE(s.picture.flags & kPictMaskShown);
  // RGB distance (kind 3) with a tolerance of 2 takes the near colour too, never white.
  MaskFromColour(172, 0x102030, (uint16_t)(3u << 14 | 2));
  EXPECT_EQ((std::vector<unsigned char>{255, 255, 255, 0}), std::vector<unsigned char>(s.mask.begin(), s.mask.begin() + 4));
  // 173 takes the colour out of the mask already there: pixels 0 and 2 drop to 0, and the near
  // colour added by the call before stays at 255.
  MaskFromColour(173, 0x102030, 0);
  EXPECT_EQ((std::vector<unsigned char>{0, 255, 0, 0}), std::vector<unsigned char>(s.mask.begin(), s.mask.begin() + 4));

  // This picture replaces the first as the current one, so the calls below work on its 1-bit mask.
  SmallPicture b(10, 1, 1);
  b.pixels[0] = 0xC0;  // pixels 0 and 1 are 1
  MaskFromColour(172, 1, 0);
  EXPECT_EQ(0xC0, b.mask[0]);
  // The second call adds to the first: pixels 2 to 9 join 0 and 1, so all ten are set. They fill
  // byte 0 and the two high bits of byte 1, and the unused bits stay 0.
  MaskFromColour(172, 0, 0);
  EXPECT_EQ(0xFF, b.mask[0]);
  EXPECT_EQ(0xC0, b.mask[1]);
}

// The layer palette lists the stored masks before the layers: a click on a mask row makes
// that mask current (its plane read back); the row's "マスク 削除" asks and deletes only
// on Yes; the palette follows.
TEST_F(MaskListDialogs, TheLayerPaletteListsTheMasksFirstAndWorksOnThem) {
  VDefEditData* d = ThreeMasks();
  vdatadef& p = *d->Picture();
  OpenLayerPalette();
  LayerToolWin* palette = TheLayerPalette();
  ASSERT_NE(nullptr, palette);
  ASSERT_NE(nullptr, palette->GetHandle());
  EXPECT_EQ(3, palette->MaskRowCount());
  EXPECT_GE(palette->RowCount(), 3) << "the masks, then the layers";
  for (int row = 0; row < 3; ++row) {
    ASSERT_NE(nullptr, palette->MaskOfRow(row));
    EXPECT_EQ(kThree[row], palette->MaskOfRow(row)->Name());
    EXPECT_EQ(nullptr, palette->LayerOfRow(row));
  }
  // Row 3 is the first one after the masks, so it has no mask.
  EXPECT_EQ(nullptr, palette->MaskOfRow(3));
  EXPECT_EQ(2, palette->CurrentMaskRow());
  // Each mask row shows the mask's preview (here black: the planes are empty) beside the
  // eye column, centred in a square of the row's height.
  SetWindowPos(palette->GetHandle(), HWND_TOP, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  HWND rows = GetDlgItem(palette->GetHandle(), kLayerListId);
  ASSERT_NE(nullptr, rows);
  RedrawWindow(rows, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const Colorpctldef& preview = d->Masks()->At(0)->Preview();
  ASSERT_GT(preview.width, 4u);
  // The middle of a preview centred in a 42-pixel square that starts at 14 + 9 = 23. With a width
  // of 20 that is 23 + 11 + 10 = 44.
  const int cx = 14 + 9 + (42 - (int)preview.width) / 2 + (int)preview.width / 2;
  const int cy = -1 + (42 - (int)preview.height) / 2 + (int)preview.height / 2;
  HDC dc = GetDC(rows);
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, cx, cy)) << "the preview's middle";
  EXPECT_NE(RGB(0, 0, 0), GetPixel(dc, 14 + 3, 2)) << "beside the preview";
  ReleaseDC(rows, dc);

  palette->SelectRow(0);
  EXPECT_EQ("ﾏｽｸ1", CurrentName(d));
  EXPECT_EQ(0, palette->CurrentMaskRow());
  EXPECT_EQ(10, p.mask[0]) << "the mask's plane read back";

  gAnswers.assign(1, IDNO);
  // The row's mask is made current before the question is asked, so ﾏｽｸ2 is current even after No.
  palette->RunMaskCommand(182, 1);
  EXPECT_EQ(kThree, Names(d)) << "No keeps the mask";
  EXPECT_EQ("ﾏｽｸ2", CurrentName(d)) << "the row's mask became current";
  gAnswers.assign(1, IDYES);
  palette->RunMaskCommand(182, 1);
  EXPECT_EQ((std::vector<std::string>{"ﾏｽｸ1", "ﾏｽｸ3"}), Names(d));
  EXPECT_EQ(2, palette->MaskRowCount());
  CloseLayerPalette();
  d->Masks()->SetChanged(false);
}

}  // namespace
