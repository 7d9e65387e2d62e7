// The options dialog driven through its messages: the remembered tab, the pages' settings
// (the interval's range, the caption flag, the Exif mask), the database page's checks and
// the move of the catalog's files, including a move that fails part-way.
#include "phx/dialogs/PhxPrefsSheet.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/core/settings/PhxPreferences.h"
#include "albumconverters/ExifInfo.h"
#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/base/PhxFolderSettings.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/dialogs/CdWriterChoice.h"
#include "phx/dialogs/CdrFakeTable.h"
#include "phx/dialogs/DialogsHost.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TXOwl.h"
#include "platform/testing/SuiteTest.h"

namespace {

// RecordLibraryBox takes the place of the class library's message box: it keeps the text here and
// answers IDOK at once, so a refused value cannot stop the test at a modal box. A null text is
// kept as an empty string. The fixture clears the list for each test.
std::vector<std::string> gLibraryBoxes;
int RecordLibraryBox(HWND, const char* text, const char*, UINT) {
  gLibraryBoxes.push_back(text ? text : "");
  return IDOK;
}

// FakeFreeSpace is passed as a plain function pointer, so the number it reports has to live at
// namespace scope. It ignores the drive root and gives the same answer for any drive.
uint64_t gFreeBytes = 0;
bool FakeFreeSpace(const char*, uint64_t& bytes) {
  bytes = gFreeBytes;
  return true;
}

std::string gBlocked;
int gMoves = 0;
// Stands in for the platform's move and fails only for the path in gBlocked, compared without
// regard to case. A source with ".~" in its path is let through even there, so a file held under
// such a name can still go back to the blocked place. gMoves counts the moves let through before
// their result is known. Without MOVEFILE_REPLACE_EXISTING, a move onto an existing file fails as
// well.
bool RefuseBlockedTarget(const char* from, const char* to) {
  if (_stricmp(to, gBlocked.c_str()) == 0 && std::string(from).find(".~") == std::string::npos) return false;
  ++gMoves;
  return ::MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED) != 0;
}

