// The stored-mask list dialog and the Mask menu commands that open a dialog, in the running
// application: commands go to the main frame as WM_COMMAND, the dialogs are driven through
// their messages from a timer once they are up, and questions are answered by a box hook.
#include "rtx/tools/MaskListDialog.h"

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
#include "rtx/app/QuorFrame.h"
#include "rtx/app/RtxIds.h"
#include "rtx/core/DocumentMaker.h"
#include "rtx/core/FrameworkSettings.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/document/DocumentWindow.h"
#include "rtx/document/EditDocument.h"
#include "rtx/document/ImageDocumentMaker.h"
#include "rtx/document/MaskList.h"
#include "rtx/document/UndoTiles.h"
#include "rtx/toolwindows/NameDialog.h"
#include "rtx/toolwindows/NameDialogIds.h"
#include "rtx/tools/MaskCommands.h"
#include "rtx/tools/MaskListDialogIds.h"

namespace {

// ---- driving modal dialogs ----------------------------------------------------------------

using Steps = std::function<void(HWND)>;
// The timer callback below is a plain function pointer and cannot capture, so the pending steps
// and the wanted kind are kept in globals. Only one wait can be pending at a time.
Steps gSteps;
bool (*gWanted)(RDialog*) = nullptr;

// Runs steps on the next dialog of the wanted kind once it is shown.
void WhenUp(bool (*wanted)(RDialog*), Steps steps) {
  // Must be called before the action that opens the dialog: that action does not return until the
  // modal dialog has closed, and the dialog's own message loop is what delivers the timer ticks.
  gSteps = std::move(steps);
  gWanted = wanted;
  SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR id, DWORD) {
    RDialog* top = RDialog::TopDialog();
    // A tick that finds no dialog, a hidden one or one of another kind does nothing; the timer
    // keeps running and looks again about 30 ms later.
    if (!top || !top->GetHandle() || !IsWindowVisible(top->GetHandle()) || !gWanted(top)) return;
    // Stopped before the steps run, because they may open a further dialog whose message loop
    // would deliver more ticks of this timer.
    KillTimer(nullptr, id);
    // Moved to a local because the steps may call WhenUp themselves, as a rename does; assigning
    // gSteps would otherwise destroy the function that is running.
    Steps steps = std::move(gSteps);
    steps(top->GetHandle());
  });
}
bool IsMaskDialog(RDialog* d) { return dynamic_cast<MaskSelectDilg*>(d) != nullptr; }
bool IsNameDialog(RDialog* d) { return dynamic_cast<NameInDilg*>(d) != nullptr; }

MaskSelectDilg* MaskDialog() { return dynamic_cast<MaskSelectDilg*>(RDialog::TopDialog()); }

std::vector<std::string> gBoxes;
std::deque<int> gAnswers;
// Stands in for message boxes: it records the text and gives the queued answers in order. With an
// empty queue it answers IDOK, which suits plain messages, so a test queues answers only for real
// questions.
int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxes.push_back(text);
  if (gAnswers.empty()) return IDOK;
  const int answer = gAnswers.front();
  gAnswers.pop_front();
  return answer;
}

std::string gChosenFile;
std::string gChooserTitle;
// Replaces the image open dialog. An empty gChosenFile plays the cancelled dialog:
// LoadMaskFromFile goes on only for a result of 1 with a path.
int ChooseFile(TWindow*, char* path, const char* title) {
  gChooserTitle = title ? title : "";
  if (gChosenFile.empty()) return -1;
  lstrcpynA(path, gChosenFile.c_str(), MAX_PATH);
  return 1;
}

