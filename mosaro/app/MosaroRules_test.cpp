#include "mosaro/app/MosaroRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "mosaro/app/CMosaroDoc.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroProfile.h"
#include "mosaro/app/OutputImageToFile.h"
#include "platform/testing/SuiteTest.h"

namespace mosaro {

// (CMosaroDoc_test.cpp)
CKpic* FixOneBluePhoto(CMosaroDoc& doc, const suitetest::TempFolder& folder);

namespace {

TEST(MosaroRules, RotationSuffixSplitsPathAndCode) {
  struct Case {
    const char* parameter;
    const char* path;
    int code;
  } cases[] = {
      {"D:\\a\\b.jpg/90", "D:\\a\\b.jpg", 3},
      {"D:\\a\\b.jpg/180", "D:\\a\\b.jpg", 2},
      {"D:\\a\\b.jpg/270", "D:\\a\\b.jpg", 1},
      {"D:\\a\\b.jpg/45", "D:\\a\\b.jpg", 0},
      {"D:\\a\\b.jpg/900", "D:\\a\\b.jpg", 3},
      {"D:\\a\\b.jpg", "D:\\a\\b.jpg", 0},
      // A path written with "/" keeps its folders and its name: only the last "/" may start
      // a suffix, and a name with a dot is the photo's own.
      {"C:/photos/a.jpg", "C:/photos/a.jpg", 0},
      {"C:/photos/2019.jpg", "C:/photos/2019.jpg", 0},
      {"C:/photos/a.jpg/90", "C:/photos/a.jpg", 3},
      // A trail byte equal to "\" belongs to its double-byte character.
      {"D:\\\x95\x5c\\c.jpg/180", "D:\\\x95\x5c\\c.jpg", 2},
  };
  for (const Case& c : cases) {
    std::string path;
    EXPECT_EQ(ParseRotationSuffix(c.parameter, path), c.code) << c.parameter;
    EXPECT_EQ(path, c.path) << c.parameter;
  }
}

// A photo's failure message ends before a double-byte character that would cross the
// 515-byte limit; one that ends at the limit stays whole.
TEST(MosaroRules, APhotosFailureMessageIsCutBetweenCharacters) {
  const std::string path = "C:\\" + std::string(250, 'p');  // 253 bytes, and the line break
  struct Case {
    size_t letters;  // single-byte letters before the double-byte character
    size_t length;   // bytes of the message
  } cases[] = {
      {260, 514},  // the character would take bytes 514 and 515: it goes
      {259, 515},  // the character takes the last two bytes, 513 and 514
      {258, 515},  // the character and one letter after it
  };
  for (const Case& c : cases) {
    const std::string failure = std::string(c.letters, 'x') + "\x95\x5c" + "yyyy";
    const std::string message = PhotoFailureMessage(path, failure);
    EXPECT_EQ(message.size(), c.length) << c.letters;
    EXPECT_EQ(message.compare(0, path.size() + 1, path + "\n"), 0);
    const size_t lead = message.find('\x95');
    if (lead != std::string::npos) {
      EXPECT_LT(lead + 1, message.size()) << c.letters << ": a lead byte without its trail byte";
    }
  }
  EXPECT_EQ(PhotoFailureMessage("a.jpg", "bad"), "a.jpg\nbad");
}

TEST(MosaroRules, TheFirstFilterEntryHoldingTheExtensionIsPreselected) {
  const std::string filter = "Corvinaﾌｫﾄﾚﾀｯﾁ標準ﾌｧｲﾙ (*.QRP)|*.QRP|BMPﾌｧｲﾙ (*.BMP)|*.bmp|JPEG (*.JPG)|*.JPG|";
  struct Case {
    const char* extension;
    int index;
  } cases[] = {{"BMP", 2}, {"bmp", 2}, {"jpg", 3}, {"qrp", 1}, {"png", 1}, {"", 1}};
  for (const Case& c : cases) EXPECT_EQ(SaveFilterIndexOf(filter, c.extension), c.index) << c.extension;
}

TEST(MosaroRules, AHelpBoxWithoutAnIconGetsTheExclamation) {
  const struct {
    UINT type, shown;
  } cases[] = {
      {MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
      {MB_OK, MB_OK | MB_ICONEXCLAMATION},
      {MB_OKCANCEL | MB_DEFBUTTON2, MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONEXCLAMATION},
      {MB_YESNOCANCEL, MB_YESNOCANCEL | MB_ICONEXCLAMATION},
      {MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},  // an icon of its own stays
      {MB_RETRYCANCEL, MB_RETRYCANCEL},                           // other buttons get none
  };
  for (const auto& c : cases) EXPECT_EQ(HelpBoxType(c.type), c.shown) << std::hex << c.type;
}

// A step breaks off for the left button, Esc or Enter held down now; a press let go
// before (the low bit alone) and other keys do not count.
TEST(MosaroRules, TheBreakKeysAreTheLeftButtonEscAndEnterHeld) {
  static int down;
  static SHORT state;
  const struct {
    int key;
    SHORT state;
    int breaks;
  } rows[] = {{VK_LBUTTON, SHORT(0x8000), 1}, {VK_ESCAPE, SHORT(0x8001), 1}, {VK_RETURN, SHORT(0x8000), 1},
              {VK_ESCAPE, 0x0001, 0},         {VK_SPACE, SHORT(0x8000), 0},  {0, 0, 0}};
  for (const auto& row : rows) {
    down = row.key;
    state = row.state;
    EXPECT_EQ(IsBreakKeyDown([](int key) { return key == down ? state : SHORT(0); }), row.breaks) << row.key;
  }
}

TEST(MosaroRules, AspectAndRegisteredSize) {
  EXPECT_TRUE(SameAspect(4, 3, 300, 400));
  EXPECT_FALSE(SameAspect(4, 3, 400, 301));
  SIZE s = RegisteredPhotoSize(SIZE{3000, 2000}, SIZE{1000, 1500});
  EXPECT_EQ(s.cx, 2000);
  EXPECT_EQ(s.cy, 3000);
  s = RegisteredPhotoSize(SIZE{3000, 2000}, SIZE{1000, 1000});
  EXPECT_EQ(s.cx, 1000);
  EXPECT_EQ(s.cy, 1000);
  s = RegisteredPhotoSize(SIZE{2048, 1536}, SIZE{1536, 2048});
  EXPECT_EQ(s.cx, 1536);
  EXPECT_EQ(s.cy, 2048);
}

TEST(MosaroRules, ProfileBesideTheProgram) {
  EXPECT_EQ(ProfilePathFor("D:\\Tools\\Comp\\Mosaro.exe"), "D:\\Tools\\Comp\\DOC\\Mosaro.ini");
  EXPECT_EQ(ProfilePathFor("/opt/comp/Mosaro.EXE"), "/opt/comp/DOC/Mosaro.ini");
  EXPECT_EQ(ProfilePathFor("Mosaro.exe"), "");
  // A profile as stored: the extension read in lower case, "-" an empty history slot.
  suitetest::TempFolder folder("mosaroini");
  MosaroProfile profile(folder.File("Mosaro.EXE"));
  EXPECT_EQ(profile.Path(), folder.File("DOC\\Mosaro.ini"));
  EXPECT_EQ(profile.SaveExt(), "jpg");
  EXPECT_EQ(profile.SavePath(), folder.Path());
  ASSERT_TRUE(profile.WriteString("SaveExt", "JPG"));
  EXPECT_EQ(profile.SaveExt(), "jpg");
  profile.WriteString("PathHistory1", "c:\\a\\");
  profile.WriteString("PathHistory2", "-");
  profile.WriteString("PathHistory3", "C:\\B\\");
  EXPECT_EQ(profile.ReadHistory(), (std::vector<std::string>{"c:\\a\\", "c:\\b\\"}));
  MosaroProfile none("Mosaro.exe");
  EXPECT_EQ(none.SaveExt(), "jpg");
  EXPECT_FALSE(none.WriteInt("SplitterCurW", 3));
}

// The output folder stands for the photos' folder of the run until an output is written;
// only a written output's folder is stored at closing, and the next run starts from it.
TEST(MosaroRules, TheStoredOutputFolderIsTheNextRunsFirst) {
  suitetest::TempFolder folder("mosarosave");
  {
    MosaroProfile profile(folder.File("Mosaro.EXE"));
    profile.RememberLoadFile("C:\\photos\\a.jpg");
    EXPECT_EQ(profile.GetSavePath(), "C:\\photos");
    profile.SavePathSettings();
    EXPECT_EQ(profile.ReadString("SavePath", "(none)"), "(none)");
    EXPECT_EQ(profile.ReadString("LoadPath", "(none)"), "C:\\photos");
  }
  {
    MosaroProfile next(folder.File("Mosaro.EXE"));
    EXPECT_EQ(next.GetSavePath(), folder.Path()) << "not the last run's photos' folder";
    next.RememberSaveFile("C:\\out\\pano.JPG");
    next.SavePathSettings();
    EXPECT_EQ(next.ReadString("SavePath", "(none)"), "(none)") << "chosen, not written";
    next.RememberWrittenOutput("C:\\out\\pano.JPG");
    next.SavePathSettings();
    EXPECT_EQ(next.ReadString("SavePath", "(none)"), "C:\\out");
  }
  MosaroProfile third(folder.File("Mosaro.EXE"));
  third.RememberLoadFile("C:\\photos2\\b.jpg");
  EXPECT_EQ(third.GetSavePath(), "C:\\out");
  third.SavePathSettings();
  EXPECT_EQ(third.ReadString("SavePath", "(none)"), "C:\\out");
}

// The dialogs of an output, answered from a timer of the thread: the file dialog gets the
// name and OK, the overwrite question yes, the BMP plug-in's options dialog its cancel.
struct OutputAnswers {
  std::string name;
  bool named = false;
  int optionsCancelled = 0;
};
OutputAnswers answers;

BOOL CALLBACK AnswerOwnDialog(HWND w, LPARAM) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  char cls[16] = {}, text[128] = {};
  GetClassNameA(w, cls, sizeof cls);
  GetWindowTextA(w, text, sizeof text);
  if (pid != GetCurrentProcessId() || std::strcmp(cls, "#32770") != 0 || !IsWindowVisible(w)) return TRUE;
  auto press = [w](int id) { PostMessageA(w, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(w, id))); };
  if (std::strcmp(text, "ﾌｧｲﾙへ出力") == 0 && !answers.named) {
    HWND field = GetDlgItem(w, 1152) ? GetDlgItem(w, 1152) : GetDlgItem(w, 1148);
    if (HWND edit = field ? FindWindowExA(field, nullptr, "Edit", nullptr) : nullptr) field = edit;
    if (!field) return TRUE;
    SetWindowTextA(field, answers.name.c_str());
    answers.named = true;
    press(IDOK);
  } else if (std::strcmp(text, "BMP保存設定") == 0) {
    ++answers.optionsCancelled;
    press(IDCANCEL);
  } else if (GetDlgItem(w, IDYES) && GetDlgItem(w, IDNO)) {
    press(IDYES);
  }
  return TRUE;
}

// An output through the program's road: the file dialog, the render and the save dialog.
void OutputThroughTheDialogs(CMosaroDoc& doc, const std::string& name) {
  answers = OutputAnswers{name};
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { EnumWindows(AnswerOwnDialog, 0); });
  OutputImageToFile(doc, doc.Engine(), RECT{-15, -10, 15, 10}, 60, 0, SIZE{60, 40});
  KillTimer(nullptr, timer);
  EXPECT_TRUE(answers.named) << name;
}

