// The thumbnail rebuild dialog and the drawing-options dialog driven through their messages:
// the values they start with, the targets they answer or change, and what they store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxAppLink.h"
#include "phx/core/base/AlbumMessages.h"
#include "albumbase/PhxMessages.h"
#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/GroupTreeView.h"
#include "phx/frameworkhost/AlbumFrameworkHost.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/Drawing.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxWall.h"
#include "phx/windows/DrawOptionDialog.h"
#include "phx/windows/PaneArt.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/RemakeIconsDialog.h"
#include "platform/classlib/TFrameWindow.h"
#include "platform/testing/SuiteTest.h"
#include "phx/windows/WindowsTestSupport.h"

namespace {

// The tree state the dialogs see through the link's currentNodeId callback; Run in both fixtures
// sets the pair before it opens a dialog. The flag matters beside the id: the drawing tests take
// kRootGroupId with true as "ﾌｫﾙﾀﾞ" and with false as the root group.
uint32_t currentNode = kRootGroupId;
bool currentIsRoot = true;
uint32_t CurrentNode(bool* isRoot) {
  if (isRoot) *isRoot = currentIsRoot;
  return currentNode;
}

// Filled by AnswerBox, which stands in for the message box, so that a question neither blocks the
// test nor goes unnoticed. SetUp empties the list but leaves boxAnswer alone, so a test that
// depends on the answer sets it itself.
std::vector<std::string> boxes;
int boxAnswer = IDNO;
int AnswerBox(HWND, const char* text, const char*, UINT) {
  boxes.push_back(text);
  return boxAnswer;
}

bool Checked(HWND d, int id) { return ::IsDlgButtonChecked(d, id) == BST_CHECKED; }
// A check box as the user clicks it: it turns itself over and tells the dialog.
void Toggle(HWND d, int id) { ::SendMessageA(::GetDlgItem(d, id), BM_CLICK, 0, 0); }
// Sends only the notification, straight to the dialog, and leaves the button's own state alone.
// That is enough for push buttons such as OK; a check box needs Toggle.
void Click(HWND d, int id) {
  ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, id)));
}

GroupTreeCombo* ComboOf(HWND d, int id) {
  // Null both when the control has no window object and when that object is of another class, so
  // callers test the result before they use it.
  return dynamic_cast<GroupTreeCombo*>(TWindow::GetWindowPtr(::GetDlgItem(d, id)));
}

// A target as the user picks it: the drop-down opened with the down key, the node selected
// in its tree, and the drop-down closed with the key (Enter keeps the choice, Esc undoes it).
// False when the drop-down does not open, lacks the node or stays open.
bool ChooseTarget(HWND d, int id, int32_t node, UINT closeKey = VK_RETURN) {
  GroupTreeCombo* combo = ComboOf(d, id);
  if (!combo || !combo->Popup()) return false;
  ::SendMessageA(combo->GetHandle(), WM_KEYDOWN, VK_DOWN, 1);
  GroupTreeView* tree = combo->Popup()->Tree();
  HTREEITEM item = tree->FindNode(node);
  if (!item || !::IsWindowVisible(combo->Popup()->GetHandle())) return false;
  TreeView_SelectItem(tree->GetHandle(), item);
  ::SendMessageA(tree->GetHandle(), WM_KEYDOWN, closeKey, 1);
  // Pumped before the visibility is read, so that a close that goes through the message queue
  // counts as well.
  ctltest::Pump(0);
  return !::IsWindowVisible(combo->Popup()->GetHandle());
}

std::string TargetFace(HWND d, int id) {
  GroupTreeCombo* combo = ComboOf(d, id);
  // A missing combo gives a text that matches no expected face, so the comparison fails readably
  // instead of following a null pointer.
  return combo ? combo->SelectionText() : "(no combo)";
}

// Gives the rebuild dialog a catalog with one group and one album in it. The album's thumbnail
// bits and the catalog's defaults are opposites: large and quality on the album, reduced colours
// alone in the catalog. The check boxes therefore tell which of the two the dialog has read.
class RemakeIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    link.title = "PHX";
    link.currentNodeId = &CurrentNode;
    SetAppLink(&link);
    InstallAlbumMessages();
    SetMessageBoxFunction(&AnswerBox);
    boxes.clear();
    trip = place.catalog.GetOrAddGroup(place.catalog.Root(), "旅行");
    album = place.catalog.NewFolderAlbum("甲", place.place.Folder("甲").c_str(), nullptr);
    album->SetGroupId(trip->Id());
    // Only the thumbnail bits are replaced; the mask keeps the album's other flags as they are.
    album->Record().flags = (album->Record().flags & ~kAlbumThumbnailFlags) | kAlbumLargeThumbnails | kAlbumQualityThumbnails;
    place.catalog.Info().thumbnailOptions = kAlbumReducedColours;
  }
  // The link is a member of the fixture, so the global pointer to it must be cleared before the
  // fixture goes away.
  void TearDown() override {
    SetMessageBoxFunction(nullptr);
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  // Runs the dialog for the album (or none) with the tree's current node, acting on it.
  bool Run(PhxCategory* forAlbum, uint32_t node, bool isRoot, const std::function<void(HWND)>& act) {
    currentNode = node;
    currentIsRoot = isRoot;
    // Reset so that a dialog that never gets to answer cannot pass off the previous run's true as
    // its own. The options and target are left as they are, and tests that call Run several times
    // read them after each successful answer.
    answered = false;
    EXPECT_TRUE(ctltest::WhileModal(
        [&] { answered = AskRemakeIconsSettings(&place.catalog, forAlbum, options, target); }, act));
    return answered;
  }

  PhxAppLink link;
  windowstest::AlbumPlace place;
  PhxGroup* trip = nullptr;
  PhxCategory* album = nullptr;
  RemakeIconsOptions options;
  RemakeIconsTarget target;
  bool answered = false;
};