std::string ItemText(HWND dialog, int id) {
  char text[300] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The message is sent, not posted, so whatever the button does, a question box or a nested dialog
// included, is finished when this returns.
void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

// A click on a list item as the user does it.
void ClickItem(HWND list, int position) {
  RECT r;
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_NE(LB_ERR, SendMessageA(list, LB_GETITEMRECT, position, (LPARAM)&r));
  // The middle of the item in the list's client coordinates, which is what the mouse messages
  // expect.
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(list, WM_LBUTTONUP, 0, at);
}

void SelectItem(HWND dialog, int position) {
  HWND list = GetDlgItem(dialog, IDC_MASK_LIST);
  SendMessageA(list, LB_SETCURSEL, position, 0);
  // LB_SETCURSEL sends no notification to the parent, so the dialog is told of the new selection
  // by hand.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MASK_LIST, LBN_SELCHANGE), (LPARAM)list);
}

// Writes the window as a 24-bit BMP file. The pixels are copied from the screen, so the window is
// redrawn first, and anything lying over it would be in the picture too.
void SaveShot(HWND window, const char* path) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  // The positive height makes the rows run bottom-up, the usual order in a BMP file, so the bits
  // can be written out as they are.
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  // GDI may batch the copy; it has to be complete before the bits are read directly.
  GdiFlush();
  // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const DWORD stride = DWORD((w * 3 + 3) & ~3), image = stride * DWORD(h);
  BITMAPFILEHEADER fh{0x4D42, DWORD(sizeof fh + sizeof bi.bmiHeader + image), 0, 0, DWORD(sizeof fh + sizeof bi.bmiHeader)};
  if (FILE* f = std::fopen(path, "wb")) {
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f);
    std::fwrite(bits, 1, image, f);
    std::fclose(f);
  }
  // The bitmap must be out of the device context before it can be deleted.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

// ---- the fixture -------------------------------------------------------------------------

class MaskListDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToFactory();
    // The program folder points into the temporary folder before the document folder is ensured
    // and the application starts, so the test does not work from a real installation's folder.
    ASSERT_TRUE(SetProgramFolderFromPath(dir.File("RTX.EXE").c_str()));
    ASSERT_TRUE(EnsureDocFolder());
    SetMenuMode(2);
    maker = new ImageDocumentMaker(&app);
    SetDocumentMaker(maker);
    app.InitInstance();
    before = SetClasslibMessageBoxHook(RecordBox);
    SetMaskFileChooser(ChooseFile);
    gBoxes.clear();
    gAnswers.clear();
    gChosenFile.clear();
    main = app.GetMainWindow()->HWindow;
  }
  void TearDown() override {
    // Clears the top three flag bits of each picture still open, going from the last document to
    // the first, before the client is asked to close.
    for (int i = app.CountDocuments() - 1; i >= 0; --i)
      if (auto* d = dynamic_cast<VDefData*>(app.DocumentAt(i))) d->Picture()->flags &= ~0xE0000000u;
    // Questions raised while closing are answered with No; without queued answers RecordBox would
    // say IDOK.
    gAnswers.assign(8, IDNO);
    if (TheClient) TheClient->CanClose();
    SetMaskFileChooser(nullptr);
    SetClasslibMessageBoxHook(before);
    // Unregistered before it is deleted, so that no pointer to a dead maker stays behind.
    SetDocumentMaker(nullptr);
    delete maker;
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
      // A null path makes an empty mask, which becomes current and takes over the plane. The value
      // is therefore written after the call, and the next call has to put the plane of the
      // previous mask away.
      d->Masks()->NewFromFile(nullptr);
      p.mask[0] = value;
    }
    return d;
  }
  std::vector<std::string> Names(VDefEditData* d) {
    std::vector<std::string> names;
    for (int i = 0; i < d->Masks()->Count(); ++i) names.push_back(d->Masks()->At(i)->Name());
    return names;
  }
  // An empty string stands for "no current mask"; the edit cases expect it where none is left or
  // none could be read.
  std::string CurrentName(VDefEditData* d) {
    return d->Masks()->Current() ? d->Masks()->Current()->Name() : std::string();
  }

  // Declared before app and so destroyed after it: the folder with the mask files outlives the
  // application.
  suitetest::TempFolder dir{"masklist"};
  QuorAppl app;
  ImageDocumentMaker* maker = nullptr;
  TMessageBoxHook before = nullptr;
  HWND main = nullptr;
};

