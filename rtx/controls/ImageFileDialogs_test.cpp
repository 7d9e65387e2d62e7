/*
 * Tests the image file dialogs at two levels: the helpers for names, preview placement and preview
 * timing are called directly, while the save and open dialogs run for real. Execute blocks until a
 * dialog closes, so a timer callback drives it from inside, one step per tick, and the last step
 * cancels it. The callbacks reach their test through the globals gRun and gOpen, which are set
 * before the timer starts and cleared after it is killed. Results are gathered during the run and
 * mostly checked afterwards.
 */
#include "rtx/controls/ImageFileDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/files/FormatHost.h"
#include "rtxcom3/rtxcom3.h"

namespace {

// The extension is accepted with or without its dot, and an empty one leaves the name alone. Only
// the last dot of the name itself counts: \"a.b.c\" keeps \"a.b\", and the dot in \"dir.x\" is not
// taken for an extension.
TEST(ImageFileCore, TypeChangeReplacesTheExtensionInLowerCase) {
  struct Case {
    const char* name;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"IMAGE.BMP", ".GIF", "IMAGE.gif"},
      {"IMAGE", ".GIF", "IMAGE.gif"},
      {"a.b.c", "JPG", "a.b.jpg"},
      {"C:\\dir.x\\name", ".PNG", "C:\\dir.x\\name.png"},
      {"\x95\x5C.BMP", ".GIF", "\x95\x5C.gif"},   // a trail byte 0x5C is no separator
      {"\x95\x5C", ".QRP", "\x95\x5C.qrp"},
      {"IMAGE.BMP", "", "IMAGE.BMP"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, NameWithTypeExtension(c.name, c.extension)) << c.name;
}

// A trailing dot with nothing after it is no extension, nor is a dot in a folder's name.
TEST(ImageFileCore, ANameNeedsAnExtension) {
  EXPECT_TRUE(NameHasExtension("IMAGE.BMP"));
  EXPECT_TRUE(NameHasExtension("C:\\a\\b.q"));
  EXPECT_FALSE(NameHasExtension("IMAGE"));
  EXPECT_FALSE(NameHasExtension("IMAGE."));
  EXPECT_FALSE(NameHasExtension("C:\\a.b\\IMAGE"));
  EXPECT_FALSE(NameHasExtension(""));
}

// The pane of 100 x 80 leaves a box of 94 x 74. Positions are half the remaining space, rounded
// down: a height of 73 gives (80 - 73) / 2 = 3, and a height of 1 gives 39. A pane of 6 x 6 has
// nothing left for a picture.
TEST(ImageFileCore, PreviewIsReducedWithoutEnlargingAndCentred) {
  struct Case {
    uint32_t w, h;
    int32_t cw, ch;
    bool fits;
    int32_t pw, ph, x, y;
  } cases[] = {
      {50, 30, 100, 80, true, 50, 30, 25, 25},     // smaller than the pane: own size
      {94, 74, 100, 80, true, 94, 74, 3, 3},       // exactly the box less 2
      {940, 740, 100, 80, true, 94, 74, 3, 3},     // n = 100
      {950, 740, 100, 80, true, 94, 73, 3, 3},     // n = 99
      {2000, 10, 100, 80, true, 94, 1, 3, 39},     // a side at least 1 pixel
      {50, 30, 6, 6, false, 0, 0, 0, 0},           // no room
      {0, 30, 100, 80, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    PreviewPlacement p = PlacePreview(c.w, c.h, c.cw, c.ch);
    EXPECT_EQ(c.fits, p.fits) << c.w << "x" << c.h;
    // The placement's other fields are not checked when nothing fits.
    if (!c.fits) continue;
    EXPECT_EQ(c.pw, p.width) << c.w << "x" << c.h;
    EXPECT_EQ(c.ph, p.height) << c.w << "x" << c.h;
    EXPECT_EQ(c.x, p.x) << c.w << "x" << c.h;
    EXPECT_EQ(c.y, p.y) << c.w << "x" << c.h;
  }
}

// A file becomes due 700 ms after it was set, and each new file restarts the wait. B, set at 2000,
// would be due at 2700; C replaces it at 2300, so 2800 must still answer false and 3000 is the
// first due time.
TEST(ImageFileCore, PreviewLoadsOnlyWhereTheSelectionRests) {
  PreviewSchedule s;
  EXPECT_TRUE(s.SetFile("A.BMP", 1000));
  EXPECT_FALSE(s.TakeDue(1699));
  EXPECT_TRUE(s.TakeDue(1700));
  EXPECT_FALSE(s.TakeDue(1800));           // once
  EXPECT_FALSE(s.SetFile("A.BMP", 1900));  // selected again: nothing
  EXPECT_FALSE(s.TakeDue(3000));
  EXPECT_TRUE(s.SetFile("B.BMP", 2000));   // passed quickly
  EXPECT_TRUE(s.SetFile("C.BMP", 2300));
  EXPECT_FALSE(s.TakeDue(2800));
  EXPECT_TRUE(s.TakeDue(3000));
  EXPECT_EQ("C.BMP", s.Path());
  EXPECT_TRUE(s.SetFile(nullptr, 3100));
  EXPECT_FALSE(s.TakeDue(5000));           // no file, no load
}

// ---- the save dialog, driven through its messages while it runs ----

struct SaveRun {
  GetSaveImageFileNew* dialog = nullptr;
  int step = 0;
  std::string afterTypeChange;
  std::vector<std::string> boxes;
  bool stillOpenAfterBadName = false;
};
// Neither the timer callback nor the message box hook has a parameter for the test's own data, so
// both find the run here.
SaveRun* gRun = nullptr;

// Stands in for the message box, which would otherwise wait for a user and stall the test.
int RecordBox(HWND, const char* text, const char*, UINT) {
  gRun->boxes.push_back(text);
  return IDOK;
}

void CALLBACK DriveSave(HWND, UINT, UINT_PTR, DWORD) {
  SaveRun& run = *gRun;
  // The timer may tick before the window exists; returning here does not use up a step.
  if (!run.dialog->HWindow) return;
  HWND common = run.dialog->GetCommonDialogHandle();
  char typedName[MAX_PATH] = {};
  // The step advances before its work, so a tick arriving while a message is being handled would
  // not repeat it.
  switch (run.step++) {
    case 0: {
      // CB_SETCURSEL notifies nobody, so the notifications of a user's choice are sent by hand.
      // Index 1 is the GIF entry.
      HWND types = ::GetDlgItem(common, cmb1);
      ::SendMessageA(types, CB_SETCURSEL, 1, 0);
      // What a choice in the list sends (the platform's dialog reacts to the second).
      ::SendMessageA(common, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), (LPARAM)types);
      ::SendMessageA(common, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), (LPARAM)types);
      ::SendMessageA(common, CDM_GETSPEC, sizeof typedName, (LPARAM)typedName);
      run.afterTypeChange = typedName;
      break;
    }
    // The name is set under both control ids, edit and combo box, as the dialog may use either for
    // it. OK is posted, not sent, so it is handled after this callback returns and the next tick
    // sees the outcome.
    case 1:
      ::SendMessageA(common, CDM_SETCONTROLTEXT, edt1, (LPARAM) "NOEXT");
      ::SendMessageA(common, CDM_SETCONTROLTEXT, cmb13, (LPARAM) "NOEXT");
      ::PostMessageA(common, WM_COMMAND, IDOK, 0);
      break;
    // A refused name must leave the dialog open; cancelling then lets Execute return.
    case 2:
      run.stillOpenAfterBadName = ::IsWindow(common) != 0;
      ::PostMessageA(common, WM_COMMAND, IDCANCEL, 0);
      break;
    default: break;
  }
}