// The album starts with large and quality set, so the one toggle turns on the third option and all
// three come back true. The answer names both the album and its group, while the disabled
// sub-group box counts as 0.
TEST_F(RemakeIcons, AnAlbumShowsItsOwnBitsAndAnswersItselfWithItsGroup) {
  ASSERT_TRUE(Run(album, static_cast<uint32_t>(album->Id()), false, [](HWND d) {
    EXPECT_EQ(ctltest::WindowText(d), "小画像の再構築");
    EXPECT_TRUE(Checked(d, IDC_REMAKE_LARGE));
    EXPECT_FALSE(Checked(d, IDC_REMAKE_FEWER_COLOURS));
    EXPECT_TRUE(Checked(d, IDC_REMAKE_QUALITY));
    EXPECT_FALSE(Checked(d, IDC_REMAKE_SUBGROUPS));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, IDC_REMAKE_SUBGROUPS)));  // an album
    EXPECT_EQ(TargetFace(d, IDC_REMAKE_TARGET), "甲");
    Toggle(d, IDC_REMAKE_FEWER_COLOURS);
    Click(d, IDOK);
  }));
  EXPECT_TRUE(options.larger);
  EXPECT_TRUE(options.fewerColours);
  EXPECT_TRUE(options.quality);
  EXPECT_EQ(target.album, album);
  EXPECT_EQ(target.group, trip);
  EXPECT_EQ(target.includeSubgroups, 0);
  EXPECT_EQ(target.selectAll, 0);
}