const std::vector<std::string> kThree = {"ﾏｽｸ1", "ﾏｽｸ2", "ﾏｽｸ3"};

// ---- geometry ------------------------------------------------------------------------------

TEST(MaskPreviewPlace, LargestWholePercentCentred) {
  // The percentage is the side times 100 divided by the longer edge, rounded down. For 400 x 100
  // in 30 that is 7 %, giving 28 x 7 at left (30 - 28) / 2 = 1 and top (30 - 7) / 2 = 11. For 31 x
  // 1 it is 96 %, since 97 % would be 30.07 pixels wide.
  struct Row { int32_t w, h, side; RECT want; };
  const Row rows[] = {
      {400, 100, 30, {1, 11, 29, 18}},   // 7 %: 28 x 7
      {10, 20, 30, {10, 5, 20, 25}},     // fits at 100 %
      {30, 30, 30, {0, 0, 30, 30}},
      {31, 1, 30, {0, 14, 30, 15}},      // 96 %: 29 x 0 -> at least one pixel high
      {9999, 9999, 30, {-34, -34, 65, 65}},  // not even 1 % fits: 1 %, centred, clipped by the caller
  };
  for (const Row& r : rows) {
    // Centring rounds towards zero, also below zero: 9999 at 1 % is 99 pixels, and (30 - 99) / 2
    // gives -34, so the right edge is -34 + 99 = 65.
    const RECT got = MaskPreviewPlace(r.w, r.h, r.side);
    EXPECT_EQ(r.want.left, got.left) << r.w << "x" << r.h;
    EXPECT_EQ(r.want.top, got.top) << r.w << "x" << r.h;
    EXPECT_EQ(r.want.right, got.right) << r.w << "x" << r.h;
    EXPECT_EQ(r.want.bottom, got.bottom) << r.w << "x" << r.h;
  }
}

// ---- choosing --------------------------------------------------------------------------------

