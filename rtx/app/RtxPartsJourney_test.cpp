// RTX.EXE and its parts libraries as a user meets them: a library made from the File menu,
// a block of the photo registered into it from the Edit menu, and called back from there
// into the middle of a zoomed, scrolled view; Shift on OK of the chooser lays every part out
// on the photo; parts copied between libraries, renamed and made stamp-roller sets from the
// File menu; a block kept as a tile is chosen through the colour palette's "ﾀｲﾙの選択".
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/ProgramDriver.h"
#include "platform/testing/SuiteTest.h"
#include "rtx/app/RtxJourneyPhotos.h"

namespace {

constexpr int kPartsList = 5905;      // the chooser's name list
constexpr int kPartsNameEdit = 5924;  // the register dialog's name field
constexpr int kPartsSize = 5911;      // the size shown of the part chosen
constexpr int kFileNameEdit = 5902;   // 部品ﾌｧｲﾙ作成's file name
constexpr int kTileNameEdit = 5958;   // ﾀｲﾙ登録's name
constexpr int kPatternList = 5427;    // ﾀｲﾙの選択's built-in patterns
constexpr int kTextureGrid = 5928;    // ﾀｲﾙの選択's registered tiles
constexpr int kFolderList = 5941;     // 部品ﾌｧｲﾙ選択's folder page: folders and libraries
constexpr int kLibraryInfo = 5942;    // its count and title of the library chosen
constexpr int kPartsDelete = 5907, kPartsFile = 5908;  // 削除(&D), ﾌｧｲﾙ(&F)... of the parts dialogs
constexpr int kCopyList1 = 5993, kCopyList2 = 5994, kCopyCopy = 5995, kCopyAll = 5997, kCopyDelete = 5998,
              kCopyBrowse2 = 6001;    // 部品間ｺﾋﾟｰ's two lists and buttons
constexpr int kRollerName = 6271, kRollerSets = 6272, kRollerRegister = 6273, kRollerGrid = 6274,
              kRollerClear = 6275;    // ｽﾀﾝﾌﾟﾛｰﾗｰ設定's set name, sets, buttons and grid
constexpr const char* kTitle = "Corvinaフォトレタッチ";

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

using rtxjourney::SelectBlock;

// A parts library made from File › 部品ファイル作成(&S) under the name typed into its dialog;
// false when the dialog did not come or did not close. 部品ファイル作成(&S) shares its letter
// with 上書き保存(&S), and Wine's menus run the first item of a shared letter at once (Windows
// only moves between them): the item is reached with the arrow keys, the ninth of the File menu.
bool CreateLibraryFromTheMenu(driver::Program& rtx, HWND frame, const std::string& name, const char* shot) {
  driver::ChooseMenu(frame, "F" + std::string(8, driver::kMenuDown) + "\n");
  HWND create = rtx.WaitForWindow("#32770", "部品ﾌｧｲﾙ作成");
  if (!create) {
    ADD_FAILURE() << driver::DescribeWindows(frame);
    return false;
  }
  driver::Click(GetDlgItem(create, kFileNameEdit), POINT{10, 6});
  driver::Type(GetDlgItem(create, kFileNameEdit), name);
  rtx.WaitIdle();
  if (shot) driver::Shot::OfWindow(create).Save(shot);
  driver::ClickButton(create, IDOK);
  if (!driver::WaitUntil([&] { return !IsWindow(create); })) {
    ADD_FAILURE() << driver::DescribeWindows(create);
    return false;
  }
  return true;
}

// The texts of a list box of the program's, in their order (asked in UTF-16, as texts
// cross from another process, and given in code page 932).
std::vector<std::string> ListTexts(HWND list) {
  std::vector<std::string> texts;
  const int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    wchar_t wide[256] = {};
    SendMessageW(list, LB_GETTEXT, i, (LPARAM)wide);
    char text[512] = {};
    WideCharToMultiByte(932, 0, wide, -1, text, sizeof text, nullptr, nullptr);
    texts.push_back(text);
  }
  return texts;
}

// A click on the list box's row.
void ClickRow(HWND list, int row) {
  const int h = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
  driver::Click(list, POINT{20, h * row + h / 2});
}

// The name field of a dialog clicked into, its text replaced by the name.
void TypeName(driver::Program& rtx, HWND field, const std::string& name) {
  driver::Click(field, POINT{10, 6});
  SendMessageA(field, EM_SETSEL, 0, -1);
  driver::Type(field, name);
  rtx.WaitIdle();
}

// A dialog closed with its button; whether it went.
bool Dismiss(driver::Program& rtx, HWND dialog, int button) {
  driver::ClickButton(dialog, button);
  const bool gone = driver::WaitUntil([&] { return !IsWindow(dialog); });
  rtx.WaitIdle();
  return gone;
}

// The program's question answered with the button; false when none came.
bool AnswerQuestion(driver::Program& rtx, int button) {
  HWND ask = rtx.WaitForWindow("#32770", kTitle);
  return ask && Dismiss(rtx, ask, button);
}