TEST_F(RemakeIcons, TargetsChosenInTheTreeAndTheirSubgroupRules) {
  // This album is given no group here; the last case expects the catalog's root as its group.
  PhxCategory* inRoot = place.catalog.NewFolderAlbum("乙", place.place.Folder("乙").c_str(), nullptr);
  PhxData& c = place.catalog;
  // Each row opens the dialog on a node, may pick another in the drop-down, may clear the
  // sub-group box, and lists the answer. The last number is 1 only where the face is "ﾌｫﾙﾀﾞ"; the
  // root group and the album tree's root both answer 0 there.
  struct Case {
    const char* what;
    uint32_t node;
    bool isRoot;
    int32_t pick;      // the node chosen in the drop-down, 0 for none
    const char* face;  // the combo's face once chosen
    bool enabled;      // 19406 while the dialog is open
    bool checkOff;     // the user clears 19406 before OK
    PhxCategory* album;
    PhxGroup* group;
    int include, selectAll;
  } cases[] = {
      {"the tree's fallback is the ﾌｫﾙﾀﾞ node", kRootGroupId, true, 0, "ﾌｫﾙﾀﾞ", true, false, nullptr, c.Root(), 1, 1},
      {"a group, sub-groups kept", kRootGroupId, true, static_cast<int32_t>(trip->Id()), "旅行", true, false, nullptr,
       trip, 1, 0},
      {"a group, sub-groups cleared", kRootGroupId, true, static_cast<int32_t>(trip->Id()), "旅行", true, true,
       nullptr, trip, 0, 0},
      {"the root node always includes them", trip->Id(), false, static_cast<int32_t>(kRootGroupId), "すべての分類",
       false, true, nullptr, c.Root(), 1, 0},
      {"ﾌｫﾙﾀﾞ takes the box, cleared", trip->Id(), false, kAllFoldersNodeId, "ﾌｫﾙﾀﾞ", true, true, nullptr, c.Root(),
       0, 1},
      {"ﾌｫﾙﾀﾞ takes the box, kept", trip->Id(), false, kAllFoldersNodeId, "ﾌｫﾙﾀﾞ", true, false, nullptr, c.Root(), 1,
       1},
      {"the album tree's root takes the box, cleared", trip->Id(), false, static_cast<int32_t>(kAlbumTreeRootId),
       "ｱﾙﾊﾞﾑ", true, true, nullptr, c.AlbumTreeRoot(), 0, 0},
      {"an album", kRootGroupId, true, inRoot->Id(), "乙", false, false, inRoot, c.Root(), 0, 0},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(Run(nullptr, k.node, k.isRoot, [&](HWND d) {
      // Without an album the catalog's defaults show, with sub-groups on.
      EXPECT_FALSE(Checked(d, IDC_REMAKE_LARGE)) << k.what;
      // With no album given, the boxes come from the catalog, where SetUp left reduced colours as
      // the only default.
      EXPECT_TRUE(Checked(d, IDC_REMAKE_FEWER_COLOURS)) << k.what;
      EXPECT_TRUE(Checked(d, IDC_REMAKE_SUBGROUPS)) << k.what;
      if (k.pick) {
        EXPECT_TRUE(ChooseTarget(d, IDC_REMAKE_TARGET, k.pick)) << k.what;
      }
      EXPECT_EQ(TargetFace(d, IDC_REMAKE_TARGET), k.face) << k.what;
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(d, IDC_REMAKE_SUBGROUPS)) != 0, k.enabled) << k.what;
      // Sets the box directly, which works on a disabled one too. The root row needs this: its box
      // is disabled and cleared, and the answer must still be 1. In the album row the box is left
      // alone and the answer is 0.
      if (k.checkOff) ::CheckDlgButton(d, IDC_REMAKE_SUBGROUPS, BST_UNCHECKED);
      Click(d, IDOK);
    })) << k.what;
    EXPECT_EQ(target.album, k.album) << k.what;
    EXPECT_EQ(target.group, k.group) << k.what;
    EXPECT_EQ(target.includeSubgroups, k.include) << k.what;
    EXPECT_EQ(target.selectAll, k.selectAll) << k.what;
  }
  // Esc in the drop-down puts back the target it opened with, after any number of moves.
  ASSERT_TRUE(Run(nullptr, trip->Id(), false, [&](HWND d) {
    GroupTreeCombo* combo = ComboOf(d, IDC_REMAKE_TARGET);
    ASSERT_NE(combo, nullptr);
    ::SendMessageA(combo->GetHandle(), WM_KEYDOWN, VK_DOWN, 1);
    GroupTreeView* tree = combo->Popup()->Tree();
    TreeView_SelectItem(tree->GetHandle(), tree->FindNode(inRoot->Id()));
    EXPECT_EQ(TargetFace(d, IDC_REMAKE_TARGET), "乙");  // the face follows the tree while it is open
    // A second move, onto a node that disables the sub-group box. After Esc the box must be
    // enabled again, which shows that the target's rules came back with it and not just its face.
    TreeView_SelectItem(tree->GetHandle(), tree->FindNode(static_cast<int32_t>(kRootGroupId)));
    ::SendMessageA(tree->GetHandle(), WM_KEYDOWN, VK_ESCAPE, 1);
    ctltest::Pump(0);
    EXPECT_FALSE(::IsWindowVisible(combo->Popup()->GetHandle()));
    EXPECT_EQ(TargetFace(d, IDC_REMAKE_TARGET), "旅行");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(d, IDC_REMAKE_SUBGROUPS)));
    Click(d, IDOK);
  }));
  EXPECT_EQ(target.album, nullptr);
  EXPECT_EQ(target.group, trip);
  // Cancel, and a group that has gone meanwhile, answer false.
  EXPECT_FALSE(Run(nullptr, trip->Id(), false, [](HWND d) { Click(d, IDCANCEL); }));
  // OK is clicked here, unlike in the line above, so the false answer comes from the id, which
  // belongs to no group the fixture made.
  EXPECT_FALSE(Run(nullptr, 0x2FFFF0, false, [](HWND d) { Click(d, IDOK); }));
}

// The album shows large and quality, and switching quality off leaves large alone, which is what a
// yes must store. The dialog is then cancelled, so the change to the defaults comes from the store
// button and not from OK.
TEST_F(RemakeIcons, StoringAsksAndChangesOnlyTheCatalogsDefaults) {
  const uint32_t albumFlags = album->Record().flags;
  // No comes first on purpose: it expects the reduced colours from SetUp, which the yes pass
  // replaces with large thumbnails.
  for (int answer : {IDNO, IDYES}) {
    boxAnswer = answer;
    Run(album, static_cast<uint32_t>(album->Id()), false, [](HWND d) {
      Toggle(d, IDC_REMAKE_QUALITY);  // large only
      Click(d, IDC_REMAKE_STORE);
      Click(d, IDCANCEL);
    });
    // The stored value is the whole set of options, so the old reduced-colours bit must be gone
    // after a yes, not merely joined by the large one.
    EXPECT_EQ(place.catalog.Info().thumbnailOptions, answer == IDYES ? kAlbumLargeThumbnails : kAlbumReducedColours)
        << answer;
    EXPECT_EQ(album->Record().flags, albumFlags) << answer;
  }
  // One question for each pass, whichever way it was answered, and none from the cancel button.
  EXPECT_EQ(boxes, (std::vector<std::string>{"システムに記憶します。よろしいですか？",
                                             "システムに記憶します。よろしいですか？"}));
}