TEST_F(MaskListDialogs, ChooseModeOneClickChoosesAndCloses) {
  // A click of -1 goes with Escape and means that no item is clicked. The fields current and plane
  // are the state expected after the dialog has closed, and a null box means that no message may
  // appear.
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
    // The command is sent to the main frame without naming a document, so the new one has to be
    // the active one.
    ASSERT_EQ(d, GetActiveDocumentWindow()->GetDocument());
    // Mask 0 is not current, so its content has to come from its file, and choosing it must fail
    // once the file is gone.
    if (r.unreadable) DeleteFileA(d->Masks()->At(0)->Path().c_str());
    gBoxes.clear();
    bool shown = false;
    // Capturing locals by reference works because these steps run inside the SendMessage call
    // below, while the row's variables still exist.
    WhenUp(IsMaskDialog, [&](HWND h) {
      shown = true;
      char caption[64] = "";
      GetWindowTextA(h, caption, sizeof caption);
      EXPECT_STREQ("ﾏｽｸ選択", caption);
      HWND list = GetDlgItem(h, IDC_MASK_LIST);
      EXPECT_EQ(3, SendMessageA(list, LB_GETCOUNT, 0, 0));
      EXPECT_EQ(2, SendMessageA(list, LB_GETCURSEL, 0, 0));
      // Choosing offers no editing: the delete button does not exist in this mode, rather than
      // being disabled.
      EXPECT_EQ(nullptr, GetDlgItem(h, IDC_MASK_DELETE));
      if (r.escape) PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
      else ClickItem(list, r.click);
    });
    // Returns only after the modal dialog has closed, so the checks that follow see the final
    // state.
    SendMessageA(main, WM_COMMAND, CM_RTX_MASK_CHOOSE, 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(nullptr, RDialog::TopDialog());
    EXPECT_EQ(r.current, CurrentName(d));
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
  // The position in the list as it stands at that moment, not in the original order: after item 0
  // is deleted, item 0 is "ﾏｽｸ2".
  int item;
  const char* text;  // the new name
  int answer;        // the answer to the delete question
};

struct EditCase {
  const char* what;
  std::vector<Action> actions;
  std::vector<std::string> names;
  const char* current;
  int plane;  // the plane's first byte, -1 without a plane
  int unreadable = -1;  // a mask whose file is gone before the dialog opens
  const char* box = nullptr;  // a message besides the delete questions
};

// Plays the actions from inside the open dialog. Deletions and renames are complete when their
// case ends, so the next action finds the updated list; the closing commands are only posted.
void RunActions(HWND h, const std::vector<Action>& actions) {
  HWND list = GetDlgItem(h, IDC_MASK_LIST);
  for (const Action& a : actions) {
    switch (a.kind) {
      case 'd':
        SelectItem(h, a.item);
        // Queued before the click, because the question comes up and is answered while the click
        // is still being handled.
        gAnswers.push_back(a.answer);
        Click(h, IDC_MASK_DELETE);
        break;
      case 'k':
        SelectItem(h, a.item);
        gAnswers.push_back(a.answer);
        SetFocus(list);
        SendMessageA(list, WM_KEYDOWN, VK_DELETE, 0);
        break;
      case 'r': {
        SelectItem(h, a.item);
        // A rename needs a non-null text even to try the empty name. The copy is captured by
        // value, so the steps own their string.
        const std::string text = a.text;
        // This runs within the steps of the outer dialog and arms a second wait. It has to come
        // before the click, since the name dialog runs inside that click.
        WhenUp(IsNameDialog, [text](HWND n) {
          SetDlgItemTextA(n, IDC_NAME_FIELD, text.c_str());
          PostMessageA(n, WM_COMMAND, IDOK, 0);
        });
        Click(h, IDC_MASK_RENAME);
        break;
      }
      // Posted, so the dialog is still there when RunActions returns and the caller can look at
      // its list and buttons.
      case 'o': PostMessageA(h, WM_COMMAND, IDOK, 0); break;
      case 'c': PostMessageA(h, WM_COMMAND, IDCANCEL, 0); break;
    }
  }
}

// Deletions and new names stay provisional until the dialog is finished with IDOK; closing it with
// IDCANCEL drops them all, even when the list was emptied. Deleting a mask that is not current
// leaves the current one alone, while deleting the current one passes the role to the first that
// remains: without "ﾏｽｸ3", "ﾏｽｸ1" is current and the plane starts with 10.
TEST_F(MaskListDialogs, EditModeAppliesDeletionsAndNamesOnlyWhenFinished) {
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
    d->Masks()->SetChanged(false);
    // ThreeMasks writes straight into the plane, which sets no flag, so the picture is marked as
    // changed by hand.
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
      // Counts what the dialog shows, not what the document holds: the document still has its
      // masks until the dialog is finished.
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
    // With the last mask gone the plane goes too, and its sizes and flag bits must not keep
    // describing it.
    if (c.plane < 0) {
      EXPECT_EQ(nullptr, p.mask);
      EXPECT_EQ(0u, p.maskRowBytes);
      EXPECT_EQ(0u, p.maskBytes);
      EXPECT_EQ(0u, p.flags & 0x4000120Bu);
    } else {
      ASSERT_NE(nullptr, p.mask);
      EXPECT_EQ(c.plane, p.mask[0]);
    }
    // The delete question appears once for each deletion and is filtered out, so that only
    // unexpected or specially expected messages are compared.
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
    // MapDialogRect turns 4 x 8 dialog units into pixels; eight vertical units are one character
    // height of the dialog font, so an item is two text lines high whatever the font.
    RECT unit{0, 0, 4, 8};
    MapDialogRect(h, &unit);
    EXPECT_EQ(2 * unit.bottom, SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    // The dialog opens on the current mask, here the third.
    EXPECT_EQ(2, dialog->RememberedPosition());
    // On opening, each item carries the index of its mask as item data, the same as its position.
    EXPECT_EQ(0, SendMessageA(list, LB_GETITEMDATA, 0, 0));
    EXPECT_EQ(2, SendMessageA(list, LB_GETITEMDATA, 2, 0));
    EXPECT_EQ(255, d->Masks()->At(2)->Preview().pixels[0]);
    // The preview box of the current (selected) item: white in the middle of a 640 x 480
    // mask drawn at the largest percentage that fits.
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT item;
    SendMessageA(list, LB_GETITEMRECT, 2, (LPARAM)&item);
    RECT first;
    SendMessageA(list, LB_GETITEMRECT, 0, (LPARAM)&first);
    // The box leaves one pixel free above and below within the item.
    const int side = (int)(item.bottom - item.top) - 2;
    // The preview box begins after a column as wide as this system bitmap, so the width is
    // measured here instead of being fixed.
    HBITMAP check = LoadBitmapA(nullptr, MAKEINTRESOURCEA(32760));
    BITMAP b{};
    GetObjectA(check, sizeof b, &b);
    DeleteObject(check);
    const int boxLeft = item.left + 1 + b.bmWidth;
    HDC dc = GetDC(list);
    EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, boxLeft + side / 2, item.top + 1 + side / 2));
    // The first mask's plane was cleared and then given 10 at one byte: black in the middle,
    // on the light grey background of an item that is not selected.
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, boxLeft + side / 2, first.top + 1 + side / 2));
    // Two pixels in from the corner lies in the column left of the preview box, where only the
    // item's background is painted.
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), GetPixel(dc, first.left + 2, first.top + 2));
    ReleaseDC(list, dc);
    // Taken only when the environment variable is set; its value is the path of the picture file.
    if (const char* shot = std::getenv("MASKLIST_SHOT")) SaveShot(h, shot);
    PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_EDIT, 0);
  EXPECT_TRUE(shown);
}