// True for folders as well as files; any failure to read the attributes counts as absent.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Builds a catalog in a place of its own, makes it the one the dialog works on, and drives a
// modeless sheet through window messages. The settings are process-wide, so they are reset both
// before and after each test.
class PrefsTest : public ::testing::Test {
 protected:
  PrefsTest() : formats(catalogtest::ProgramFormats()) {
    ctltest::App();
    ResetGeneralSettingsA();
    ResetGeneralSettingsB();
    PhxPrefsSheet::SetRememberedTab(0);
    SetDialogFormats(formats.get());
    // The catalog's files live in a folder of the user's from the start.
    GeneralSettingsB& b = GetGeneralSettingsB();
    b.catalogInDoc = b.indexInDoc = 0;
    const std::string doc = place.File("DOC");
    strcpy(b.catalogFolder, doc.c_str());
    strcpy(b.indexFolder, doc.c_str());
    CatalogFolders folders = place.Folders();
    // MakeCatalogPath and GetIconFolder take no arguments and follow the general settings, so they
    // may be called only after the folders above are set. Otherwise the catalog would open at one
    // place while the settings name another.
    folders.catalogPath = MakeCatalogPath();
    folders.indexFolder = GetIconFolder();
    catalog = std::make_unique<PhxData>(folders, formats.get());
    SetPreferencesCatalog(catalog.get());
    oldHook = SetClasslibMessageBoxHook(RecordLibraryBox);
    gLibraryBoxes.clear();
    SetFreeSpaceQueryForTesting(nullptr);
  }
  // Takes things down in dependency order: the window before its sheet object, then the waiting
  // messages, then the hooks and global pointers, and the catalog only once SetPreferencesCatalog
  // no longer points at it. A test may therefore end with its sheet still open.
  ~PrefsTest() override {
    if (sheet && sheet->GetHandle()) sheet->Destroy(IDCANCEL);
    sheet.reset();
    ctltest::Pump();
    SetClasslibMessageBoxHook(oldHook);
    SetFreeSpaceQueryForTesting(nullptr);
    SetFileMoverForTesting(nullptr);
    SetPreferencesCatalog(nullptr);
    SetDialogFormats(nullptr);
    catalog.reset();
    ResetGeneralSettingsA();
    ResetGeneralSettingsB();
  }
  // Uses Create, which returns while the dialog stays up, so the test can go on sending messages.
  // The settings a test wants shown must be set before this call. The assignment deletes the
  // previous sheet, so that one should be closed first.
  PhxPrefsSheet* Open() {
    sheet = std::make_unique<PhxPrefsSheet>(nullptr);
    sheet->Create();
    ::ShowWindow(sheet->GetHandle(), SW_SHOW);
    return sheet.get();
  }
  HWND Tab() { return ::GetDlgItem(sheet->GetHandle(), IDC_PREFS_TAB); }
  // Selects a tab as a click does: asks first, then changes.
  bool SwitchTo(int index) {
    // TCM_SETCURSEL sends no notifications, so both are sent by hand. A nonzero answer to
    // TCN_SELCHANGING means the current page refuses to be left; the selection is then not touched
    // and the caller gets false.
    NMHDR nm{Tab(), (UINT_PTR)IDC_PREFS_TAB, (UINT)TCN_SELCHANGING};
    if (::SendMessageA(sheet->GetHandle(), WM_NOTIFY, IDC_PREFS_TAB, (LPARAM)&nm)) return false;
    ::SendMessageA(Tab(), TCM_SETCURSEL, index, 0);
    nm.code = TCN_SELCHANGE;
    ::SendMessageA(sheet->GetHandle(), WM_NOTIFY, IDC_PREFS_TAB, (LPARAM)&nm);
    return true;
  }
  // The controls are children of their page, not of the sheet. Page indexes follow the tabs: 0
  // environment, 1 association, 2 database, 3 Exif. Pages that are not in front can be reached
  // too.
  HWND PageItem(int page, int id) { return ::GetDlgItem(sheet->Page(page)->GetHandle(), id); }
  void Click(int page, int id) {
    ::SendMessageA(PageItem(page, id), BM_CLICK, 0, 0);
  }
  // Setting the text of a single-line edit also sends its change notifications, so the page reacts
  // as it does to typing.
  void SetText(int page, int id, const std::string& text) { ::SetWindowTextA(PageItem(page, id), text.c_str()); }
  // The test owns the sheet: the application must not delete it after it closed.
  void Ok() {
    ::SendMessageA(sheet->GetHandle(), WM_COMMAND, IDOK, 0);
    ctltest::App().Uncondemn(sheet.get());
  }
  void Cancel() { ::SendMessageA(sheet->GetHandle(), WM_COMMAND, IDCANCEL, 0); }
  bool IsOpen() { return sheet->GetHandle() && ::IsWindow(sheet->GetHandle()); }
  std::string TabText(int i) {
    char text[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(Tab(), TCM_GETITEMA, i, (LPARAM)&item);
    return text;
  }
  // Adds an album and writes a few bytes as its index file, at the path the current settings give
  // for its id. The tests count each such file as one whole kilobyte.
  PhxCategory* AddAlbum(const char* name) {
    const std::string folder = place.Folder(name);
    PhxCategory* album = catalog->NewFolderAlbum(name, folder.c_str(), nullptr);
    const std::string index = MakeAlbumItemFilePath((uint32_t)album->Id());
    const std::string bytes = std::string("index of ") + name;
    suitetest::WriteAll(index, bytes.data(), bytes.size());
    return album;
  }
  void UseOwnFolder(const std::string& folder) {
    Click(2, IDC_FOLDER_OWN);
    if (::IsDlgButtonChecked(sheet->Page(2)->GetHandle(), IDC_FOLDER_OWN) != BST_CHECKED) Click(2, IDC_FOLDER_OWN);
    SetText(2, IDC_FOLDER_NAME, folder);
  }

  // Members are destroyed in reverse order, so the place must stay declared before the catalog
  // that keeps its files there, and the formats before the catalog that was given a pointer to
  // them.
  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats;
  std::unique_ptr<PhxData> catalog;
  std::unique_ptr<PhxPrefsSheet> sheet;
  TMessageBoxHook oldHook = nullptr;
};

TEST_F(PrefsTest, TabsFollowThePagesAndTheRememberedTabLastsOnlyThroughOk) {
  Open();
  const char* texts[] = {"操作環境", "関連付け", "ﾃﾞｰﾀﾍﾞｰｽ", "撮影情報"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(TabText(i), texts[i]);
  EXPECT_EQ(sheet->CurrentPage(), 0);
  EXPECT_TRUE(::IsWindowVisible(sheet->Page(0)->GetHandle()));
  EXPECT_FALSE(::IsWindowVisible(sheet->Page(3)->GetHandle()));
  ASSERT_TRUE(SwitchTo(3));
  EXPECT_TRUE(::IsWindowVisible(sheet->Page(3)->GetHandle()));
  // The page that is left gets disabled as well as hidden.
  EXPECT_FALSE(::IsWindowEnabled(sheet->Page(0)->GetHandle()));
  Ok();
  EXPECT_FALSE(IsOpen());
  EXPECT_EQ(PhxPrefsSheet::RememberedTab(), 3);

  Open();
  EXPECT_EQ(sheet->CurrentPage(), 3);
  EXPECT_EQ(::SendMessageA(Tab(), TCM_GETCURSEL, 0, 0), 3);
  ASSERT_TRUE(SwitchTo(1));
  Cancel();
  EXPECT_EQ(PhxPrefsSheet::RememberedTab(), 3) << "Cancel keeps the remembered tab";
  // The pages fit in the grown tab control.
  Open();
  // Both rectangles are in screen coordinates, so they compare directly. Page 3 is in front here
  // because the cancelled sheet left the remembered tab alone.
  RECT tab, page;
  ::GetWindowRect(Tab(), &tab);
  ::GetWindowRect(sheet->Page(3)->GetHandle(), &page);
  EXPECT_GE(tab.right, page.right);
  EXPECT_GE(tab.bottom, page.bottom);
}

// The box shows seconds and the setting holds milliseconds: 3000 appears as 3, and 600 is stored
// as 600000. The values just outside the range, 0 and 601, bring up a library box, keep the sheet
// open and leave 3000 stored.
TEST_F(PrefsTest, TheIntervalIsStoredInMillisecondsWithinOneTo600Seconds) {
  const struct { const char* text; bool accepted; } cases[] = {{"0", false}, {"601", false}, {"600", true}};
  for (const auto& c : cases) {
    GetGeneralSettingsA().monitorInterval = 3000;
    gLibraryBoxes.clear();
    Open();
    EXPECT_EQ(::GetDlgItemInt(sheet->Page(0)->GetHandle(), IDC_ENV_INTERVAL, nullptr, FALSE), 3u);
    SetText(0, IDC_ENV_INTERVAL, c.text);
    Ok();
    EXPECT_EQ(!IsOpen(), c.accepted) << c.text;
    EXPECT_EQ(gLibraryBoxes.empty(), c.accepted) << c.text;
    EXPECT_EQ(GetGeneralSettingsA().monitorInterval, c.accepted ? 600000 : 3000) << c.text;
    // A refused value leaves the sheet up, so it is cancelled before the next round replaces it.
    if (IsOpen()) Cancel();
  }
}

TEST_F(PrefsTest, EnvironmentPageStoresFlagsDpiKindAndOffersNoCdWriter) {
  GeneralSettingsA& g = GetGeneralSettingsA();
  // The place box is the inverse of its flag: kHideFolderInTitle is clear here, so the box starts
  // checked, and clearing it sets the flag. kShowToolBar has no box on this page and must survive
  // the store.
  g.displayFlags = kShowToolBar;
  g.partsResolution = 180;
  Open();
  EXPECT_EQ(::IsDlgButtonChecked(sheet->Page(0)->GetHandle(), IDC_ENV_SHOW_PLACE), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(sheet->Page(0)->GetHandle(), IDC_ENV_INFO_PICTURE), BST_CHECKED);
  HWND box = PageItem(0, IDC_ENV_CD_WRITER);
  EXPECT_EQ(::SendMessageA(box, CB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(ctltest::WindowText(box), "(なし)");
  EXPECT_FALSE(::IsWindowEnabled(box));
  EXPECT_FALSE(::IsWindowEnabled(PageItem(0, IDC_ENV_CD_LABEL)));
  Click(0, IDC_ENV_SHOW_PLACE);
  Click(0, IDC_ENV_NETWORK);
  Click(0, IDC_ENV_INFO_SHOOTING);
  SetText(0, IDC_ENV_DPI, "300");
  Ok();
  ASSERT_FALSE(IsOpen());
  EXPECT_EQ(g.displayFlags, kShowToolBar | kHideFolderInTitle | kMonitorNetworkFolders);
  EXPECT_EQ(g.partsResolution, 300);
  EXPECT_EQ(g.infoLineKind, 1);
  EXPECT_EQ(g.cdWriter, 0) << "nothing stored without a writer";
}

// The writers come from the CD-R library's table (fakes here); the stored key matches its
// tool ignoring case, and the chosen key fills the 16 bytes with its terminator.
TEST_F(PrefsTest, CdWriterChoiceStoresTheChosenToolsKey) {
  // The fake tools have to be installed before Open, which fills the box from them.
  cdrfake::Install({{"writera", "Writer A"}, {"WRITER-B-012345", "Writer B"}});
  // Eight bytes are the seven letters and the terminating zero.
  std::memcpy(&GetGeneralSettingsA().cdWriter, "WRITERA", 8);
  Open();
  // CB_SETCURSEL sends no selection notice, so the choice reaches the settings only if the page
  // reads the box when OK stores it.
  HWND box = PageItem(0, IDC_ENV_CD_WRITER);
  EXPECT_TRUE(::IsWindowEnabled(box));
  EXPECT_EQ(ctltest::WindowText(box), "Writer A");
  ::SendMessageA(box, CB_SETCURSEL, 1, 0);
  Ok();
  cdrfake::Uninstall();
  // The key is checked as raw bytes at its fixed offset in the settings. "WRITER-B-012345" has 15
  // characters, so the 16 compared bytes include the terminating zero.
  const uint8_t* key = reinterpret_cast<const uint8_t*>(&GetGeneralSettingsA()) + 162;
  EXPECT_EQ(std::string((const char*)key, 16), std::string("WRITER-B-012345", 16));
}

// One writer (start-up made it the chosen one): its name, selected, and the box disabled.
TEST_F(PrefsTest, CdWriterChoiceWithOneToolShowsItDisabled) {
  cdrfake::Install({{"wincdr", "WinCDR"}});
  std::memcpy(&GetGeneralSettingsA().cdWriter, "WINCDR", 7);
  Open();
  HWND box = PageItem(0, IDC_ENV_CD_WRITER);
  EXPECT_FALSE(::IsWindowEnabled(box));
  EXPECT_EQ(ctltest::WindowText(box), "WinCDR");
  Ok();
  cdrfake::Uninstall();
}

TEST_F(PrefsTest, OffPlatformTheNetworkBoxGoesAndTheControlsBelowMoveUp) {
  SetNtPlatformForTesting(0);
  Open();
  // The override is global and the fixture does not undo it, so it is put back as soon as the page
  // has been set up.
  SetNtPlatformForTesting(-1);
  EXPECT_FALSE(::IsWindowVisible(PageItem(0, IDC_ENV_NETWORK)));
  // A hidden control keeps its rectangle, which gives the place the group box must have moved up
  // to.
  const RECT network = ctltest::ChildRect(sheet->Page(0)->GetHandle(), IDC_ENV_NETWORK);
  const RECT group = ctltest::ChildRect(sheet->Page(0)->GetHandle(), IDC_ENV_INFO_GROUP);
  EXPECT_EQ(group.top, network.top);
}

TEST_F(PrefsTest, ExifMaskFollowsTheBoxes) {
  // A set bit hides its item, so boxes and bits are opposites: 0x5 is binary 101, which clears
  // boxes 0 and 2 and leaves box 1 checked. With no box checked all 17 bits are set, giving
  // 0x1FFFF.
  GetGeneralSettingsA().exifHidden = 0x5;
  Open();
  EXPECT_EQ(::IsDlgButtonChecked(sheet->Page(3)->GetHandle(), IDC_EXIF_FIRST), BST_UNCHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(sheet->Page(3)->GetHandle(), IDC_EXIF_FIRST + 1), BST_CHECKED);
  EXPECT_EQ(::IsDlgButtonChecked(sheet->Page(3)->GetHandle(), IDC_EXIF_FIRST + 2), BST_UNCHECKED);
  Click(3, IDC_EXIF_NONE);
  Ok();
  EXPECT_EQ(GetGeneralSettingsA().exifHidden, 0x1FFFF);
  Open();
  Click(3, IDC_EXIF_ALL);
  Ok();
  EXPECT_EQ(GetGeneralSettingsA().exifHidden, 0);
}

// A cleared box hides its item wherever a photo's Exif text is shown, from the OK on.
TEST_F(PrefsTest, AClearedExifBoxHidesItsItemInTheExifText) {
  GetGeneralSettingsA().exifHidden = 0;
  // The Exif text code is given its mask separately from the settings, so both start at zero here.
  SetExifHiddenItems(0);
  // Built once, before any OK: the later changes in DisplayText show that the mask is applied when
  // the text is made, not when the items are read.
  const PhxExifItems items("撮影日\t2001:02:03\r機種\tCAM-1\r");
  Open();
  ASSERT_EQ(::IsDlgButtonChecked(sheet->Page(3)->GetHandle(), IDC_EXIF_FIRST + 2), BST_CHECKED);
  Click(3, IDC_EXIF_FIRST + 2);  // 機種
  Ok();
  EXPECT_EQ(GetGeneralSettingsA().exifHidden, 1 << 2);
  EXPECT_EQ(items.DisplayText(), "撮影日\t2001:02:03\r");
  Open();
  Click(3, IDC_EXIF_ALL);
  Ok();
  EXPECT_EQ(items.DisplayText(), "撮影日\t2001:02:03\r機種\tCAM-1\r");
}

TEST_F(PrefsTest, AssociationPageListsEveryConverterExtension) {
  Open();
  HWND list = PageItem(1, IDC_ASSOC_LIST);
  int expected = 0;
  // The list has one row for each extension, so a converter with three extensions adds three rows.
  for (int i = 0; i < formats->Count(); ++i) expected += (int)formats->At(i)->Extensions().size();
  EXPECT_GT(expected, 0);
  EXPECT_EQ(ListView_GetItemCount(list), expected);
  char text[256] = {};
  ListView_GetItemText(list, 0, 0, text, sizeof text);
  std::string ext;
  formats->At(0)->Extension(0, ext);
  EXPECT_EQ(std::string(text), std::string(formats->At(0)->Description()) + " (*" + ext + ")");
  Click(1, IDC_ASSOC_ASSOCIATED);
  Ok();
  EXPECT_EQ(GetGeneralSettingsA().openInRetouch, 0);
}

TEST_F(PrefsTest, AnOwnFolderNeedsANameAnExistingFolderAndRoom) {
  GeneralSettingsB& b = GetGeneralSettingsB();
  AddAlbum("一");
  Open();
  ASSERT_TRUE(SwitchTo(2));
  HWND ok = ::GetDlgItem(sheet->GetHandle(), IDOK);
  // The fixture starts with a folder of the user's, so the box is checked on opening. This first
  // click switches to the default folder and the second one switches back.
  Click(2, IDC_FOLDER_OWN);
  EXPECT_FALSE(::IsWindowEnabled(PageItem(2, IDC_FOLDER_NAME))) << "the default folder";
  EXPECT_TRUE(::IsWindowEnabled(ok));
  Click(2, IDC_FOLDER_OWN);
  SetText(2, IDC_FOLDER_NAME, "");
  EXPECT_FALSE(::IsWindowEnabled(ok)) << "own folder without a name";
  EXPECT_TRUE(::IsWindowEnabled(PageItem(2, IDC_FOLDER_BROWSE)));
  ctltest::BoxRecorder boxes;
  // This path names a folder that does not exist. OK stays enabled because only an empty name
  // disables it; the folder itself is checked on leaving the page and again on OK, which is why
  // the same message is expected twice.
  SetText(2, IDC_FOLDER_NAME, place.File("無い"));
  EXPECT_TRUE(::IsWindowEnabled(ok));
  EXPECT_FALSE(SwitchTo(0));
  Ok();
  EXPECT_TRUE(IsOpen());
  const std::string target = place.Folder("移動先");
  SetText(2, IDC_FOLDER_NAME, target);
  gFreeBytes = 0;
  SetFreeSpaceQueryForTesting(FakeFreeSpace);
  EXPECT_FALSE(SwitchTo(0)) << "no room for the index files";
  EXPECT_EQ(sheet->CurrentPage(), 2);
  // 1024 * 1.25 = 1280, so exactly enough room is accepted.
  gFreeBytes = 1280;  // exactly 1.25 times the one kilobyte of index file
  EXPECT_TRUE(SwitchTo(0));
  ASSERT_EQ(boxes.texts.size(), 3u);
  EXPECT_EQ(boxes.texts[0], "該当するフォルダがありません。");
  EXPECT_EQ(boxes.texts[1], "該当するフォルダがありません。");
  EXPECT_EQ(boxes.texts[2], "ディスクの空き領域が足りません。");
  EXPECT_EQ(std::string(b.catalogFolder), place.File("DOC")) << "nothing stored before OK";
}

TEST_F(PrefsTest, TheDatabaseMoveTakesTheCatalogAndIndexFilesAndReplacesAnOldCatalog) {
  PhxCategory* first = AddAlbum("一");
  PhxCategory* second = AddAlbum("二");
  ASSERT_TRUE(catalog->SaveCatalog());
  // Taken before OK, because MakeCatalogPath answers with the new place once the settings change.
  const std::string oldCatalog = MakeCatalogPath();
  const std::string target = place.Folder("新しい場所");
  suitetest::WriteAll(target + "\\" + GetFileNameOf(oldCatalog.c_str()), "old", 3);
  Open();
  ASSERT_TRUE(SwitchTo(2));
  EXPECT_EQ(ctltest::WindowText(PageItem(2, IDC_FOLDER_SIZE)), "2ｷﾛﾊﾞｲﾄ");
  SetText(2, IDC_FOLDER_NAME, target);
  Ok();
  ASSERT_FALSE(IsOpen());
  const GeneralSettingsB& b = GetGeneralSettingsB();
  EXPECT_EQ(std::string(b.catalogFolder), target);
  EXPECT_EQ(std::string(b.indexFolder), target);
  EXPECT_FALSE(Exists(oldCatalog));
  EXPECT_EQ(MakeCatalogPath(), target + "\\" + GetFileNameOf(oldCatalog.c_str()));
  EXPECT_GT(suitetest::ReadAll(MakeCatalogPath()).size(), 3u) << "the old file at the target was replaced";
  for (PhxCategory* album : {first, second}) {
    const std::string moved = MakeAlbumItemFilePath((uint32_t)album->Id());
    // rfind with position 0 tests only the start of the string, so this checks that the path
    // begins with the target folder.
    EXPECT_EQ(moved.rfind(target, 0), 0u);
    EXPECT_TRUE(Exists(moved)) << moved;
    EXPECT_EQ(album->GetItemFilePath(), moved) << "index files written later go to the new place";
  }
  EXPECT_EQ(catalog->GetPath(), MakeCatalogPath());
  // The next start finds the catalog at its new place.
  ASSERT_TRUE(catalog->SaveCatalog());
  // The dialog's pointer is dropped before the catalog is deleted, and the old catalog is gone
  // before a second one opens the same files.
  SetPreferencesCatalog(nullptr);
  catalog.reset();
  PhxData next(CatalogFolders::ForProgram(), formats.get());
  EXPECT_EQ(next.Albums().Count(), 2);
  EXPECT_TRUE(suitetest::ReadAll(target + "\\" + GetFileNameOf(MakeAlbumItemFilePath(1).c_str())).size() > 0);
}

TEST_F(PrefsTest, TheSameCatalogPathInOtherLettersMovesNothing) {
  AddAlbum("一");
  ASSERT_TRUE(catalog->SaveCatalog());
  const std::string catalogPath = MakeCatalogPath();
  std::string folder = GetGeneralSettingsB().catalogFolder;
  // The new name differs as a string but means the same folder on Windows. A comparison that minds
  // case would take it for a new place and try to move the catalog onto itself. The cast keeps
  // negative char values out of tolower.
  for (char& c : folder) c = (char)tolower((unsigned char)c);
  Open();
  SetText(2, IDC_FOLDER_NAME, folder);
  Ok();
  ASSERT_FALSE(IsOpen());
  EXPECT_TRUE(Exists(catalogPath));
  EXPECT_EQ(catalog->GetPath(), catalogPath);
}

TEST_F(PrefsTest, AFailedMoveLeavesEveryFileAndSettingInPlace) {
  PhxCategory* first = AddAlbum("一");
  PhxCategory* second = AddAlbum("二");
  ASSERT_TRUE(catalog->SaveCatalog());
  const std::string oldCatalog = MakeCatalogPath();
  const auto catalogBytes = suitetest::ReadAll(oldCatalog);
  // A full copy, compared byte by byte after the failure, so a change to any field of these
  // settings would show.
  const GeneralSettingsB before = GetGeneralSettingsB();
  const std::string target = place.Folder("塞がれた");
  // The second index file's target already holds a file, and the platform refuses to move
  // the index file there: the catalog and the first index file have moved by then.
  gBlocked = target + "\\" + GetFileNameOf(MakeAlbumItemFilePath((uint32_t)second->Id()).c_str());
  const std::string blocked = gBlocked;
  suitetest::WriteAll(blocked, "keep", 4);
  gMoves = 0;
  SetFileMoverForTesting(RefuseBlockedTarget);
  ctltest::BoxRecorder boxes;
  Open();
  SetText(2, IDC_FOLDER_NAME, target);
  Ok();
  // The count may also take in moves that put files back, so only a lower bound is checked.
  EXPECT_GE(gMoves, 3) << "the catalog and the first index file moved before the refusal";
  // A failed move still closes the sheet; the single message is the only sign of it.
  ASSERT_FALSE(IsOpen());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "データベースファイルを移動できませんでした。");
  EXPECT_EQ(std::memcmp(&before, &GetGeneralSettingsB(), sizeof before), 0);
  EXPECT_EQ(suitetest::ReadAll(oldCatalog), catalogBytes);
  EXPECT_EQ(catalog->Folders().catalogPath, oldCatalog);
  EXPECT_EQ(catalog->GetPath(), oldCatalog);
  for (PhxCategory* album : {first, second}) EXPECT_TRUE(Exists(album->GetItemFilePath())) << album->Id();
  // The four bytes of "keep" show that the file already at the target is still there and was not
  // replaced by the index file.
  EXPECT_EQ(suitetest::ReadAll(blocked).size(), 4u);
  EXPECT_FALSE(Exists(target + "\\" + GetFileNameOf(oldCatalog.c_str())));
}

}  // namespace