// One colour for each pixel; the rebuild test looks at flags and cell sizes, not at what the
// pictures show.
uint32_t Grey(int, int) { return 0x808080; }

TEST_F(RemakeIcons, RebuildTakesTheOptionsKeepsCellsLargeOrSmallAndSkipsOtherGroups) {
  PhxCategory* photos = place.FolderAlbum(2, 6, 4, &Grey);
  ASSERT_NE(photos, nullptr);
  photos->SetGroupId(trip->Id());
  // Stays outside the group that is rebuilt and so serves as the control: it must come out of each
  // case just as it went in.
  PhxCategory* elsewhere = place.catalog.NewFolderAlbum("丁", place.place.Folder("丁").c_str(), nullptr);
  // Which size a cell ends up with depends on the old flags too. A cell of 96 is the large one
  // among small thumbnails and grows to 144, but the small one among large thumbnails and shrinks
  // to 64. The other two rows run 64 to 96 and 144 back to 96.
  struct Case {
    const char* what;
    uint32_t flags;
    int cell;
    RemakeIconsOptions options;
    uint32_t newFlags;
    int newCell;
  } cases[] = {
      {"large cell, larger", 0, 96, {true, false, false}, kAlbumLargeThumbnails, 144},
      {"small cell, larger", 0, 64, {true, true, false}, kAlbumLargeThumbnails | kAlbumReducedColours, 96},
      {"large cell, smaller", kAlbumLargeThumbnails, 144, {false, false, true}, kAlbumQualityThumbnails, 96},
      {"small cell, smaller", kAlbumLargeThumbnails, 96, {false, false, false}, 0, 64},
  };
  for (const Case& c : cases) {
    // Both albums start each case from the same flags and cell size, so their group is what sets
    // them apart, and nothing is carried over from the row before.
    for (PhxCategory* a : {photos, elsewhere}) {
      a->Record().flags = (a->Record().flags & ~kAlbumThumbnailFlags) | c.flags;
      a->Record().cellSize = c.cell;
    }
    // The target is filled in by hand, as the dialog would answer it for the group;
    // RemakeThumbnails runs here without any dialog.
    RemakeIconsTarget group;
    group.group = trip;
    group.includeSubgroups = 1;
    RemakeThumbnails(&place.catalog, c.options, group);
    EXPECT_EQ(photos->Record().flags & kAlbumThumbnailFlags, c.newFlags) << c.what;
    EXPECT_EQ(photos->Record().cellSize, c.newCell) << c.what;
    EXPECT_EQ(elsewhere->Record().flags & kAlbumThumbnailFlags, c.flags) << c.what;
    EXPECT_EQ(elsewhere->Record().cellSize, c.cell) << c.what;
  }
  // One album: only it, its entries read anew.
  RemakeIconsTarget one;
  one.album = elsewhere;
  RemakeThumbnails(&place.catalog, RemakeIconsOptions{true, false, false}, one);
  EXPECT_EQ(elsewhere->Record().flags & kAlbumThumbnailFlags, kAlbumLargeThumbnails);
  // Zero is what the last row left in this album, so the rebuild of the other one has not touched
  // it.
  EXPECT_EQ(photos->Record().flags & kAlbumThumbnailFlags, 0u);
  photos->LoadItems();
  // Asserted first, because the loop below would pass without checking anything if the album came
  // back empty.
  ASSERT_EQ(photos->Items().Count(), 2);
  for (PhxItemInfo* e = photos->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    EXPECT_EQ(e->Record().flags & kItemForceRefresh, 0u);
}

// ---- drawing options ----------------------------------------------------------------------

void Solid(ImageRecord& r, int w, int h, uint8_t value) {
  ClearImage(r);
  r.width = w;
  r.height = h;
  r.bits = 24;
  // Has to follow the size and depth it allocates for; the fill after it relies on the pixel
  // pointer and byte count being set.
  AllocImage(r);
  std::memset(r.pixels, value, size_t(r.pixelBytes));
}

// Two frames and two wallpapers for the whole test program.
void MakeArt() {
  // Static, so that the folder outlives each single test: the frame and wallpaper collections are
  // pointed at it once and go on being used by later tests.
  static suitetest::TempFolder folder("art");
  static bool made = false;
  if (made) return;
  // Set before the work starts, so the libraries are built at most once and the indices checked
  // below stay 0 and 1.
  made = true;
  ::CreateDirectoryA(folder.File("frame").c_str(), nullptr);
  ScopedImage picture;
  Solid(*picture, 12, 12, 128);
  for (const char* library : {"frame\\PictFrame.DLB", "frame\\PaneWall.DLB"}) {
    const std::string path = folder.File(library);
    ASSERT_TRUE(CreatePartsLibraryFile(path.c_str(), "art"));
    // The returned numbers are the positions the tests use later: picking entry 1 in the frame or
    // wallpaper list must give frameIndex or wallpaperIndex 1.
    ASSERT_EQ(0, AddPictureToPartsFile(path.c_str(), "一", *picture));
    ASSERT_EQ(1, AddPictureToPartsFile(path.c_str(), "二", *picture));
  }
  // The folder given is the parent, with its trailing backslash; the library files lie in "frame"
  // beneath it.
  PictureFrames().SetFolder(folder.Path() + "\\");
  PaneWallpapers().SetFolder(folder.Path() + "\\");
}

// CB_SETCURSEL moves the selection without notifying the parent, so the CBN_SELCHANGE a user's
// choice would cause is sent by hand. Without it the dialog would not learn of the new choice.
void Pick(HWND d, int id, int index) {
  ::SendDlgItemMessageA(d, id, CB_SETCURSEL, index, 0);
  ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(::GetDlgItem(d, id)));
}
bool On(HWND d, int id) { return ::IsWindowEnabled(::GetDlgItem(d, id)) != 0; }
// Tells user groups and the root apart from albums and the tree's special nodes by the range of
// their ids; both ends belong to it.
bool IsGroupId(int32_t id) { return id >= static_cast<int32_t>(kRootGroupId) && id <= static_cast<int32_t>(kLastUserGroupId); }
// IsWindowVisible looks at the parents as well, so this is true only while the dialog itself is on
// the screen.
bool Shown(HWND d, int id) { return ::IsWindowVisible(::GetDlgItem(d, id)) != 0; }

