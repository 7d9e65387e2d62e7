// The thumbnail rebuild dialog driven through its messages: the options it starts with, the
// target it answers, and "記憶(&R)" keeping the catalog's defaults.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/base/PhxAppLink.h"
#include "phx/core/base/PhxMessages.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/windows/RemakeIconsDialog.h"
#include "phx/windows/WindowsTestSupport.h"

namespace {

uint32_t currentNode = kRootGroupId;
bool currentIsRoot = true;
uint32_t CurrentNode(bool* isRoot) {
  if (isRoot) *isRoot = currentIsRoot;
  return currentNode;
}

std::vector<std::string> boxes;
int boxAnswer = IDNO;
int AnswerBox(HWND, const char* text, const char*, UINT) {
  boxes.push_back(text);
  return boxAnswer;
}

bool Checked(HWND d, int id) { return ::IsDlgButtonChecked(d, id) == BST_CHECKED; }
// A check box as the user clicks it: it turns itself over and tells the dialog.
void Toggle(HWND d, int id) { ::SendMessageA(::GetDlgItem(d, id), BM_CLICK, 0, 0); }
void Click(HWND d, int id) {
  ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, id)));
}

class RemakeIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    link.title = "PHX";
    link.currentNodeId = &CurrentNode;
    SetAppLink(&link);
    SetMessageBoxFunction(&AnswerBox);
    boxes.clear();
    trip = place.catalog.GetOrAddGroup(place.catalog.Root(), "旅行");
    album = place.catalog.NewFolderAlbum("甲", place.place.Folder("甲").c_str(), nullptr);
    album->SetGroupId(trip->Id());
    album->Record().flags = (album->Record().flags & ~kAlbumThumbnailFlags) | kAlbumLargeThumbnails | kAlbumQualityThumbnails;
    place.catalog.Info().thumbnailOptions = kAlbumReducedColours;
  }
  void TearDown() override {
    SetMessageBoxFunction(nullptr);
    SetAppLink(nullptr);
  }
  // Runs the dialog for the album (or none) with the tree's current node, acting on it.
  bool Run(PhxCategory* forAlbum, uint32_t node, bool isRoot, const std::function<void(HWND)>& act) {
    currentNode = node;
    currentIsRoot = isRoot;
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

TEST_F(RemakeIcons, AnAlbumShowsItsOwnBitsAndAnswersItselfWithItsGroup) {
  ASSERT_TRUE(Run(album, static_cast<uint32_t>(album->Id()), false, [](HWND d) {
    EXPECT_EQ(ctltest::WindowText(d), "小画像の再構築");
    EXPECT_TRUE(Checked(d, IDC_REMAKE_LARGE));
    EXPECT_FALSE(Checked(d, IDC_REMAKE_FEWER_COLOURS));
    EXPECT_TRUE(Checked(d, IDC_REMAKE_QUALITY));
    EXPECT_FALSE(Checked(d, IDC_REMAKE_SUBGROUPS));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(d, IDC_REMAKE_SUBGROUPS)));  // an album
    EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d, IDC_REMAKE_TARGET)), "甲");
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

TEST_F(RemakeIcons, TargetsAndTheirSubgroupRules) {
  struct Case {
    const char* what;
    uint32_t node;
    bool isRoot;
    bool enabled;      // 19406 while the dialog is open
    bool checkOff;     // the user clears 19406 before OK
    PhxGroup* group;
    int include, selectAll;
  } cases[] = {
      {"a group, sub-groups kept", trip->Id(), false, true, false, trip, 1, 0},
      {"a group, sub-groups cleared", trip->Id(), false, true, true, trip, 0, 0},
      {"the root always includes them", kRootGroupId, true, false, true, place.catalog.Root(), 1, 1},
      {"the album tree's root", kAlbumTreeRootId, false, false, true, place.catalog.AlbumTreeRoot(), 1, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Run(nullptr, c.node, c.isRoot, [&](HWND d) {
      // Without an album the catalog's defaults show, with sub-groups on.
      EXPECT_FALSE(Checked(d, IDC_REMAKE_LARGE)) << c.what;
      EXPECT_TRUE(Checked(d, IDC_REMAKE_FEWER_COLOURS)) << c.what;
      EXPECT_TRUE(Checked(d, IDC_REMAKE_SUBGROUPS)) << c.what;
      EXPECT_EQ(::IsWindowEnabled(::GetDlgItem(d, IDC_REMAKE_SUBGROUPS)) != 0, c.enabled) << c.what;
      if (c.checkOff) ::CheckDlgButton(d, IDC_REMAKE_SUBGROUPS, BST_UNCHECKED);
      Click(d, IDOK);
    })) << c.what;
    EXPECT_EQ(target.album, nullptr) << c.what;
    EXPECT_EQ(target.group, c.group) << c.what;
    EXPECT_EQ(target.includeSubgroups, c.include) << c.what;
    EXPECT_EQ(target.selectAll, c.selectAll) << c.what;
  }
  // Cancel, and a group that has gone meanwhile, answer false.
  EXPECT_FALSE(Run(nullptr, trip->Id(), false, [](HWND d) { Click(d, IDCANCEL); }));
  EXPECT_FALSE(Run(nullptr, 0x2FFFF0, false, [](HWND d) { Click(d, IDOK); }));
}

TEST_F(RemakeIcons, StoringAsksAndChangesOnlyTheCatalogsDefaults) {
  const uint32_t albumFlags = album->Record().flags;
  for (int answer : {IDNO, IDYES}) {
    boxAnswer = answer;
    Run(album, static_cast<uint32_t>(album->Id()), false, [](HWND d) {
      Toggle(d, IDC_REMAKE_QUALITY);  // large only
      Click(d, IDC_REMAKE_STORE);
      Click(d, IDCANCEL);
    });
    EXPECT_EQ(place.catalog.Info().thumbnailOptions, answer == IDYES ? kAlbumLargeThumbnails : kAlbumReducedColours)
        << answer;
    EXPECT_EQ(album->Record().flags, albumFlags) << answer;
  }
  EXPECT_EQ(boxes, (std::vector<std::string>{"システムに記憶します。よろしいですか？",
                                             "システムに記憶します。よろしいですか？"}));
}

}  // namespace
