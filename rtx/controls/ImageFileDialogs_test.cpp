#include "rtx/controls/ImageFileDialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/classlib/TXOwl.h"

namespace {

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

TEST(ImageFileCore, ANameNeedsAnExtension) {
  EXPECT_TRUE(NameHasExtension("IMAGE.BMP"));
  EXPECT_TRUE(NameHasExtension("C:\\a\\b.q"));
  EXPECT_FALSE(NameHasExtension("IMAGE"));
  EXPECT_FALSE(NameHasExtension("IMAGE."));
  EXPECT_FALSE(NameHasExtension("C:\\a.b\\IMAGE"));
  EXPECT_FALSE(NameHasExtension(""));
}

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
    if (!c.fits) continue;
    EXPECT_EQ(c.pw, p.width) << c.w << "x" << c.h;
    EXPECT_EQ(c.ph, p.height) << c.w << "x" << c.h;
    EXPECT_EQ(c.x, p.x) << c.w << "x" << c.h;
    EXPECT_EQ(c.y, p.y) << c.w << "x" << c.h;
  }
}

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
SaveRun* gRun = nullptr;

int RecordBox(HWND, const char* text, const char*, UINT) {
  gRun->boxes.push_back(text);
  return IDOK;
}

void CALLBACK DriveSave(HWND, UINT, UINT_PTR, DWORD) {
  SaveRun& run = *gRun;
  if (!run.dialog->HWindow) return;
  HWND common = run.dialog->GetCommonDialogHandle();
  char spec[MAX_PATH] = {};
  switch (run.step++) {
    case 0: {
      HWND types = ::GetDlgItem(common, cmb1);
      ::SendMessageA(types, CB_SETCURSEL, 1, 0);
      // What a choice in the list sends (the platform's dialog reacts to the second).
      ::SendMessageA(common, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), (LPARAM)types);
      ::SendMessageA(common, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK), (LPARAM)types);
      ::SendMessageA(common, CDM_GETSPEC, sizeof spec, (LPARAM)spec);
      run.afterTypeChange = spec;
      break;
    }
    case 1:
      ::SendMessageA(common, CDM_SETCONTROLTEXT, edt1, (LPARAM) "NOEXT");
      ::SendMessageA(common, CDM_SETCONTROLTEXT, cmb13, (LPARAM) "NOEXT");
      ::PostMessageA(common, WM_COMMAND, IDOK, 0);
      break;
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
    UINT_PTR timer = ::SetTimer(nullptr, 0, 300, DriveSave);
    result = dialog.Execute();
    ::KillTimer(nullptr, timer);
  }
  SetClasslibMessageBoxHook(old);
  gRun = nullptr;
  EXPECT_EQ(IDCANCEL, result) << data.FileName << " err " << data.Error << " steps " << run.step;
  EXPECT_EQ("IMAGE.gif", run.afterTypeChange);
  ASSERT_EQ(1u, run.boxes.size());
  EXPECT_EQ("NOEXT\nこのファイル名は無効です。", run.boxes[0]);
  EXPECT_TRUE(run.stillOpenAfterBadName);
  EXPECT_STREQ("見出し", title);   // the title comes back from the edit
}

}  // namespace