// Builds a small tree in which each kind of target reaches a different set of albums: 旅行 lies
// under the root and 京都 under 旅行, with one folder album in each of the three, and a reference
// album is added to the root. A framed pane shows 甲, so tests can watch an open window change as
// well as the stored records.
class DrawOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    MakeArt();
    link.title = "PHX";
    link.currentNodeId = &CurrentNode;
    SetAppLink(&link);
    InstallAlbumMessages();
    PhxData& c = place.catalog;
    trip = c.GetOrAddGroup(c.Root(), "旅行");
    kyoto = c.GetOrAddGroup(trip, "京都");
    inTrip = Album("甲", trip);
    inKyoto = Album("乙", kyoto);
    inRoot = Album("丙", c.Root());
    reference = c.NewReferenceAlbum();
    reference->SetGroupId(c.Root()->Id());
    // All four albums start from the default style, so a test can attribute any difference to the
    // dialog or to its own preparation.
    for (PhxCategory* a : {inTrip, inKyoto, inRoot, reference}) PaneStyle().ToAlbum(a->Record());
    // The details view must be in the record before the pane is created on the album; one test
    // depends on the pane's header being there from the start.
    PaneStyle details;
    details.viewMode = kViewDetails;
    details.ToAlbum(inTrip->Record());
    pane = new PhxPane(nullptr, &c, inTrip);
    // The frame takes the pane as its client and destroys it with itself, so the pane member is a
    // plain pointer that must not be deleted or used after the frame is reset.
    frame = std::make_unique<TFrameWindow>(nullptr, "枠", pane);
    frame->Attr.W = 400;
    frame->Attr.H = 300;
    ASSERT_TRUE(frame->Create());
  }
  void TearDown() override {
    // The frame and its pane go first, while the message table and the link are still in place.
    frame.reset();
    InstallMessageTable(nullptr);
    SetAppLink(nullptr);
  }
  PhxCategory* Album(const char* name, PhxGroup* group) {
    PhxCategory* a = place.catalog.NewFolderAlbum(name, place.place.Folder(name).c_str(), nullptr);
    a->SetGroupId(group->Id());
    return a;
  }
  // Runs the dialog with the tree's current node, acting on it while it is open.
  int Run(uint32_t node, bool isRoot, const std::function<void(DrawOptionDialog&, HWND)>& act) {
    currentNode = node;
    currentIsRoot = isRoot;
    int result = 0;
    // Created after the node and the flag are set, so that the dialog can start from them.
    DrawOptionDialog dialog(pane, &place.catalog);
    EXPECT_TRUE(ctltest::WhileModal([&] { result = dialog.Execute(); }, [&](HWND d) { act(dialog, d); }));
    // Applied on the dialog object once its window has closed, and only after OK. A test that
    // cancels therefore sees just what the apply button did while the dialog was open.
    if (result == IDOK) dialog.ApplyToTargets();
    return result;
  }
  // Reads the border back from the album's record, so the tests compare what was stored and not
  // what a window shows.
  int16_t Border(PhxCategory* a) const { return PaneStyle::FromAlbum(a->Record()).border; }

  PhxAppLink link;
  windowstest::AlbumPlace place;
  PhxGroup* trip = nullptr;
  PhxGroup* kyoto = nullptr;
  PhxCategory* inTrip = nullptr;
  PhxCategory* inKyoto = nullptr;
  PhxCategory* inRoot = nullptr;
  PhxCategory* reference = nullptr;
  PhxPane* pane = nullptr;
  std::unique_ptr<TFrameWindow> frame;
};