// Edit › 部品登録 of a block of the view under the name, into the library in use.
void RegisterBlock(driver::Program& rtx, const rtxjourney::OpenPhoto& open, POINT from, POINT to,
                   const std::string& name) {
  SelectBlock(rtx, open.box, open.view, from, to);
  driver::ChooseMenu(open.frame, "EG");
  HWND reg = rtx.WaitForWindow("#32770", "部品登録");
  ASSERT_NE(nullptr, reg) << driver::DescribeWindows(open.frame);
  TypeName(rtx, GetDlgItem(reg, kPartsNameEdit), name);
  driver::ClickButton(reg, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(reg); })) << driver::DescribeWindows(reg);
  driver::Key(open.view, VK_ESCAPE);
  rtx.WaitIdle();
}

// 部品ﾌｧｲﾙ選択 come up: the library of the folder page's row chosen with OK.
void ChooseLibraryRow(driver::Program& rtx, int row) {
  HWND files = rtx.WaitForWindow("#32770", "部品ﾌｧｲﾙ選択");
  ASSERT_NE(nullptr, files);
  HWND list = driver::FindChild(files, "ListBox", kFolderList);
  ASSERT_NE(nullptr, list) << driver::DescribeWindows(files);
  ClickRow(list, row);
  rtx.WaitIdle();
  ASSERT_TRUE(Dismiss(rtx, files, IDOK)) << driver::DescribeWindows(files);
}

std::string IniText(const std::string& ini, const char* section, const char* key) {
  char text[256] = {};
  GetPrivateProfileStringA(section, key, "", text, sizeof text, ini.c_str());
  return text;
}

}  // namespace