// The program's output folder is stored at closing only after an output was written
// there: not after a cancelled options dialog nor after a write that failed.
TEST(MosaroRules, TheOutputFolderIsStoredOnlyOnceAnOutputWasWritten) {
  MosaroProfile& profile = MosaroProfile::Program();
  ASSERT_FALSE(profile.Path().empty());
  WritePrivateProfileStringA("Version1.0", "SavePath", nullptr, profile.Path().c_str());
  auto stored = [&] {
    profile.SavePathSettings();
    return profile.ReadString("SavePath", "(none)");
  };
  suitetest::TempFolder folder("mosaroroad");
  CMosaroDoc doc;
  ASSERT_NE(FixOneBluePhoto(doc, folder), nullptr);
  std::vector<std::string> boxes;
  doc.ui.messageBox = [&](const std::string& text, UINT) {
    boxes.push_back(text);
    return IDOK;
  };
  // The options dialog cancelled: nothing written, nothing told.
  CreateDirectoryA(folder.File("cancelled").c_str(), nullptr);
  OutputThroughTheDialogs(doc, folder.File("cancelled\\pano.bmp"));
  EXPECT_EQ(answers.optionsCancelled, 1);
  EXPECT_EQ(GetFileAttributesA(folder.File("cancelled\\pano.bmp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(stored(), "(none)");
  // A file held open by another program cannot be replaced: the user is told, the file
  // stays as it was.
  CreateDirectoryA(folder.File("held").c_str(), nullptr);
  const std::string held = folder.File("held\\pano.qrp");
  std::ofstream(held, std::ios::binary) << "held";
  HANDLE holder = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  OutputThroughTheDialogs(doc, held);
  CloseHandle(holder);
  EXPECT_EQ(boxes.size(), 1u);
  {
    std::ifstream in(held, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "held");
  }
  EXPECT_EQ(stored(), "(none)");
  // Written: its folder is stored, and stays through a later output that is not written.
  CreateDirectoryA(folder.File("written").c_str(), nullptr);
  OutputThroughTheDialogs(doc, folder.File("written\\pano.qrp"));
  EXPECT_NE(GetFileAttributesA(folder.File("written\\pano.qrp").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(stored(), folder.File("written"));
  OutputThroughTheDialogs(doc, folder.File("cancelled\\pano.bmp"));
  EXPECT_EQ(stored(), folder.File("written"));
  EXPECT_EQ(boxes.size(), 1u);
  WritePrivateProfileStringA("Version1.0", "SavePath", nullptr, profile.Path().c_str());
}

TEST(MosaroRules, MessageKindsAndAutomaticAnswers) {
  struct Case {
    const char* text;
    UINT type;
    int kind;
    int answer;  // the answer left in the out-parameter (starts at 1)
  } cases[] = {
      {"合成処理は完了しました。", MB_OK, 1, 1},
      {"@@", MB_YESNO, 1, 1},
      {"@@@ 最初の原画を基準の位置に配置しました。", MB_YESNO, 0, 1},
      {"@@H 合成できていない元写真があります。", MB_OK, 2, 1},
      {"@@Y %s", MB_YESNO, 0, IDYES},
      {"@@Y %s", MB_OKCANCEL, 0, IDOK},
      {"@@Y %s", MB_ABORTRETRYIGNORE, 0, IDABORT},
      {"@@Y %s", MB_RETRYCANCEL, 0, IDRETRY},
      {"@@N %s", MB_YESNOCANCEL, 0, IDNO},
      {"@@N %s", MB_OKCANCEL, 0, IDCANCEL},
      {"@@N %s", MB_ABORTRETRYIGNORE, 0, 0},
      {"@@Q %s", MB_YESNO, 0, IDOK},
  };
  for (const Case& c : cases) {
    int answer = 1;
    EXPECT_EQ(ParseMessagePrefix(c.text, c.type, &answer), c.kind) << c.text;
    EXPECT_EQ(answer, c.answer) << c.text << " " << c.type;
  }
  EXPECT_EQ(FormatMessageText("%s\nという名前のファイルが見つかりません。", "a.jpg", ""),
            "a.jpg\nという名前のファイルが見つかりません。");
}

TEST(MosaroRules, BackupNameNeverEqualsTheTarget) {
  struct Case {
    const char* target;
    const char* backup;
  } cases[] = {
      {"c:\\out\\pano.jpg", "c:\\out\\pano.$pg"},
      {"c:\\out\\pano", "c:\\out\\pano.$"},
      {"c:\\out\\pano.b", "c:\\out\\pano.$"},
      // An extension that starts with "$" would name the target itself.
      {"c:\\out\\pano.$pg", "c:\\out\\pano.$$pg"},
      {"c:\\out\\pano.$", "c:\\out\\pano.$$"},
      // A double-byte first character is replaced whole.
      {"c:\\out\\pano.\x83\x41x", "c:\\out\\pano.$x"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupNameFor(c.target), c.backup) << c.target;
}

TEST(MosaroRules, FolderHistoryMostRecentFirstWithoutDuplicates) {
  std::vector<std::string> h;
  MosaroProfile::AddFolderToHistory(h, "C:\\B\\x.jpg");
  MosaroProfile::AddFolderToHistory(h, "c:\\a\\y.jpg");
  MosaroProfile::AddFolderToHistory(h, "C:\\b\\z.jpg");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0], "c:\\b\\");
  EXPECT_EQ(h[1], "c:\\a\\");
}

// The six zoom steps of the layout grid, reached by stepping in and out from the default,
// with the cell sizes, gaps and the whole grid of each, and the limits at both ends.
TEST(MosaroRules, LayoutZoomStepsAndGeometry) {
  struct Step {
    int zoom, w, h, gx, gy, gridW, gridH;
  };
  const Step steps[] = {{20736, 35, 26, 2, 2, 631, 478},      {31104, 53, 39, 4, 2, 973, 699},
                        {46656, 80, 60, 6, 4, 1468, 1092},    {69984, 120, 90, 8, 6, 2184, 1638},
                        {104976, 180, 135, 10, 8, 3240, 2439}, {157464, 270, 202, 14, 12, 4842, 3650}};
  const SIZE window = {800, 600};
  LayoutView down, up;
  down.Centre(window);
  up.Centre(window);
  while (down.CanZoomOut()) down.ZoomOut(window);
  for (const Step& s : steps) {
    EXPECT_EQ(down.zoom, s.zoom);
    const LayoutGeometry g = LayoutGeometryOf(down.zoom);
    EXPECT_EQ(g.cellW, s.w) << s.zoom;
    EXPECT_EQ(g.cellH, s.h) << s.zoom;
    EXPECT_EQ(g.gapX, s.gx) << s.zoom;
    EXPECT_EQ(g.gapY, s.gy) << s.zoom;
    const SIZE t = LayoutExtent(g, 17, 17);
    EXPECT_EQ(t.cx, s.gridW) << s.zoom;
    EXPECT_EQ(t.cy, s.gridH) << s.zoom;
    if (down.CanZoomIn()) down.ZoomIn(window);
  }
  EXPECT_EQ(down.zoom, 157464);
  EXPECT_FALSE(down.CanZoomIn());
  down.ZoomIn(window);
  EXPECT_EQ(down.zoom, 157464);
  const RECT c144 = LayoutCellRect(LayoutGeometryOf(46656), 144);
  EXPECT_EQ(c144.left, 694);
  EXPECT_EQ(c144.top, 516);
  EXPECT_EQ(c144.right, 774);
  EXPECT_EQ(c144.bottom, 576);
  // Stepping in keeps the grid point under the window's centre where it was.
  const long cx = (400 - up.offset.x) * 3 / 2;
  up.ZoomIn(window);
  EXPECT_EQ(up.zoom, 69984);
  EXPECT_NEAR(400 - up.offset.x, cx, 2);
  // Out at the smallest step the grid is smaller than the window: centred.
  while (up.CanZoomOut()) up.ZoomOut(window);
  EXPECT_EQ(up.zoom, 20736);
  EXPECT_EQ(up.offset.x, (800 - 631) / 2);
  EXPECT_EQ(up.offset.y, (600 - 478) / 2);
  // Fit: one cell grows to the largest step that holds it; the whole grid shrinks.
  LayoutView fit;
  fit.Fit(window, 8, 8, 8, 8);
  EXPECT_EQ(fit.zoom, 157464);
  const RECT shown = LayoutCellRect(LayoutGeometryOf(fit.zoom), 144);
  EXPECT_NEAR(shown.left + fit.offset.x + 135, 400, 16);
  fit.Fit(window, 0, 0, 16, 16);
  EXPECT_EQ(fit.zoom, 20736);
}

// The program's own texts of the 12000 block, read from the program as a user's system
// reads them: the album program's wording of 12013 differs and must not come along.
TEST(MosaroRules, TheProgramCarriesItsOwnFailureTexts) {
  HMODULE program = LoadLibraryExA("Mosaro.EXE", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  const struct {
    UINT id;
    const char* text;
  } rows[] = {
      {12001, "データを正しく読み込めませんでした。"},
      {12002, "データを正しく書き込めませんでした。"},
      {12003, "ディスクの空き領域が足りません。"},
      {12004, "メモリが確保できません。"},
      {12005, "指定されたファイルはサポート対象外のファイル形式で保存されています。"},
      {12006, "指定されたファイルはサポート対象外のファイル形式で保存されています。"},
      {12007, "該当するファイルがありません。"},
      {12008, "読み込みが禁止されています。"},
      {12009, "該当するフォルダがありません。"},
      {12010, "このファイルは書き込みが禁止されています。"},
      {12011, "このフォルダは書き込みが禁止されています。"},
      {12012, "新しいフォルダを作成できませんでした。"},
      {12013, "既に同名のファイルが存在しています。"},
      {32763, "未知のエラー"},
  };
  for (const auto& row : rows) {
    char text[256] = {};
    LoadStringA(program, row.id, text, sizeof text);
    EXPECT_STREQ(text, row.text) << row.id;
  }
  FreeLibrary(program);
}

// The composition's zoom, canvas and scrolling: a 2000 x 1000 composition in a 720 x 600
// picture pane.
TEST(MosaroRules, PictureZoomCanvasAndScrolling) {
  const RECT extent = {0, 0, 2000, 1000};
  PictureView v;
  v.FitZoom(extent, SIZE{720, 600});
  EXPECT_EQ(v.zoom, 4);
  EXPECT_EQ(v.canvas.left, -32);
  EXPECT_EQ(v.canvas.top, -32);
  EXPECT_EQ(v.canvas.right, 528);
  EXPECT_EQ(v.canvas.bottom, 272);
  EXPECT_FALSE(v.Scrollable());
  EXPECT_EQ(v.scroll.x, 80);
  EXPECT_EQ(v.scroll.y, 148);
  // Not scrollable: an axis stays centred whatever is asked.
  v.ScrollTo(POINT{-300, 0});
  EXPECT_EQ(v.scroll.x, 80);
  v.ZoomIn(extent);
  EXPECT_EQ(v.zoom, 2);
  EXPECT_EQ(v.canvas.right - v.canvas.left, 1056);
  EXPECT_TRUE(v.Scrollable());
  EXPECT_EQ(v.scroll.x, (720 - 1056) / 2);
  // The scroll position stays within its range: no gap opens at either side.
  v.ScrollTo(POINT{100, 0});
  EXPECT_EQ(v.scroll.x, 0);
  EXPECT_EQ(v.scroll.y, (600 - 560) / 2);
  v.ScrollTo(POINT{-1000, 0});
  EXPECT_EQ(v.scroll.x, 720 - 1056);
  // Window and composition points: z units a pixel, rounded towards minus infinity.
  for (POINT p : {POINT{0, 0}, POINT{13, 400}, POINT{719, 599}}) {
    const POINT back = v.CompositionToWindow(v.WindowToComposition(p));
    EXPECT_EQ(back.x, p.x);
    EXPECT_EQ(back.y, p.y);
  }
  EXPECT_EQ(v.CompositionToWindow(POINT{-1, -1}).x, v.CompositionToWindow(POINT{-2, -2}).x);
  EXPECT_EQ(v.CompositionToWindow(POINT{-1, -1}).x + 1, v.CompositionToWindow(POINT{0, 0}).x);
  const RECT shown = v.VisibleComposition();
  EXPECT_EQ(shown.right - shown.left, 720 * 2);
  // The zoom limits.
  v.ZoomIn(extent);
  EXPECT_FALSE(v.CanZoomIn());
  v.ZoomIn(extent);
  EXPECT_EQ(v.zoom, 1);
  for (int i = 0; i < 6; ++i) v.ZoomOut(extent);
  EXPECT_EQ(v.zoom, 16);
  EXPECT_FALSE(v.CanZoomOut());
}

// A new file type in the save dialog gives the typed name its extension.
TEST(MosaroRules, AChangedFileTypeReplacesTheExtension) {
  struct Case {
    const char* name;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {"pano.jpg", "*.BMP", "pano.bmp"},        {"pano", "*.QRP", "pano.qrp"},
      {"a.b.jpg", "*.GIF;*.GIFF", "a.b.gif"},   {"", "*.BMP", ""},
      {"pano.jpg", "*.*", "pano.jpg"},          {"C:\\x.y\\pano", "*.BMP", "C:\\x.y\\pano.bmp"},
      {"表.jpg", "*.BMP", "表.bmp"},             {"ソ", "*.JPG", "ソ.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithPatternExtension(c.name, c.pattern), c.expected) << c.name;
}

// The scroll bars' requests over a canvas of 1056 seen through 720: a line is a sixth of
// the page, and no request leaves the range 0 .. 336.
TEST(MosaroRules, ScrollBarRequestsStayWithinTheRange) {
  struct Case {
    int request, thumb, position;
    long size, page;
    int expected;
  } cases[] = {
      {SB_LINEDOWN, 0, 0, 1056, 720, 120},  {SB_LINEUP, 0, 100, 1056, 720, 0},
      {SB_LINEDOWN, 0, 300, 1056, 720, 336}, {SB_PAGEDOWN, 0, 10, 1056, 720, 336},
      {SB_PAGEUP, 0, 336, 1056, 720, 0},     {SB_BOTTOM, 0, 0, 1056, 720, 336},
      {SB_TOP, 0, 200, 1056, 720, 0},        {SB_THUMBTRACK, 150, 0, 1056, 720, 150},
      {SB_THUMBPOSITION, 5000, 0, 1056, 720, 336}, {SB_THUMBTRACK, -5, 30, 1056, 720, 0},
      {SB_ENDSCROLL, 0, 77, 1056, 720, 77},  {SB_LINEDOWN, 0, 0, 500, 720, 0},
      {SB_LINEDOWN, 0, 0, 1000, 3, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScrollBarPosition(c.request, c.thumb, c.position, c.size, c.page), c.expected)
        << c.request << " from " << c.position;
}

// The output frame's parts under the mouse, and the handles' limits.
TEST(MosaroRules, OutputFramePartsAndHandles) {
  const RECT w = {100, 100, 300, 200};
  RECT parts[kFrameParts];
  FramePartRects(w, POINT{50, 400}, RECT{0, 0, 720, 600}, parts);
  const struct {
    POINT p;
    int part;
  } hits[] = {
      {{100, 100}, kHandleTopLeft}, {{95, 150}, kHandleLeft},   {{200, 96}, kHandleTop},
      {{150, 96}, kFrameBorder},    {{200, 150}, kPartNone},    {{90, 90}, kRotateTopLeft},
      {{312, 212}, kRotateBottomRight}, {{400, 403}, kAxisHorizontal}, {{52, 10}, kAxisVertical},
  };
  for (const auto& h : hits) EXPECT_EQ(HitFramePart(parts, w, h.p), h.part) << h.p.x << "," << h.p.y;

  const RECT f = {0, 0, 100, 100};
  const struct {
    int part;
    POINT n;
    RECT moved;
  } moves[] = {
      {kHandleLeft, {50, 999}, {50, 0, 100, 100}},
      {kHandleLeft, {150, 0}, {94, 0, 100, 100}},       // stops 6 short of the right edge
      {kHandleLeft, {-7000, 0}, {-6000, 0, 100, 100}},  // and at -6000
      {kHandleRight, {7000, 0}, {0, 0, 6000, 100}},
      {kHandleRight, {-50, 0}, {0, 0, 6, 100}},
      {kHandleTopLeft, {50, 200}, {50, 94, 100, 100}},
      {kHandleBottom, {0, -3}, {0, 0, 100, 6}},
      {kHandleTop, {999, 30}, {0, 30, 100, 100}},
      {kHandleTopRight, {120, -10}, {0, -10, 120, 100}},
  };
  for (const auto& m : moves) {
    const RECT r = MoveFrameHandle(f, m.part, m.n);
    EXPECT_TRUE(EqualRect(&r, &m.moved)) << m.part << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // The grab offset keeps the edge where it was when the press was beside it.
  const POINT d = HandleGrabOffset(f, kHandleBottomRight, POINT{97, 104});
  EXPECT_EQ(d.x, 3);
  EXPECT_EQ(d.y, -4);
  EXPECT_EQ(HandleGrabOffset(f, kHandleLeft, POINT{2, 50}).y, 0);
}

// Every slot of the pointer table names its picture; the frame's parts show theirs when the
// mouse is over them and while they are dragged.
TEST(MosaroRules, PointersOfTheSlotsAndTheFrameParts) {
  const int resources[kCursorSlots] = {0,   0,   171, 175, 192, 180, 179, 178, 177, 180, 179,
                                       170, 172, 188, 189, 191, 191, 172, 172, 172, 172, 172};
  for (int slot = 0; slot < kCursorSlots; ++slot) EXPECT_EQ(CursorResourceOfSlot(slot), resources[slot]) << slot;
  EXPECT_EQ(CursorResourceOfSlot(kCursorSlots), 0);
  struct Case {
    int part, hover, drag;
  } cases[] = {
      {kHandleTopLeft, 178, 172},   {kHandleLeft, 180, 172},     {kHandleBottomLeft, 177, 172},
      {kHandleBottom, 179, 172},    {kHandleBottomRight, 178, 172}, {kHandleRight, 180, 172},
      {kHandleTopRight, 177, 172},  {kHandleTop, 179, 172},      {kFrameBorder, 175, 189},
      {kRotateTopLeft, 170, 172},   {kRotateBottomRight, 170, 172}, {kAxisHorizontal, 179, 191},
      {kAxisVertical, 180, 191},    {kPartNone, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CursorResourceOfSlot(FramePartHoverSlot(c.part)), c.hover) << c.part;
    EXPECT_EQ(CursorResourceOfSlot(FramePartDragSlot(c.part)), c.drag) << c.part;
  }
}

TEST(MosaroRules, OutputSizeFollowsTheFrame) {
  const struct {
    long w, h;
    int side;
    SIZE size;
  } rows[] = {
      {1000, 500, 640, {640, 320}}, {500, 1000, 640, {320, 640}}, {3000, 1, 640, {640, 1}},
      {0, 0, 640, {0, 0}},          {2000, 1000, 1600, {1600, 800}},
  };
  for (const auto& r : rows) {
    const SIZE s = FitToLongSide(r.w, r.h, r.side);
    EXPECT_EQ(s.cx, r.size.cx);
    EXPECT_EQ(s.cy, r.size.cy);
  }
  EXPECT_EQ(RecommendedLongSide(RECT{0, 0, 700, 350}), 800);
  EXPECT_EQ(RecommendedLongSide(RECT{0, 0, 30000, 100}), 1600);
  EXPECT_EQ(RecommendedLongSide(RECT{0, 0, 0, 0}), 36);
}

TEST(MosaroRules, ProgressPositionsOnTheFourBars) {
  const struct {
    int position;
    int bars[4];
  } rows[] = {
      {5, {0, 0, 0, 5}}, {12, {0, 0, 1, 1}}, {150, {0, 1, 1, 7}}, {1728, {1, 1, 1, 1}}, {20735, {11, 12, 12, 12}},
  };
  for (const auto& r : rows) {
    int bars[4] = {-1, -1, -1, -1};
    OdometerBars(r.position, 12, bars);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bars[i], r.bars[i]) << r.position << " bar " << i;
  }
}


// A rectangle brought inside what covers it: the bounds of a disc end inside the disc with
// most of the largest rectangle it holds (half the bounding square); a covered rectangle
// stays as it is; one nothing covers goes empty.
TEST(MosaroRules, TheBoundsAreShrunkInsideThePicture) {
  const long radius = 500;
  auto disc = [&](int x, int y) { return static_cast<long long>(x) * x + static_cast<long long>(y) * y <= radius * radius; };
  const RECT inside = ShrinkIntoCovered(RECT{-radius, -radius, radius, radius}, disc);
  ASSERT_FALSE(IsRectEmpty(&inside));
  for (long x = inside.left; x <= inside.right; ++x) {
    EXPECT_TRUE(disc(x, inside.top) && disc(x, inside.bottom)) << x;
  }
  for (long y = inside.top; y <= inside.bottom; ++y) {
    EXPECT_TRUE(disc(inside.left, y) && disc(inside.right, y)) << y;
  }
  const double area = static_cast<double>(inside.right - inside.left) * (inside.bottom - inside.top);
  EXPECT_GT(area, 0.45 * 4 * radius * radius);
  const RECT covered = ShrinkIntoCovered(RECT{-300, -200, 300, 200}, disc);  // corners at 361
  const RECT given = {-300, -200, 300, 200};
  EXPECT_TRUE(EqualRect(&covered, &given));
  const RECT none = ShrinkIntoCovered(RECT{600, 600, 900, 900}, disc);
  EXPECT_TRUE(IsRectEmpty(&none));
}

}  // namespace
}  // namespace mosaro