TEST_F(DrawOptions, ControlsFollowTheModeAndTheFrame) {
  Run(static_cast<uint32_t>(inTrip->Id()), false, [&](DrawOptionDialog& dialog, HWND d) {
    EXPECT_EQ(ctltest::WindowText(d), "画像一覧設定");
    // The sample cell is drawn with the catalog's palette.
    EXPECT_NE(nullptr, place.catalog.ScreenPalette());
    // The line above rules out a null palette, which would let this comparison hold without
    // showing anything.
    EXPECT_EQ(dialog.Preview().Palette(), place.catalog.ScreenPalette());
    EXPECT_FALSE(Shown(d, IDC_DRAW_VIEW_BOX));
    EXPECT_FALSE(Shown(d, IDC_DRAW_BACK_BOX));
    EXPECT_FALSE(On(d, IDC_DRAW_SUBGROUPS));  // an album
    EXPECT_EQ(::SendDlgItemMessageA(d, IDC_DRAW_FRAME, CB_GETCOUNT, 0, 0), 4);  // two frames, none, keep
    // A detail-view album: no title and no frame.
    EXPECT_EQ(::IsDlgButtonChecked(d, IDC_DRAW_VIEW_DETAILS), BST_CHECKED);
    // The order here must match the flags in each Expect below: entry 2 is the title and entry 5
    // the frame list, the two that are off in the details view.
    const int rows[] = {IDC_DRAW_SIZE, IDC_DRAW_SHADOW, IDC_DRAW_TITLE, IDC_DRAW_TEXT_SHADOW,
                        IDC_DRAW_BORDER, IDC_DRAW_FRAME, IDC_DRAW_BACK_LABEL};
    struct Expect {
      const char* what;
      bool on[7];
      int mode;
    };
    const auto check = [&](const Expect& e) {
      for (int i = 0; i < 7; ++i) EXPECT_EQ(On(d, rows[i]), e.on[i]) << e.what << " " << rows[i];
      EXPECT_EQ(dialog.Preview().Style().viewMode, e.mode) << e.what;
    };
    check({"details", {true, true, false, true, true, false, true}, kViewDetails});
    ::SendMessageA(::GetDlgItem(d, IDC_DRAW_VIEW_LIST), BM_CLICK, 0, 0);
    check({"list", {true, true, true, true, true, true, true}, kViewList});
    // A frame takes over the look of the cell: the mode turns to wallpaper, and of the seven rows
    // only the frame list and the background label stay enabled.
    Pick(d, IDC_DRAW_FRAME, 1);
    check({"a frame", {false, false, false, false, false, true, true}, kViewWallpaper});
    EXPECT_EQ(dialog.Preview().Style().frameIndex, 1);
    Pick(d, IDC_DRAW_FRAME, 2);  // "使わない"
    // Giving up the frame brings back the list mode chosen before it, not the details the album
    // was stored with, and enables all the rows again.
    check({"no frame", {true, true, true, true, true, true, true}, kViewList});
    EXPECT_EQ(dialog.Preview().Style().frameIndex, -1);
    // The background's own controls by its kind.
    ::SendMessageA(::GetDlgItem(d, IDC_DRAW_BACK_COLOUR), BM_CLICK, 0, 0);
    EXPECT_TRUE(Shown(d, IDC_DRAW_COLOUR_BUTTON));
    EXPECT_FALSE(Shown(d, IDC_DRAW_WALLPAPER));
    // The background kind follows the radio buttons: 1 for a colour, 2 for a picture and, further
    // down, 0 for leaving it as it is. Just the control that belongs to the kind is shown.
    EXPECT_EQ(dialog.Preview().Style().backgroundKind, 1);
    ::SendMessageA(::GetDlgItem(d, IDC_DRAW_BACK_PICTURE), BM_CLICK, 0, 0);
    EXPECT_FALSE(Shown(d, IDC_DRAW_COLOUR_BUTTON));
    EXPECT_TRUE(Shown(d, IDC_DRAW_WALLPAPER));
    Pick(d, IDC_DRAW_WALLPAPER, 1);
    EXPECT_EQ(dialog.Preview().Style().backgroundKind, 2);
    EXPECT_EQ(dialog.Preview().Style().wallpaperIndex, 1);
    ::SendMessageA(::GetDlgItem(d, IDC_DRAW_BACK_KEEP), BM_CLICK, 0, 0);
    EXPECT_FALSE(Shown(d, IDC_DRAW_COLOUR_BUTTON));
    EXPECT_FALSE(Shown(d, IDC_DRAW_WALLPAPER));
    EXPECT_EQ(dialog.Preview().Style().backgroundKind, 0);
    // The wallpaper items are 48 pixels high.
    EXPECT_EQ(::SendDlgItemMessageA(d, IDC_DRAW_WALLPAPER, CB_GETITEMHEIGHT, 0, 0), 48);
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  // Cancel changes nothing.
  EXPECT_EQ(inTrip->Record().viewMode, kViewDetails);
}

// With the program's own answers to the framework, each text list drops exactly as tall as
// its items (18 pixels an item), whatever height the template gave it; the wallpaper list is
// fitted to the room on the screen by its own rule afterwards.
TEST_F(DrawOptions, TheTextListsDropAsTallAsTheirItems) {
  // Installed before the dialog opens, so its answers apply while the lists are being set up, and
  // taken out again at the end so that later tests run without it.
  SetFrameworkHost(&AlbumFrameworkHost::Instance());
  Run(static_cast<uint32_t>(inTrip->Id()), false, [&](DrawOptionDialog&, HWND d) {
    for (int id : {IDC_DRAW_SIZE, IDC_DRAW_SHADOW, IDC_DRAW_TITLE, IDC_DRAW_TEXT_SHADOW, IDC_DRAW_BORDER,
                   IDC_DRAW_FRAME}) {
      HWND combo = ::GetDlgItem(d, id);
      const int items = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
      RECT closed{}, dropped{};
      ::GetWindowRect(combo, &closed);
      ::SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
      const int closedHeight = closed.bottom - closed.top;
      // The closed height stands on both sides and cancels out, so the dropped rectangle itself
      // must be 1 + 18 * items high. The frame list with its four entries must come to 73.
      EXPECT_EQ(dropped.bottom - dropped.top + closedHeight, closedHeight + 1 + 18 * items) << id << " with " << items;
    }
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  SetFrameworkHost(nullptr);
}

TEST_F(DrawOptions, EachTargetChangesExactlyItsAlbums) {
  // The rows differ by how the target is reached and by what it covers. The root group takes all
  // four albums without the sub-group box. "ﾌｫﾙﾀﾞ" takes 丙 alone, or the three folder albums with
  // the box set, and leaves the reference album out both times.
  struct Case {
    const char* what;
    uint32_t node;
    bool isRoot;
    int32_t pick;  // the node then chosen in the target's drop-down, 0 for none
    bool subgroups;
    std::vector<PhxCategory*> changed;
  } cases[] = {
      {"one album", static_cast<uint32_t>(inKyoto->Id()), false, 0, false, {inKyoto}},
      {"one album, picked", trip->Id(), false, inKyoto->Id(), false, {inKyoto}},
      {"a group", trip->Id(), false, 0, false, {inTrip}},
      {"a group, picked", static_cast<uint32_t>(inRoot->Id()), false, static_cast<int32_t>(trip->Id()), false,
       {inTrip}},
      {"a group with its sub-groups", trip->Id(), false, 0, true, {inTrip, inKyoto}},
      {"the root", kRootGroupId, false, 0, false, {inTrip, inKyoto, inRoot, reference}},
      {"the root, picked", trip->Id(), false, static_cast<int32_t>(kRootGroupId), false,
       {inTrip, inKyoto, inRoot, reference}},
      {"all, top level", kRootGroupId, true, 0, false, {inRoot}},
      {"all, top level, picked", trip->Id(), false, kAllFoldersNodeId, false, {inRoot}},
      {"all, with sub-groups", kRootGroupId, true, 0, true, {inTrip, inKyoto, inRoot}},
      {"all, with sub-groups, picked", trip->Id(), false, kAllFoldersNodeId, true, {inTrip, inKyoto, inRoot}},
  };
  for (const Case& c : cases) {
    for (PhxCategory* a : {inTrip, inKyoto, inRoot, reference}) {
      // Read, altered and written back as a whole style, so that only the border is reset and 甲
      // keeps the details view that is checked at the end.
      PaneStyle s = PaneStyle::FromAlbum(a->Record());
      s.border = 2;
      s.ToAlbum(a->Record());
    }
    EXPECT_EQ(Run(c.node, c.isRoot, [&](DrawOptionDialog&, HWND d) {
      if (c.pick) {
        EXPECT_TRUE(ChooseTarget(d, IDC_DRAW_TARGET, c.pick)) << c.what;
        // The root of the tree takes its sub-groups anyway; "ﾌｫﾙﾀﾞ" leaves them to the box.
        EXPECT_EQ(On(d, IDC_DRAW_SUBGROUPS), c.pick == kAllFoldersNodeId || (IsGroupId(c.pick) && c.pick != static_cast<int32_t>(kRootGroupId)))
            << c.what;
      }
      if (c.subgroups) ::CheckDlgButton(d, IDC_DRAW_SUBGROUPS, BST_CHECKED);
      // The one setting each row changes: from the 2 written above to 0.
      Pick(d, IDC_DRAW_BORDER, 0);
      ::SendMessageA(::GetDlgItem(d, IDC_DRAW_VIEW_KEEP), BM_CLICK, 0, 0);
      ::SendMessageA(d, WM_COMMAND, IDOK, 0);
    }), IDOK) << c.what;
    for (PhxCategory* a : {inTrip, inKyoto, inRoot, reference}) {
      // Albums that are not listed must still have the 2, so a target that reaches too far fails
      // just like one that misses an album.
      const bool expected = std::find(c.changed.begin(), c.changed.end(), a) != c.changed.end();
      EXPECT_EQ(Border(a), expected ? 0 : 2) << c.what << " " << a->Name();
    }
  }
  // The view was kept: the open detail window still shows its header.
  EXPECT_EQ(inTrip->Record().viewMode, kViewDetails);
  // The group's own default style took the change too.
  EXPECT_EQ(PaneStyle::FromGroup(trip->Record()).border, 0);
}

TEST_F(DrawOptions, AnOpenWindowChangesAtOnceAndApplyingTwiceEqualsOnce) {
  // Guards the later check that the header has gone, which would prove nothing if there had been
  // none.
  ASSERT_NE(pane->Header(), nullptr);  // details
  AlbumRecord once{};
  Run(static_cast<uint32_t>(inTrip->Id()), false, [&](DrawOptionDialog&, HWND d) {
    ::SendMessageA(::GetDlgItem(d, IDC_DRAW_VIEW_LIST), BM_CLICK, 0, 0);
    // The first frame turns the list mode just clicked into the wallpaper mode, which is the one
    // expected in the record after applying.
    Pick(d, IDC_DRAW_FRAME, 0);
    ::SendMessageA(::GetDlgItem(d, IDC_DRAW_APPLY), BM_CLICK, 0, 0);
    EXPECT_EQ(pane->Header(), nullptr);  // the window changed while the dialog stays open
    EXPECT_EQ(inTrip->Record().viewMode, kViewWallpaper);
    once = inTrip->Record();
    ::SendMessageA(::GetDlgItem(d, IDC_DRAW_APPLY), BM_CLICK, 0, 0);
    // Compares the whole record byte by byte, so a field that moves on with a second apply shows
    // up whichever one it is.
    EXPECT_EQ(std::memcmp(&once, &inTrip->Record(), sizeof once), 0);
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  // The dialog was cancelled after applying, and the frame stays: cancel does not take back what
  // the apply button has stored.
  EXPECT_EQ(PaneStyle::FromAlbum(inTrip->Record()).frameIndex, 0);
}

TEST_F(DrawOptions, ATargetChangeKeepsExplicitChoices) {
  // Gives 丙 shadows of its own, so that a preview taken over from it can be recognised after the
  // target changes.
  PaneStyle other;
  other.pictureShadow = 1;
  other.textShadow = 0;
  other.ToAlbum(inRoot->Record());
  Run(static_cast<uint32_t>(inTrip->Id()), false, [&](DrawOptionDialog& dialog, HWND d) {
    // The border is an explicit choice and must survive the change of target, while the two
    // shadows left at "変更しない" must follow the album picked.
    Pick(d, IDC_DRAW_BORDER, 1);       // chosen
    Pick(d, IDC_DRAW_SHADOW, 3);       // "変更しない"
    Pick(d, IDC_DRAW_TEXT_SHADOW, 3);  // "変更しない"
    EXPECT_EQ(TargetFace(d, IDC_DRAW_TARGET), "甲");
    // Esc in the drop-down leaves the target and the sample as they were.
    ASSERT_TRUE(ChooseTarget(d, IDC_DRAW_TARGET, inRoot->Id(), VK_ESCAPE));
    EXPECT_EQ(dialog.TargetId(), static_cast<uint32_t>(inTrip->Id()));
    EXPECT_EQ(TargetFace(d, IDC_DRAW_TARGET), "甲");
    // 甲 was stored with the default shadow, so this value shows that the sample did not keep
    // anything from the target that Esc gave up.
    EXPECT_EQ(dialog.Preview().Style().pictureShadow, PaneStyle().pictureShadow);
    ASSERT_TRUE(ChooseTarget(d, IDC_DRAW_TARGET, inRoot->Id()));
    EXPECT_EQ(dialog.TargetId(), static_cast<uint32_t>(inRoot->Id()));
    EXPECT_EQ(TargetFace(d, IDC_DRAW_TARGET), "丙");
    // The border is still the 1 picked before the change; the two shadow values below are those
    // stored in 丙.
    EXPECT_EQ(dialog.Preview().Style().border, 1);
    EXPECT_EQ(dialog.Preview().Style().pictureShadow, 1);
    EXPECT_EQ(dialog.Preview().Style().textShadow, 0);
    EXPECT_FALSE(On(d, IDC_DRAW_SUBGROUPS));
    ASSERT_TRUE(ChooseTarget(d, IDC_DRAW_TARGET, static_cast<int32_t>(trip->Id())));
    EXPECT_TRUE(On(d, IDC_DRAW_SUBGROUPS));
    EXPECT_EQ(TargetFace(d, IDC_DRAW_TARGET), "旅行");
    // A direct call moves the picker's face too.
    dialog.TargetChanged(static_cast<uint32_t>(inKyoto->Id()), false);
    EXPECT_EQ(TargetFace(d, IDC_DRAW_TARGET), "乙");
    ::SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
}

}  // namespace