// File › 部品ファイル作成 makes "飾り" in the parts folder; Edit › 部品登録 puts a selected block
// into it under a typed name; Edit › 部品呼出 lists it and brings it back as a floating
// selection, which Enter puts down.
TEST(RtxPartsJourney, ALibraryIsMadeAPartRegisteredAndCalledBackFromTheMenus) {
  driver::ProgramFolder folder("rtxparts");
  const std::string photo = folder.File("parts.bmp");
  rtxjourney::WritePhoto(photo, 160, 100, [](int x, int, unsigned char* p) {
    p[0] = (unsigned char)x, p[1] = 90, p[2] = (unsigned char)(x < 80 ? 220 : 30);
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame;

  ASSERT_TRUE(CreateLibraryFromTheMenu(rtx, frame, "飾り", "rtx-parts-create"));
  const std::string library = folder.File("BUHIN\\飾り.DLB");
  EXPECT_TRUE(Exists(library));

  RegisterBlock(rtx, open, POINT{10, 10}, POINT{49, 39}, "赤い角");

  // The view zoomed in (View › 拡大表示) and scrolled to the right on its scroll bar:
  // what is called or pasted now lands in the middle of the part of the picture it shows.
  // A zoom from the View menu, once the view has taken the width it gives.
  auto zoom = [&](const char* keys, LONG width) {
    driver::ChooseMenu(frame, keys);
    const bool zoomed = driver::WaitUntil([&] {
      RECT v{};
      GetClientRect(open.view, &v);
      return v.right == width;
    });
    rtx.WaitIdle();
    return zoomed;
  };
  ASSERT_TRUE(zoom("VI", 320)) << driver::DescribeWindows(frame);
  // The document window grows with the zoom while it has room; it is made smaller again,
  // as a user drags its corner.
  driver::WaitForStillScreen();
  HWND document = GetParent(GetParent(GetParent(open.view)));
  SetWindowPos(document, nullptr, 0, 0, 260, 170, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  rtx.WaitIdle();
  HWND paneFrame = GetParent(open.view);
  // The view scrolled to its right end on the bar: a click right of the thumb pages once.
  auto frameRect = [&] {
    RECT f{};
    GetClientRect(paneFrame, &f);
    MapWindowPoints(paneFrame, nullptr, reinterpret_cast<POINT*>(&f), 2);
    return f;
  };
  auto viewRect = [&] {
    RECT v{};
    GetWindowRect(open.view, &v);
    return v;
  };
  auto atRightEnd = [&] { return viewRect().right <= frameRect().right; };
  HWND hBar = driver::FindChild(GetParent(paneFrame), "ScrollBar", 100);
  ASSERT_NE(nullptr, hBar) << driver::DescribeWindows(frame);
  RECT bar{};
  GetClientRect(hBar, &bar);
  for (int pages = 0; pages < 6 && !atRightEnd(); ++pages) {
    const LONG before = viewRect().left;
    driver::Click(hBar, POINT{bar.right - GetSystemMetrics(SM_CXHSCROLL) - 3, bar.bottom / 2});
    driver::WaitUntil([&] { return viewRect().left != before; }, 5000);
  }
  ASSERT_TRUE(atRightEnd()) << driver::DescribeWindows(frame) << driver::Shot::OfScreen().Save("rtx-parts-not-scrolled");
  ASSERT_LT(viewRect().left, frameRect().left) << "the view is scrolled";
  rtx.WaitIdle();
  // The middle of the part shown, in picture dots (two screen dots each).
  const RECT view = viewRect();
  RECT shown = frameRect();
  IntersectRect(&shown, &shown, &view);
  const double middleX = ((shown.left + shown.right) / 2.0 - view.left) / 2;
  const double middleY = ((shown.top + shown.bottom) / 2.0 - view.top) / 2;
  driver::Shot::OfScreen().Save("rtx-parts-zoomed-scrolled");

  driver::ChooseMenu(frame, "EB");
  HWND call = rtx.WaitForWindow("#32770", "部品呼出");
  ASSERT_NE(nullptr, call) << driver::DescribeWindows(frame);
  HWND list = GetDlgItem(call, kPartsList);
  ASSERT_NE(nullptr, list) << driver::DescribeWindows(call);
  EXPECT_EQ(1, (int)SendMessageA(list, LB_GETCOUNT, 0, 0));
  driver::Click(list, POINT{20, 6});
  rtx.WaitIdle();
  driver::Shot::OfWindow(call).Save("rtx-parts-call");
  ASSERT_TRUE(Dismiss(rtx, call, IDOK)) << driver::DescribeWindows(call);
  driver::Shot::OfScreen().Save("rtx-parts-called");
  // The part called back keeps its name: registering it again offers that name.
  driver::ChooseMenu(frame, "EG");
  HWND reg = rtx.WaitForWindow("#32770", "部品登録");
  ASSERT_NE(nullptr, reg) << driver::DescribeWindows(frame);
  char offered[64] = {};
  // The field lives in the program's process: its text is asked by message.
  SendMessageA(GetDlgItem(reg, kPartsNameEdit), WM_GETTEXT, sizeof offered, (LPARAM)offered);
  EXPECT_STREQ("赤い角", offered);
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(reg, IDOK)));
  ASSERT_TRUE(Dismiss(rtx, reg, IDCANCEL)) << driver::DescribeWindows(reg);
  driver::Key(open.view, VK_RETURN);
  rtx.WaitIdle();
  // Another program's DIB through Edit › 貼り付け, put down in the middle too.
  ASSERT_TRUE(rtxjourney::PutDibOnClipboard(8, 6, 0xFF00FF));
  driver::ChooseMenu(frame, "EP");
  rtx.WaitIdle();
  driver::Key(open.view, VK_RETURN);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-parts-pasted-zoomed");
  ASSERT_TRUE(zoom("VA", 160)) << driver::DescribeWindows(frame);  // the actual size for the blocks below

  // Shift on OK lays the library's parts out from the picture's top-left corner, each with
  // a red dot at its four corners.
  driver::ChooseMenu(frame, "EB");
  call = rtx.WaitForWindow("#32770", "部品呼出");
  ASSERT_NE(nullptr, call) << driver::DescribeWindows(frame);
  driver::Click(GetDlgItem(call, kPartsList), POINT{20, 6});
  rtx.WaitIdle();
  driver::Key(GetDlgItem(call, kPartsList), VK_RETURN, MOD_SHIFT);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(call); })) << driver::DescribeWindows(call);
  rtx.WaitIdle();
  driver::Key(open.view, VK_ESCAPE);
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-parts-laid-out");
  const std::string saved = folder.File("laid.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(160u * 100u, after.size());
  std::vector<int> dots;
  for (int x = 0; x < w; ++x)
    if (after[x] == 0xFF0000u) dots.push_back(x);
  ASSERT_EQ(2u, dots.size()) << "the top corners of the one part";
  EXPECT_EQ(0, dots[0]);
  const int partWidth = dots[1] - 3;
  EXPECT_GT(partWidth, 30);
  int bottom = -1;
  for (int y = 1; y < h && bottom < 0; ++y)
    if (after[(size_t)y * w] == 0xFF0000u) bottom = y;
  ASSERT_GT(bottom, 20) << "the bottom-left dot";
  EXPECT_EQ(0xFF0000u, after[(size_t)bottom * w + dots[1]]) << "the bottom-right dot";
  // Between the dots lies the part, moved from (10, 10) to (2, 2): its blue is its old column.
  EXPECT_NEAR(15, (int)(after[(size_t)7 * w + 7] & 0xFF), 1);
  // The part called in the zoomed view (its red and green, its blue not its column's) and
  // the pasted DIB lie with their middles in the middle of what the view showed.
  RECT part{w, h, -1, -1}, dib{w, h, -1, -1};
  auto take = [](RECT& r, int x, int y) {
    r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
    r.right = std::max<LONG>(r.right, x), r.bottom = std::max<LONG>(r.bottom, y);
  };
  for (int y = 0; y < h; ++y)
    for (int x = 50; x < w; ++x) {
      const uint32_t c = after[(size_t)y * w + x];
      if (c == 0xFF00FFu) take(dib, x, y);
      else if ((c & 0xFFFF00u) == 0xDC5A00u && (int)(c & 0xFF) != x) take(part, x, y);
    }
  EXPECT_EQ(39, part.right - part.left);
  EXPECT_EQ(29, part.bottom - part.top);
  EXPECT_EQ(7, dib.right - dib.left);
  EXPECT_EQ(5, dib.bottom - dib.top);
  EXPECT_NEAR(middleX, (part.left + part.right + 1) / 2.0, 1.0);
  EXPECT_NEAR(middleY, (part.top + part.bottom + 1) / 2.0, 1.0);
  EXPECT_NEAR(middleX, (dib.left + dib.right + 1) / 2.0, 1.0);
  EXPECT_NEAR(middleY, (dib.top + dib.bottom + 1) / 2.0, 1.0);

  // Two more parts go into "飾り"; File › 部品ファイル作成 makes "スタンプローラー", the stamp
  // roller's library, and File › 部品間コピー copies the three parts into it (its 参照 opens
  // the parts-file chooser, whose folder page lists it first); the first of the copies is
  // deleted there again.
  RegisterBlock(rtx, open, POINT{60, 50}, POINT{79, 69}, "青");
  RegisterBlock(rtx, open, POINT{100, 50}, POINT{119, 69}, "緑");
  ASSERT_TRUE(CreateLibraryFromTheMenu(rtx, frame, "スタンプローラー", nullptr));
  driver::ChooseMenu(frame, "FY");
  HWND copy = rtx.WaitForWindow("#32770", "部品間ｺﾋﾟｰ");
  ASSERT_NE(nullptr, copy) << driver::DescribeWindows(frame);
  EXPECT_EQ((std::vector<std::string>{"赤い角", "青", "緑"}), ListTexts(GetDlgItem(copy, kCopyList1)));
  driver::ClickButton(copy, kCopyBrowse2);
  ChooseLibraryRow(rtx, 0);
  HWND copies = GetDlgItem(copy, kCopyList2);
  EXPECT_EQ(0, (int)SendMessageA(copies, LB_GETCOUNT, 0, 0));
  driver::ClickButton(copy, kCopyAll);
  rtx.WaitIdle();
  driver::ClickButton(copy, kCopyCopy);
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(copies, LB_GETCOUNT, 0, 0) == 3; }))
      << driver::DescribeWindows(copy);
  EXPECT_EQ((std::vector<std::string>{"赤い角", "青", "緑"}), ListTexts(copies));
  ClickRow(copies, 0);
  rtx.WaitIdle();
  driver::ClickButton(copy, kCopyDelete);
  ASSERT_TRUE(AnswerQuestion(rtx, IDYES));
  rtx.WaitIdle();
  EXPECT_EQ((std::vector<std::string>{"青", "緑"}), ListTexts(copies));
  driver::Shot::OfWindow(copy).Save("rtx-parts-copy");
  ASSERT_TRUE(Dismiss(rtx, copy, IDOK)) << driver::DescribeWindows(copy);

  // File › 部品ファイル管理 renames "緑" of "スタンプローラー" (chosen with ﾌｧｲﾙ(&F)...), the
  // second part listed, the third record; the sets below show the name on that record.
  driver::ChooseMenu(frame, "FM");
  HWND manage = rtx.WaitForWindow("#32770", "部品名変更");
  ASSERT_NE(nullptr, manage) << driver::DescribeWindows(frame);
  driver::ClickButton(manage, kPartsFile);
  ChooseLibraryRow(rtx, 0);
  HWND names = GetDlgItem(manage, kPartsList);
  ASSERT_EQ((std::vector<std::string>{"青", "緑"}), ListTexts(names));
  ClickRow(names, 1);
  rtx.WaitIdle();
  TypeName(rtx, GetDlgItem(manage, kPartsNameEdit), "草");
  ClickRow(names, 0);  // the typed name is kept as the next part is chosen, and OK comes on
  rtx.WaitIdle();
  EXPECT_EQ((std::vector<std::string>{"青", "草"}), ListTexts(names));
  ASSERT_TRUE(Dismiss(rtx, manage, IDOK)) << driver::DescribeWindows(manage);

  // File › スタンプローラー設定 on its library: "花" of both parts in grid order is registered,
  // then again in the other order, which replaces it after the question; "空" is registered
  // and deleted; 終了 writes the set left to RTX.INI with the parts' records and names.
  driver::ChooseMenu(frame, "FB");
  HWND roller = rtx.WaitForWindow("#32770", "ｽﾀﾝﾌﾟﾛｰﾗｰ設定");
  ASSERT_NE(nullptr, roller) << driver::DescribeWindows(frame);
  HWND grid = GetDlgItem(roller, kRollerGrid), sets = GetDlgItem(roller, kRollerSets);
  // A click in cell n (42-dot cells), at its middle or, that two clicks make no double
  // click, nearer its corner.
  auto cell = [&](int n, int at = 21) {
    driver::Click(grid, POINT{42 * n + at, at});
    rtx.WaitIdle();
  };
  TypeName(rtx, GetDlgItem(roller, kRollerName), "花");
  cell(0);
  cell(1);
  driver::ClickButton(roller, kRollerRegister);
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(sets, LB_GETCOUNT, 0, 0) == 1; })) << driver::DescribeWindows(roller);
  cell(0);  // off and on again: the second part now comes first
  cell(0, 8);
  driver::ClickButton(roller, kRollerRegister);
  ASSERT_TRUE(AnswerQuestion(rtx, IDYES)) << driver::Shot::OfScreen().Save("rtx-stamp-roller-replace");
  rtx.WaitIdle();
  EXPECT_EQ((std::vector<std::string>{"花"}), ListTexts(sets));
  driver::ClickButton(roller, kRollerClear);
  TypeName(rtx, GetDlgItem(roller, kRollerName), "空");
  cell(0);
  cell(1);
  driver::ClickButton(roller, kRollerRegister);
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(sets, LB_GETCOUNT, 0, 0) == 2; })) << driver::DescribeWindows(roller);
  driver::Shot::OfWindow(roller).Save("rtx-stamp-roller-sets");
  ClickRow(sets, 1);
  rtx.WaitIdle();
  driver::ClickButton(roller, kPartsDelete);
  ASSERT_TRUE(AnswerQuestion(rtx, IDYES));
  rtx.WaitIdle();
  EXPECT_EQ((std::vector<std::string>{"花"}), ListTexts(sets));
  ASSERT_TRUE(Dismiss(rtx, roller, IDOK)) << driver::DescribeWindows(roller);
  const std::string ini = folder.File("DOC\\RTX.INI");
  EXPECT_EQ("2,花", IniText(ini, "StampRoller", "Set000"));
  EXPECT_EQ("2,草,1,青,", IniText(ini, "StampRoller", "Parts000"));
  EXPECT_EQ("", IniText(ini, "StampRoller", "Set001"));

  // Edit › 部品呼出 on "飾り"; its ﾌｧｲﾙ(&F)... opens the parts-file chooser, whose folder page
  // tells the parts of the library clicked; OK there lists that library's parts instead.
  driver::ChooseMenu(frame, "EB");
  call = rtx.WaitForWindow("#32770", "部品呼出");
  ASSERT_NE(nullptr, call) << driver::DescribeWindows(frame);
  HWND callList = GetDlgItem(call, kPartsList);
  EXPECT_EQ((std::vector<std::string>{"赤い角", "青", "緑"}), ListTexts(callList));
  driver::ClickButton(call, kPartsFile);
  {
    HWND files = rtx.WaitForWindow("#32770", "部品ﾌｧｲﾙ選択");
    ASSERT_NE(nullptr, files) << driver::DescribeWindows(call);
    HWND list = driver::FindChild(files, "ListBox", kFolderList);
    ASSERT_NE(nullptr, list) << driver::DescribeWindows(files);
    ClickRow(list, 0);
    ASSERT_TRUE(driver::WaitUntil([&] { return driver::Text(driver::FindChild(files, "Static", kLibraryInfo)) == "2 "; }))
        << driver::DescribeWindows(files);
    driver::Shot::OfWindow(files).Save("rtx-parts-call-chooser");
    driver::ClickButton(files, IDOK);
    ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(files); })) << driver::DescribeWindows(files);
  }
  ASSERT_TRUE(driver::WaitUntil([&] { return ListTexts(callList) == std::vector<std::string>{"青", "草"}; }))
      << driver::DescribeWindows(call);
  ASSERT_TRUE(Dismiss(rtx, call, IDCANCEL)) << driver::DescribeWindows(call);

  // Edit › タイルに登録 keeps a block as a tile; the brush's colour palette then opens
  // "ﾀｲﾙの選択" from its tile box: the built-in patterns of the program folder, and on the
  // second tab the registered tile, whose click makes it the line tile.
  SelectBlock(rtx, open.box, open.view, POINT{60, 10}, POINT{91, 41});
  driver::ChooseMenu(frame, "EI");
  HWND tileRecord = rtx.WaitForWindow("#32770", "ﾀｲﾙ登録");
  ASSERT_NE(nullptr, tileRecord) << driver::DescribeWindows(frame);
  driver::Click(GetDlgItem(tileRecord, kTileNameEdit), POINT{10, 6});
  driver::Type(GetDlgItem(tileRecord, kTileNameEdit), "縞");
  rtx.WaitIdle();
  driver::ClickButton(tileRecord, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(tileRecord); })) << driver::DescribeWindows(tileRecord);
  EXPECT_TRUE(Exists(folder.File("DOC\\RTXTEXTR.DLB")));
  driver::Key(open.view, VK_ESCAPE);
  rtx.WaitIdle();
  RECT b{};
  GetClientRect(open.box, &b);
  driver::ClickInPlace(open.box, POINT{b.right * 3 / 4, b.bottom * 7 / 26});  // the brush
  rtx.WaitIdle();
  HWND palette = rtx.WaitForWindow("RtxColourPalette");
  ASSERT_NE(nullptr, palette) << driver::DescribeWindows(frame);
  const RECT inside = driver::RectInShot(palette, palette);
  const RECT tileBox{inside.left + 3, inside.top + 127, inside.left + 42, inside.top + 168};
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(palette).CountColours(inside) > 3; }));
  const driver::Shot before = driver::Shot::OfWindow(palette);
  driver::ClickInPlace(palette, POINT{15, 145});
  HWND sheet = rtx.WaitForWindow("#32770", "ﾀｲﾙの選択");
  ASSERT_NE(nullptr, sheet) << driver::DescribeWindows(frame);
  HWND patterns = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    patterns = driver::FindChild(sheet, "LatticeList", kPatternList);
    return patterns && IsWindowVisible(patterns);
  })) << driver::DescribeWindows(sheet);
  rtx.WaitIdle();
  EXPECT_GT(driver::Shot::OfWindow(patterns).CountColours(), 1u) << "the built-in patterns show";
  driver::Shot::OfWindow(sheet).Save("rtx-tile-sheet-fixed");
  HWND tabs = driver::FindChild(sheet, "SysTabControl32", 6041);
  RECT tabRect{};
  GetClientRect(tabs, &tabRect);
  driver::Click(tabs, POINT{tabRect.right * 3 / 4, 10});
  HWND tiles = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] {
    tiles = driver::FindChild(sheet, "LatticeList", kTextureGrid);
    return tiles && IsWindowVisible(tiles);
  })) << driver::DescribeWindows(sheet);
  rtx.WaitIdle();
  driver::Shot::OfWindow(sheet).Save("rtx-tile-sheet-registered");
  driver::Click(tiles, POINT{21, 21});
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(sheet); })) << driver::DescribeWindows(sheet);
  rtx.WaitIdle();
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(palette).CountColours(inside) > 3; }));
  const driver::Shot chosen = driver::Shot::OfWindow(palette);
  chosen.Save("rtx-tile-chosen-palette");
  bool changed = false;
  for (int y = tileBox.top + 2; y < tileBox.bottom - 2 && !changed; ++y)
    for (int x = tileBox.left + 2; x < tileBox.right - 2 && !changed; ++x)
      changed = before.Pixel(x, y) != chosen.Pixel(x, y);
  EXPECT_TRUE(changed) << "the tile box shows the registered tile";
  EXPECT_EQ(0u, rtx.Close(frame)) << driver::DescribeWindows(frame);
}