TEST(ImageSaveDialog, TypeChangeKeepsTheNameInStepAndANameWithoutExtensionIsRefused) {
  char tempDir[MAX_PATH];
  ::GetTempPathA(sizeof tempDir, tempDir);
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "BMP|*.BMP|GIF|*.GIF|",
                              nullptr, tempDir, nullptr, MAX_PATH, 1);
  std::strcpy(data.FileName, "IMAGE.BMP");
  char title[64] = "見出し";
  SaveRun run;
  gRun = &run;
  TMessageBoxHook old = SetClasslibMessageBoxHook(RecordBox);
  int result;
  {
    GetSaveImageFileNew dialog(nullptr, data, title, nullptr);
    run.dialog = &dialog;
    // A timer without a window is dispatched by whichever message loop runs on this thread, here
    // the dialog's own.
    UINT_PTR timer = ::SetTimer(nullptr, 0, 300, DriveSave);
    result = dialog.Execute();
    ::KillTimer(nullptr, timer);
  }
  // The timer and the hook both dereference gRun unchecked, so they go before the pointer is
  // cleared.
  SetClasslibMessageBoxHook(old);
  gRun = nullptr;
  EXPECT_EQ(IDCANCEL, result) << data.FileName << " err " << data.Error << " steps " << run.step;
  EXPECT_EQ("IMAGE.gif", run.afterTypeChange);
  // Stops the test unless exactly one box appeared, as the next check reads boxes[0].
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("NOEXT\nこのファイル名は無効です。", run.boxes[0]);
  EXPECT_TRUE(run.stillOpenAfterBadName);
  EXPECT_STREQ("見出し", title);   // the title comes back from the edit
}