// ---- the name dialog --------------------------------------------------------------------------

TEST_F(MaskListDialogs, TheNameDialogShowsThePresentNameAndWaitsForAnEdit) {
  // The buffer holds start on entry. A null typed means that the field is not touched, and out is
  // what the buffer must hold afterwards.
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
      // A present name is shown in the label and prefills the field, and the buffer's content is
      // ignored; without one the label is hidden and the field starts from the buffer.
      if (*row.present) {
        EXPECT_TRUE(IsWindowVisible(label));
        EXPECT_EQ(std::string("現在の名前： ") + row.present, ItemText(n, IDC_NAME_PRESENT));
        EXPECT_EQ(row.present, ItemText(n, IDC_NAME_FIELD));
      } else {
        EXPECT_FALSE(IsWindowVisible(label));
        EXPECT_EQ(row.start, ItemText(n, IDC_NAME_FIELD));
      }
      // OK waits for a change in the field, so an untouched name cannot be confirmed. Emptying the
      // field counts as a change.
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(n, IDOK)));
      if (row.typed) {
        SetDlgItemTextA(n, IDC_NAME_FIELD, row.typed);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(n, IDOK)));
      }
      PostMessageA(n, WM_COMMAND, row.ok ? IDOK : IDCANCEL, 0);
    });
    // 259 is one less than the buffer's size, which leaves room for the terminating zero.
    EXPECT_EQ(r.result, AskNameDialog(r.present, buffer, 259, app.GetMainWindow()));
    EXPECT_STREQ(r.out, buffer);
  }
}

// ---- the commands -----------------------------------------------------------------------------

TEST_F(MaskListDialogs, EnablersOfTheDialogCommands) {
  // The enabler is called directly on a zeroed picture in which only the flags vary. Loading (179)
  // works without a mask, while choosing and editing need one; the rows then switch off one
  // further condition at a time.
  vdatadef p = {};
  const uint32_t has = kPictHasMask;
  struct Row { unsigned command; uint32_t flags; bool editable; int mode; bool lifted; bool enabled; };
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
  // Refused before the tool operation is ended or a dialog opened; an opened dialog would block
  // the test, since no steps are waiting for it.
  EXPECT_FALSE(RunMaskListCommand(d, 180, app.GetMainWindow()));
  // 178 is not one of the three commands handled here and is turned away whatever the document's
  // state.
  EXPECT_FALSE(RunMaskListCommand(d, 178, app.GetMainWindow()));
}