// The gradation file of the document folder with one gradation, "青白": blue at 0 %, white
// at 100 %. A 128-byte head (the program reads its entries from behind it), then the entry:
// its length, its name, the stop word with bit 31 (a gradation), ten colours, ten places.
void WriteGradationFile(const std::string& path) {
  std::vector<unsigned char> file(128 + 80, 0);
  std::memcpy(file.data(), "GRAD    ", 8);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
  file[128] = 80;
  std::memcpy(&file[130], "青白", std::strlen("青白"));
  put32(154, 0x80000002u);
  put32(158, 0x0000FFu);
  put32(162, 0xFFFFFFu);
  file[198 + 1] = 100;
  ASSERT_TRUE(suitetest::WriteAll(path, file.data(), file.size()));
}

// The fill tool's colour palette: "部品..." opens the chooser on the pattern library
// ("パターン" in the parts folder), the sample shows the part chosen there, and a click of
// the fill tool covers the white area with the part repeated, up to a wall whose gap of
// one dot "すき間ﾁｪｯｸ" closes. The palette's gradation page then makes the fill follow a
// ramp, and the fill's right button opens its menu.
// A full-colour block of 201 x 201 dots, larger than a part's store keeps whole (it goes in
// beside a small picture of its own), and one of 30 x 20 registered into a new library;
// File › スタンプローラー設定 shows each part's own size as it is clicked.
TEST(RtxPartsJourney, TheStampRollerManagerShowsEachPartsOwnSize) {
  driver::ProgramFolder folder("rtxrollersize");
  const std::string photo = folder.File("sizes.bmp");
  rtxjourney::WritePhoto(photo, 220, 215, [](int x, int y, unsigned char* p) {
    p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = (unsigned char)(x ^ y);
  });
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame;
  RECT v{};
  GetClientRect(open.view, &v);
  ASSERT_GE(v.right, 210) << "the picture shows whole";
  ASSERT_GE(v.bottom, 210) << "the picture shows whole";
  ASSERT_TRUE(CreateLibraryFromTheMenu(rtx, frame, "寸法", nullptr));
  // The first registration asks for the library (部品ﾌｧｲﾙ選択): the one just made.
  rtxjourney::SelectBlock(rtx, open.box, open.view, POINT{5, 5}, POINT{205, 205});
  driver::ChooseMenu(open.frame, "EG");
  if (rtx.WaitForWindow("#32770", "部品ﾌｧｲﾙ選択", 5000)) ChooseLibraryRow(rtx, 0);
  HWND reg = rtx.WaitForWindow("#32770", "部品登録");
  ASSERT_NE(nullptr, reg) << driver::Shot::OfScreen().Save("rtx-roller-size-no-register");
  TypeName(rtx, GetDlgItem(reg, kPartsNameEdit), "大");
  driver::ClickButton(reg, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(reg); })) << driver::DescribeWindows(reg);
  driver::Key(open.view, VK_ESCAPE);
  rtx.WaitIdle();
  RegisterBlock(rtx, open, POINT{10, 10}, POINT{39, 29}, "小");
  // The roller's own library is asked for too: the same one.
  driver::ChooseMenu(frame, "FB");
  if (rtx.WaitForWindow("#32770", "部品ﾌｧｲﾙ選択", 5000)) ChooseLibraryRow(rtx, 0);
  HWND roller = rtx.WaitForWindow("#32770", "ｽﾀﾝﾌﾟﾛｰﾗｰ設定");
  ASSERT_NE(nullptr, roller) << driver::Shot::OfScreen().Save("rtx-roller-size-no-manager");
  HWND grid = GetDlgItem(roller, kRollerGrid), size = GetDlgItem(roller, kPartsSize);
  for (const auto& part : {std::make_pair(0, "ｻｲｽﾞ：201x201"), std::make_pair(1, "ｻｲｽﾞ：30x20")}) {
    driver::Click(grid, POINT{42 * part.first + 21, 21});
    rtx.WaitIdle();
    EXPECT_TRUE(driver::WaitUntil([&] { return driver::Text(size) == part.second; }))
        << driver::Text(size) << " " << driver::Shot::OfWindow(roller).Save("rtx-stamp-roller-size");
  }
  driver::ClickButton(roller, kRollerClear);
  rtx.WaitIdle();
  ASSERT_TRUE(Dismiss(rtx, roller, IDOK)) << driver::DescribeWindows(roller);
  rtxjourney::CloseWithoutSaving(rtx, frame);
}