// ---- the open dialog: file information and the deferred preview ----

uint32_t gNow = 0;
// Replaces the real clock during the open test, so the wait of 700 ms is moved by hand and does
// not depend on how punctually the timer ticks.
uint32_t TestClock() { return gNow; }

// Writes a 24-bit picture with every byte 0x80; its title is the text the dialog must show later.
// Rows are padded to 4 bytes, and the record only borrows the vector's memory for the call.
bool WriteQrp(const std::string& path, int w, int h) {
  int32_t rowBytes = (w * 3 + 3) & ~3;
  std::vector<unsigned char> plane(size_t(rowBytes) * h, 0x80);
  Colorpctldef record = {};
  record.bits = 24;
  record.width = uint32_t(w);
  record.height = uint32_t(h);
  record.rowBytes = rowBytes;
  record.planeSize = uint32_t(plane.size());
  record.pixels = plane.data();
  PalletDef palette[PALLET_ENTRIES] = {};
  return SaveImageFile(path.c_str(), "見出しの例", &record, palette) != 0;
}

struct OpenRun {
  GetOpenImageFileNew* dialog = nullptr;
  std::string big, small, broken;
  int step = 0;
  std::vector<std::string> log;
};
OpenRun* gOpen = nullptr;

// Imitates a click in the file list: the name is put into the dialog, then the selection
// notification is sent to the dialog's window. As it is sent, not posted, the handler has run on
// return and the fields can be read at once.
void Select(GetOpenImageFileNew& d, const std::string& fullPath) {
  HWND common = d.GetCommonDialogHandle();
  const std::string path = NameOfPath(fullPath.c_str());  // the list shows names
  ::SendMessageA(common, CDM_SETCONTROLTEXT, edt1, (LPARAM)path.c_str());
  ::SendMessageA(common, CDM_SETCONTROLTEXT, cmb13, (LPARAM)path.c_str());
  OFNOTIFYA n{};
  n.hdr.hwndFrom = common;
  n.hdr.code = CDN_SELCHANGE;
  ::SendMessageA(d.HWindow, WM_NOTIFY, 0, (LPARAM)&n);
}

// The prefix tells a visible field (+) from a hidden one (-), whose text can still be old.
std::string Item(HWND dialog, int id) {
  char text[256] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return std::string(::IsWindowVisible(::GetDlgItem(dialog, id)) ? "+" : "-") + text;
}