TEST_F(MaskListDialogs, AFileBecomesTheCurrentStoredMask) {
  VDefEditData* d = ThreeMasks();
  vdatadef& p = *d->Picture();
  // A 3 x 1 picture whose colours average 0, 128 and 255.
  unsigned char pixels[12] = {0, 0, 0, 127, 128, 129, 255, 255, 255, 0, 0, 0};
  Colorpctldef image = {};
  image.bits = 24;
  image.width = 3;
  image.height = 1;
  // Three pixels of three bytes are 9 bytes, padded to 12; with a single row the plane has the
  // same size.
  image.rowBytes = 12;
  image.planeSize = 12;
  image.pixels = pixels;
  PalletDef palette[PALLET_ENTRIES] = {};
  const std::string file = dir.File("下地.qrp");
  ASSERT_EQ(1, SaveImageFile(file.c_str(), "test", &image, palette));

  gChosenFile = file;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_LOAD, 0);
  EXPECT_EQ("ﾏｽｸ挿入", gChooserTitle);
  EXPECT_TRUE(gBoxes.empty());
  ASSERT_EQ(4, d->Masks()->Count());
  // The new mask takes its name from the file name without the extension.
  EXPECT_EQ("下地", CurrentName(d));
  EXPECT_EQ(0, p.mask[0]);
  EXPECT_EQ(128, p.mask[1]);
  EXPECT_EQ(255, p.mask[2]);
  EXPECT_EQ(0, p.mask[p.maskRowBytes]);  // outside the file's picture
  // The mask that was current kept its content in its file.
  d->Masks()->SetCurrent(d->Masks()->At(2));
  EXPECT_EQ(30, p.mask[0]);

  // A file that is no picture: its message, and the previous mask stays current with its plane.
  const std::string bad = dir.File("bad.qrp");
  ASSERT_TRUE(suitetest::WriteAll(bad, "not a picture", 13));
  gChosenFile = bad;
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_LOAD, 0);
  // The failure is caught in LoadMaskFromFile and ends as one message box; no exception reaches
  // the window procedure.
  EXPECT_EQ(1u, gBoxes.size());
  EXPECT_EQ(4, d->Masks()->Count());
  EXPECT_EQ("ﾏｽｸ3", CurrentName(d));
  EXPECT_EQ(30, p.mask[0]);
  // A cancelled file dialog does nothing.
  gBoxes.clear();
  gChosenFile.clear();
  // The chooser now returns -1, so the loader leaves before it opens a progress or touches the
  // mask list.
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_LOAD, 0);
  EXPECT_EQ(4, d->Masks()->Count());
  EXPECT_TRUE(gBoxes.empty());
}

TEST_F(MaskListDialogs, AMaskStepInTheUndoChainIsClearedFirst) {
  VDefEditData* d = ThreeMasks();
  vdatadef& p = *d->Picture();
  BeginUndoStep(175);
  // The area is saved before the plane changes and the step is pushed afterwards, so that it holds
  // the old content.
  SaveAreaForUndo(2, nullptr);
  p.mask[0] = 99;
  PushPixelUndoStep();
  ASSERT_TRUE(UndoChainHasMaskStep());
  // The dialog is cancelled at once, which shows that clearing the chain does not depend on a mask
  // being chosen.
  WhenUp(IsMaskDialog, [](HWND h) { PostMessageA(h, WM_COMMAND, IDCANCEL, 0); });
  SendMessageA(main, WM_COMMAND, CM_RTX_MASK_CHOOSE, 0);
  // The message comes before the dialog opens and is answered by RecordBox's default, IDOK.
  ASSERT_EQ(1u, gBoxes.size());
  EXPECT_EQ("マスク操作の取り消しができないため、取り消し領域をクリアします。", gBoxes[0]);
  EXPECT_FALSE(UndoChainHasMaskStep());
  EXPECT_EQ(0, GetUndoRedoState());
}

}  // namespace