TEST(RtxPartsJourney, TheFillPalettesPartsButtonFillsWithAPart) {
  driver::ProgramFolder folder("rtxfillpart");
  const std::string photo = folder.File("fill.bmp");
  // Red and green stripes, 10 columns each, on the left; white on the right, parted by a
  // black wall down column 110 with a gap of one dot at row 80 (stored bottom up: 19).
  rtxjourney::WritePhoto(photo, 160, 100, [](int x, int y, unsigned char* p) {
    const bool white = x >= 60, red = (x / 10) % 2 == 0;
    p[0] = white ? 255 : 0, p[1] = white || !red ? 255 : 0, p[2] = white || red ? 255 : 0;
    if (x == 110 && y != 19) p[0] = p[1] = p[2] = 0;
  });
  WriteGradationFile(folder.File("DOC\\RTX_GRAD.PTN"));
  driver::Program rtx(folder, "RTX.EXE", "\"" + photo + "\"");
  const rtxjourney::OpenPhoto open = rtxjourney::OpenWithFullMenu(rtx);
  ASSERT_NE(nullptr, open.view) << driver::DescribeWindows(open.frame);
  HWND frame = open.frame;

  // The library made from the File menu, the part registered from the Edit menu.
  ASSERT_TRUE(CreateLibraryFromTheMenu(rtx, frame, "パターン", nullptr));
  ASSERT_TRUE(Exists(folder.File("BUHIN\\パターン.DLB")));
  SelectBlock(rtx, open.box, open.view, POINT{10, 10}, POINT{49, 39});
  driver::ChooseMenu(frame, "EG");
  // Registering goes to "飾り", which is not there: the library is chosen from the folder.
  HWND files = rtx.WaitForWindow("#32770", "部品ﾌｧｲﾙ選択");
  ASSERT_NE(nullptr, files) << driver::DescribeWindows(frame);
  // The list of the page shown (the hidden history page has a list of the same id).
  HWND fileList = driver::FindChild(files, "ListBox", kFolderList);
  ASSERT_NE(nullptr, fileList) << driver::DescribeWindows(files);
  ASSERT_EQ(1, (int)SendMessageA(fileList, LB_GETCOUNT, 0, 0));
  driver::Click(fileList, POINT{40, 6});
  rtx.WaitIdle();
  driver::Shot::OfWindow(files).Save("rtx-parts-file-chooser");
  driver::ClickButton(files, IDOK);
  HWND reg = rtx.WaitForWindow("#32770", "部品登録");
  ASSERT_NE(nullptr, reg) << driver::DescribeWindows(frame);
  TypeName(rtx, GetDlgItem(reg, kPartsNameEdit), "赤緑");
  driver::ClickButton(reg, IDOK);
  ASSERT_TRUE(driver::WaitUntil([&] { return !IsWindow(reg); })) << driver::DescribeWindows(reg);
  driver::Key(open.view, VK_ESCAPE);
  rtx.WaitIdle();

  // The fill tool (the tool box's seventh row, left) brings its colour palette.
  RECT b{};
  GetClientRect(open.box, &b);
  driver::ClickInPlace(open.box, POINT{b.right / 4, b.bottom * 13 / 26});
  rtx.WaitIdle();
  HWND palette = rtx.WaitForWindow("RtxColourPalette");
  ASSERT_NE(nullptr, palette) << driver::DescribeWindows(frame);
  HWND parts = driver::FindChild(palette, "Button", 5403);
  ASSERT_NE(nullptr, parts) << driver::DescribeWindows(palette);
  const RECT inside = driver::RectInShot(palette, palette);
  // The sample, in either mode of the palette (the area above and below it stays as it is).
  const RECT sample{inside.left + 6, inside.top + 10, inside.left + 54, inside.top + 74};
  ASSERT_TRUE(driver::WaitUntil([&] { return driver::Shot::OfWindow(palette).CountColours(inside) > 3; }));
  const size_t plain = driver::Shot::OfWindow(palette).CountColours(sample);
  driver::ClickButton(palette, 5403);
  HWND call = rtx.WaitForWindow("#32770", "部品呼出");
  ASSERT_NE(nullptr, call) << driver::DescribeWindows(frame);
  EXPECT_EQ(1, (int)SendMessageA(GetDlgItem(call, kPartsList), LB_GETCOUNT, 0, 0));
  ASSERT_TRUE(Dismiss(rtx, call, IDOK)) << driver::DescribeWindows(call);
  const bool shown = driver::WaitUntil([&] { return driver::Shot::OfWindow(palette).CountColours(sample) > plain; });
  driver::Shot::OfWindow(palette).Save("rtx-fill-part-palette");
  ASSERT_TRUE(shown) << "the sample shows the part";

  // The fill's panel "設定": "すき間ﾁｪｯｸ" set to "3" closes the wall's gap of one dot
  // first, so that a click in the white area right of the wall fills that part alone with
  // the part.
  HWND settings = rtx.WaitForWindow("RtxToolWin", "設定");
  ASSERT_NE(nullptr, settings) << driver::DescribeWindows(frame);
  HWND gap = nullptr;
  ASSERT_TRUE(driver::WaitUntil([&] { return (gap = driver::FindChild(settings, "ComboBox", 5402)) != nullptr; }))
      << driver::DescribeWindows(settings);
  EXPECT_EQ(0, (int)SendMessageA(gap, CB_GETCURSEL, 0, 0)) << "\"しない\" at first";
  driver::Click(gap, POINT{10, 8});
  rtx.WaitIdle();
  driver::Key(gap, VK_DOWN);
  driver::Key(gap, VK_RETURN);
  ASSERT_TRUE(driver::WaitUntil([&] { return SendMessageA(gap, CB_GETCURSEL, 0, 0) == 1; })) << "\"3\" chosen";
  rtx.WaitIdle();
  driver::Click(open.view, POINT{130, 50});
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-fill-part-filled");
  const std::string saved = folder.File("filled.bmp");
  rtxjourney::SaveAs(rtx, frame, saved);
  int w = 0, h = 0;
  const std::vector<uint32_t> after = rtxjourney::ReadPhoto(saved, &w, &h);
  ASSERT_EQ(160u * 100u, after.size());
  int red = 0, green = 0, white = 0, left = 0;
  for (int x = 111; x < w; ++x) {
    const uint32_t c = after[(size_t)50 * w + x];
    red += c == 0xFF0000u, green += c == 0x00FF00u, white += c == 0xFFFFFFu;
  }
  for (int y = 0; y < h; ++y)
    for (int x = 60; x < 110; ++x) left += after[(size_t)y * w + x] == 0xFFFFFFu;
  EXPECT_GT(red, 10);
  EXPECT_GT(green, 10);
  EXPECT_EQ(0, white) << "the white area right of the wall is covered";
  EXPECT_EQ(50 * 100, left) << "the closed gap held the fill: left of the wall stays white";
  EXPECT_EQ(0xFF0000u, after[5]) << "the stripes keep their colours";

  // The bucket's right button opens its menu, whose "部品呼出(&C)..." opens the chooser;
  // given up there, it leaves the bucket in force, which fills next.
  driver::Click(open.view, POINT{80, 30}, true);
  ASSERT_TRUE(driver::WaitUntil([&] { return rtx.FindWindow("#32768") != nullptr; }, 5000)) << "the bucket's menu";
  driver::Shot::OfScreen().Save("rtx-fill-menu");
  driver::MenuKey(frame, 'C');
  call = rtx.WaitForWindow("#32770", "部品呼出");
  ASSERT_NE(nullptr, call) << driver::DescribeWindows(frame);
  ASSERT_TRUE(Dismiss(rtx, call, IDCANCEL)) << driver::DescribeWindows(call);

  // The palette's details (a click on its basic box) and their gradation page make the
  // fill a gradation: a click left of the wall fills that part along the ramp.
  ASSERT_TRUE(driver::WaitUntil([&] {
    palette = rtx.FindWindow("RtxColourPalette");
    return palette && GetDlgItem(palette, 5540) != nullptr;
  })) << driver::DescribeWindows(palette);
  driver::ClickInPlace(palette, POINT{15, 92});
  ASSERT_TRUE(driver::WaitUntil([&] {
    RECT r{};
    GetWindowRect(palette, &r);
    HWND page = GetDlgItem(palette, 5716);
    return r.right - r.left == 226 && page && IsWindowEnabled(page);
  })) << driver::DescribeWindows(palette);
  rtx.WaitIdle();
  driver::ClickButton(palette, 5716);
  ASSERT_TRUE(driver::WaitUntil([&] { return GetDlgItem(palette, 5773) != nullptr; })) << driver::DescribeWindows(palette);
  rtx.WaitIdle();
  driver::Click(open.view, POINT{80, 30});
  rtx.WaitIdle();
  driver::Shot::OfScreen().Save("rtx-fill-gradation");
  const std::string ramp = folder.File("gradation.bmp");
  rtxjourney::SaveAs(rtx, frame, ramp);
  const std::vector<uint32_t> graded = rtxjourney::ReadPhoto(ramp, &w, &h);
  ASSERT_EQ(160u * 100u, graded.size());
  auto at = [&](int x, int y) { return graded[(size_t)y * w + x]; };
  // "青白" runs from blue at the area's left edge to white at its right, alike on every row
  // (the closed gap leaves the area's corner dots out).
  for (int y = 2; y < 98; y += 19) {
    SCOPED_TRACE(y);
    int red = 0;
    for (int x = 60; x < 110; ++x) {
      const uint32_t c = at(x, y);
      ASSERT_EQ(0xFFu, c & 0xFF) << x << ": blue throughout";
      ASSERT_EQ(c >> 16, c >> 8 & 0xFF) << x << ": red and green together";
      ASSERT_LE(red, (int)(c >> 16)) << x << ": lighter to the right";
      red = (int)(c >> 16);
      EXPECT_EQ(at(x, 50), c) << x;
    }
    EXPECT_GE(8u, at(60, y) >> 16) << "blue at the left";
    EXPECT_LE(240u, at(109, y) >> 16) << "white at the right";
    EXPECT_NEAR(128, (int)(at(85, y) >> 16), 12) << "half way in the middle";
  }
  for (int x = 111; x < w; ++x) EXPECT_EQ(after[(size_t)50 * w + x], at(x, 50)) << "the part stays: " << x;

  EXPECT_EQ(0u, rtx.Close(frame)) << driver::DescribeWindows(frame);
}