// Where a step ends by moving gNow, the effect is read in the next one, after the dialog's message
// loop has had time to run.
void CALLBACK DriveOpen(HWND, UINT, UINT_PTR, DWORD) {
  OpenRun& run = *gOpen;
  GetOpenImageFileNew& d = *run.dialog;
  if (!d.HWindow) return;
  Thumbnail& pane = *d.Preview();
  HWND h = d.HWindow;
  switch (run.step++) {
    case 0:
      run.log.push_back("hidden " + Item(h, IDC_IMGDLG_SIZE));
      gNow = 1000;
      Select(d, run.big);  // information at once, the preview after the rest
      run.log.push_back(Item(h, IDC_IMGDLG_TITLE) + "|" + Item(h, IDC_IMGDLG_SIZE) + "|" +
                        Item(h, IDC_IMGDLG_COLOURS) + "|" + Item(h, IDC_IMGDLG_RESOLUTION));
      break;
    case 1:
      gNow = 1699;  // not yet
      run.log.push_back("at 699: " + std::to_string(pane.LoadCount()));
      // Exactly 700 after the selection at 1000, so the load shows in the next step.
      gNow = 1700;
      break;
    case 2:
      run.log.push_back("at 700: " + std::to_string(pane.LoadCount()) + " " +
                        std::to_string(pane.Image().width) + "x" +
                        std::to_string(pane.Image().height));
      Select(d, run.big);  // selected again: nothing
      gNow = 5000;
      break;
    case 3:
      run.log.push_back("again: " + std::to_string(pane.LoadCount()));
      gNow = 6000;
      Select(d, run.small);  // passed quickly
      gNow = 6300;
      // Replaces the small picture after 300 ms, before its preview was due. By 9000 both waits
      // are long over, and the load count must still be 1.
      Select(d, run.broken);  // unreadable: no values, no preview
      run.log.push_back("broken " + Item(h, IDC_IMGDLG_SIZE) + " " + d.ShownPath());
      gNow = 9000;
      break;
    case 4:
      run.log.push_back("after broken: " + std::to_string(pane.LoadCount()));
      // The clock stays at 9000 from here on, so the second load can only come from switching the
      // preview on again, not from the wait.
      Select(d, run.small);
      ::CheckDlgButton(h, IDC_IMGDLG_PREVIEW_CHECK, BST_UNCHECKED);
      ::SendMessageA(h, WM_COMMAND, IDC_IMGDLG_PREVIEW_CHECK, 0);
      // Bit 4 of the flags follows the check box, which is why the test sets it before opening the
      // dialog.
      run.log.push_back("off bit " + std::to_string(FileOpenFlags.Get() & 4));
      ::CheckDlgButton(h, IDC_IMGDLG_PREVIEW_CHECK, BST_CHECKED);
      ::SendMessageA(h, WM_COMMAND, IDC_IMGDLG_PREVIEW_CHECK, 0);  // loads at once
      run.log.push_back("on: " + std::to_string(pane.LoadCount()) + " " +
                        std::to_string(pane.Image().width) + "x" +
                        std::to_string(pane.Image().height) + " at " +
                        std::to_string(pane.ImageX()) + "," + std::to_string(pane.ImageY()) +
                        " bit " + std::to_string(FileOpenFlags.Get() & 4));
      ::PostMessageA(d.GetCommonDialogHandle(), WM_COMMAND, IDCANCEL, 0);
      break;
    default: break;
  }
}

TEST(ImageOpenDialog, InformationAtOncePreviewAfterTheSelectionRests) {
  CreateConverterList(::GetModuleHandleA(nullptr));
  suitetest::TempFolder folder("開く");
  OpenRun run;
  run.big = folder.File("大.qrp");
  run.small = folder.File("小.qrp");
  run.broken = folder.File("壊れ.qrp");
  ASSERT_TRUE(WriteQrp(run.big, 400, 300));
  ASSERT_TRUE(WriteQrp(run.small, 20, 10));
  // Three bytes are too few for a picture, though the extension is a known one.
  ASSERT_TRUE(suitetest::WriteAll(run.broken, "qrp", 3));
  FileOpenFlags.Set(4);
  SetPreviewClock(TestClock);
  gOpen = &run;
  std::string filter = OpenDialogFilter();
  TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), nullptr,
                              folder.Path().c_str(), "QRP", MAX_PATH, 1);
  int result;
  {
    GetOpenImageFileNew dialog(nullptr, data, nullptr, nullptr);
    run.dialog = &dialog;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 250, DriveOpen);
    result = dialog.Execute();
    ::KillTimer(nullptr, timer);
  }
  gOpen = nullptr;
  SetPreviewClock(nullptr);
  DestroyConverterList();
  EXPECT_EQ(IDCANCEL, result);
  // Only the beginning of each log line is compared. That leaves open the reduced size after \"at
  // 700: 1 \" and the position after \"at \", which depend on the pane.
  std::vector<std::string> expected = {
      "hidden -%d x %d ﾄﾞｯﾄ",
      "+見出しの例|+400 x 300 ﾄﾞｯﾄ|+ﾌﾙｶﾗｰ|+180 x 180 dpi",
      "at 699: 0",
      "at 700: 1 ",
      "again: 1",
      "broken -20 x 10 ﾄﾞｯﾄ ",  // the information came at once, the preview never
      "after broken: 1",
      "off bit 0",
      "on: 2 20x10 at ",
  };
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(expected.size(), run.log.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(0u, run.log[i].find(expected[i])) << run.log[i];
}

}  // namespace
