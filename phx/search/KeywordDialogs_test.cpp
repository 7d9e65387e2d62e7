// The keyword dialogs driven through their messages over a scratch folder album; the sets
// are read back from the index file the album wrote.
#include "phx/search/KeywordDialogs.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxStrings.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/catalog/PhxKeyword.h"

// Out of memory on demand: the next allocation after arming fails.
static std::atomic<bool> failNextAllocation{false};
void* operator new(std::size_t n) {
  if (failNextAllocation.exchange(false)) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

PhxItemInfo* NextOf(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

std::vector<std::string> SetOf(const PhxItemInfo* e) {
  std::vector<std::string> out;
  for (int i = 0; i < e->Keywords().Count(); ++i) out.push_back(e->Keywords().At(i));
  return out;
}

std::vector<std::string> ListTexts(HWND dialog, int id) {
  KwdListView list(GetDlgItem(dialog, id));
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Text(i));
  return out;
}

void Type(HWND dialog, int id, const char* text) { SetWindowTextA(GetDlgItem(dialog, id), text); }
void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id)); }
void Select(HWND dialog, int id, int item) {
  LVITEMA state = {};
  state.stateMask = LVIS_SELECTED;
  state.state = LVIS_SELECTED;
  SendDlgItemMessageA(dialog, id, LVM_SETITEMSTATE, item, (LPARAM)&state);
}
void KeyDelete(HWND dialog, int id) {
  NMLVKEYDOWN key = {};
  key.hdr.hwndFrom = GetDlgItem(dialog, id);
  key.hdr.idFrom = id;
  key.hdr.code = LVN_KEYDOWN;
  key.wVKey = VK_DELETE;
  SendMessageA(dialog, WM_NOTIFY, id, (LPARAM)&key);
}
void EditLabel(HWND dialog, int id, int item, const char* text) {
  NMLVDISPINFOA info = {};
  info.hdr.hwndFrom = GetDlgItem(dialog, id);
  info.hdr.idFrom = id;
  info.hdr.code = LVN_ENDLABELEDITA;
  info.item.iItem = item;
  info.item.pszText = const_cast<char*>(text);
  SendMessageA(dialog, WM_NOTIFY, id, (LPARAM)&info);
}

class KeywordDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    KeywordHistory().Clear();
    for (int i = 0; i < 3; ++i)
      catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", 8, 6, [i](int, int) { return 0x204080u * (i + 1); });
    album = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    ASSERT_EQ(album->Items().Count(), 3);
    album->SaveItems();
    album->SetChanged(false);
  }
  PhxItemInfo* Photo(int i) { return album->Items().At(i); }
  // What the album's index file holds after PHX saved the album (as it does at exit for
  // an album marked changed).
  std::vector<std::vector<std::string>> Stored() {
    if (album->IsChanged()) album->SaveItems();
    PhxCategory* copy = album;
    copy->DeleteAllItems();
    copy->ReadIndexFile(copy->GetItemFilePath());
    std::vector<std::vector<std::string>> out;
    for (PhxItemInfo* e = copy->Items().First(); e; e = NextOf(e)) out.push_back(SetOf(e));
    copy->SetChanged(false);
    return out;
  }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  std::string folder = place.Folder("写真");
  PhxCategory* album = nullptr;
};

using V = std::vector<std::string>;

TEST_F(KeywordDialogsTest, AddToAllPhotosThenDeleteFromEvery) {
  Photo(0)->AddKeyword("山");
  Photo(1)->AddKeyword("海");
  Photo(1)->AddKeyword("山");
  album->SaveItems();
  AddKeywordDialog dialog(nullptr, {Photo(0), Photo(1)});
  int result = 0;
  ASSERT_TRUE(ctltest::WhileModal([&] { result = dialog.Execute(); }, [&](HWND d) {
    // The union of the sets, last keyword of the last photo on top.
    EXPECT_EQ(ListTexts(d, kAddKeywordList), (V{"山", "海"}));
    // An empty history: the plain field serves.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kAddKeywordEdit)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kAddKeywordCombo)));
    EXPECT_EQ(ImmGetContext(GetDlgItem(d, kAddKeywordList)), nullptr);
    Type(d, kAddKeywordEdit, "Sky");
    Press(d, kAddKeywordAdd);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kAddKeywordCombo)));
    EXPECT_EQ(SendDlgItemMessageA(d, kAddKeywordCombo, CB_GETCOUNT, 0, 0), 1);
    // A keyword a photo has moves to its end, with no second list item.
    Type(d, kAddKeywordCombo, "海");
    Press(d, kAddKeywordAdd);
    Type(d, kAddKeywordCombo, "sky");
    Press(d, kAddKeywordAdd);
    EXPECT_EQ(ListTexts(d, kAddKeywordList), (V{"sky", "海", "Sky", "山"}));
    // Letter case: two list items, one combo entry.
    EXPECT_EQ(SendDlgItemMessageA(d, kAddKeywordCombo, CB_GETCOUNT, 0, 0), 2);
    Select(d, kAddKeywordList, 3);  // 山
    KeyDelete(d, kAddKeywordList);
    EXPECT_EQ(ListTexts(d, kAddKeywordList), (V{"sky", "海", "Sky"}));
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(result, IDCANCEL);  // changes made stay either way
  EXPECT_TRUE(album->IsChanged());
  const auto stored = Stored();
  EXPECT_EQ(stored[0], (V{"Sky", "海", "sky"}));
  EXPECT_EQ(stored[1], (V{"Sky", "海", "sky"}));
  EXPECT_EQ(stored[2], V{});
  EXPECT_EQ(KeywordHistory().Count(), 3);
}

TEST_F(KeywordDialogsTest, SingleItemCaptionAndResult) {
  bool ok = false;
  ASSERT_TRUE(ctltest::WhileModal([&] { ok = AddKeywordsToItem(Photo(2), nullptr); }, [&](HWND d) {
    EXPECT_EQ(ctltest::WindowText(d), "キーワード入力 2.bmp");
    Press(d, IDOK);
  }));
  EXPECT_TRUE(ok);
  EXPECT_FALSE(AddKeywordsToItem(nullptr, nullptr));
}

// A word typed and left in the field is added when the dialog ends with 終了 (and so with
// Enter, its default button), in the plain field and in the history's combo alike; an
// empty field adds nothing.
TEST_F(KeywordDialogsTest, EndWithAWordStillTypedAddsItFirst) {
  const struct {
    const char* history;  // none: the plain field
    const char* typed;
    V kept;
  } cases[] = {{nullptr, "夕日", V{"夕日"}}, {"旅行", "表紙", V{"表紙"}}, {nullptr, "", V{}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    KeywordHistory().Clear();
    if (c.history) RecordKeyword(c.history);
    Photo(0)->SetKeywords(PhxKeyword());
    const int field = c.history ? kAddKeywordCombo : kAddKeywordEdit;
    bool ok = false;
    ASSERT_TRUE(ctltest::WhileModal([&] { ok = AddKeywordsToItem(Photo(0), nullptr); }, [&](HWND d) {
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, field)));
      Type(d, field, c.typed);
      Press(d, IDOK);
    }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(SetOf(Photo(0)), c.kept);
  }
}

// A set written when moving to the next photo must reach the index file even when the
// dialog then ends with Escape; the second photo's unwritten change is dropped.
TEST_F(KeywordDialogsTest, EscapeAfterMovingKeepsTheWrittenSet) {
  Photo(0)->SetMarked(true);
  Photo(1)->SetMarked(true);
  bool ok = true;
  ASSERT_TRUE(ctltest::WhileModal([&] { ok = EditKeywordsOfSelection(Photo(0), album); }, [&](HWND d) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(d, kModifyKeywordNext)));
    Type(d, kModifyKeywordNew, "海");
    Press(d, kModifyKeywordAdd);
    Type(d, kModifyKeywordNew, "空");
    Press(d, kModifyKeywordAdd);
    Press(d, kModifyKeywordNext);
    EXPECT_EQ(ctltest::WindowText(GetDlgItem(d, kModifyKeywordName)), "1.bmp");
    Type(d, kModifyKeywordNew, "山");
    Press(d, kModifyKeywordAdd);
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_FALSE(ok);
  EXPECT_FALSE(album->IsChanged()) << "the index file was written as the dialog ended";
  const auto stored = Stored();
  EXPECT_EQ(stored[0], (V{"海", "空"}));
  EXPECT_EQ(stored[1], V{});
}

TEST_F(KeywordDialogsTest, EditedLabelCollapsesAndTopKeywordIsNotNew) {
  Photo(0)->AddKeyword("犬");
  Photo(0)->AddKeyword("猫");
  Photo(2)->SetMarked(true);  // not the photo edited: it is edited alone
  bool ok = false;
  ASSERT_TRUE(ctltest::WhileModal([&] { ok = EditKeywordsOfSelection(Photo(0), album); }, [&](HWND d) {
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kModifyKeywordNext)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kModifyKeywordPrevious)));
    EXPECT_EQ(ListTexts(d, kModifyKeywordList), (V{"猫", "犬"}));
    Type(d, kModifyKeywordNew, "猫");  // already on top: nothing changes
    Press(d, kModifyKeywordAdd);
    EXPECT_EQ(ListTexts(d, kModifyKeywordReference), V{});
    EditLabel(d, kModifyKeywordList, 1, "猫");
    Press(d, kModifyKeywordEnd);
  }));
  EXPECT_TRUE(ok);
  const auto stored = Stored();
  EXPECT_EQ(stored[0], V{"猫"});
  EXPECT_EQ(KeywordHistory().Count(), 1);
}

void Choose(HWND dialog, int item) {
  SendDlgItemMessageA(dialog, kModifyKeywordChoice, CB_SETCURSEL, item, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kModifyKeywordChoice, CBN_SELCHANGE),
               (LPARAM)GetDlgItem(dialog, kModifyKeywordChoice));
}
std::vector<std::string> Choices(HWND dialog) {
  std::vector<std::string> out;
  const int n = (int)SendDlgItemMessageA(dialog, kModifyKeywordChoice, CB_GETCOUNT, 0, 0);
  for (int i = 0; i < n; ++i) {
    char text[256] = {};
    SendDlgItemMessageA(dialog, kModifyKeywordChoice, CB_GETLBTEXT, i, (LPARAM)text);
    out.push_back(text);
  }
  return out;
}

// The reference list for each choice, copying from it, and the choice following the photo
// when the dialog moves on.
TEST_F(KeywordDialogsTest, ReferenceChoicesFollowThePhotos) {
  Photo(0)->AddKeyword("犬");
  Photo(1)->AddKeyword("猫");
  Photo(1)->AddKeyword("鳥");
  Photo(2)->AddKeyword("魚");
  for (int i = 0; i < 3; ++i) Photo(i)->SetMarked(true);
  RecordKeyword("古");
  ASSERT_TRUE(ctltest::WhileModal([&] { EditKeywordsOfSelection(Photo(0), album); }, [&](HWND d) {
    EXPECT_EQ(Choices(d), (V{"ｷｰﾜｰﾄﾞの履歴", "選択分類中の全画像", "1.bmp", "2.bmp"}));
    EXPECT_EQ(ListTexts(d, kModifyKeywordReference), V{"古"});
    Type(d, kModifyKeywordNew, "新");
    Press(d, kModifyKeywordAdd);
    EXPECT_EQ(ListTexts(d, kModifyKeywordReference), (V{"新", "古"}));
    Choose(d, 1);
    EXPECT_EQ(ListTexts(d, kModifyKeywordReference), (V{"魚", "鳥", "猫"}));
    Select(d, kModifyKeywordReference, 0);
    Select(d, kModifyKeywordReference, 2);
    Press(d, kModifyKeywordFromReference);
    EXPECT_EQ(ListTexts(d, kModifyKeywordList), (V{"魚", "猫", "新", "犬"}));
    EXPECT_EQ(KwdListView(GetDlgItem(d, kModifyKeywordReference)).SelectedCount(), 0);
    Choose(d, 2);
    EXPECT_EQ(ListTexts(d, kModifyKeywordReference), (V{"鳥", "猫"}));
    Press(d, kModifyKeywordNext);
    // The entry of the photo now shown became the photo just left, still chosen.
    EXPECT_EQ(Choices(d), (V{"ｷｰﾜｰﾄﾞの履歴", "選択分類中の全画像", "0.bmp", "2.bmp"}));
    EXPECT_EQ(SendDlgItemMessageA(d, kModifyKeywordChoice, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(ListTexts(d, kModifyKeywordReference), (V{"魚", "猫", "新", "犬"}));
    EXPECT_EQ(ListTexts(d, kModifyKeywordList), (V{"鳥", "猫"}));
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(Stored()[0], (V{"犬", "新", "猫", "魚"}));
  // Only the typed keyword entered the history, when its set was written.
  EXPECT_EQ(KeywordHistory().Count(), 2);
  EXPECT_EQ(KeywordHistory().At(1), "新");
}

// Enter adds the typed keyword while its field has the focus, else ends as "終了"; the
// field taking the focus clears both lists' selections.
TEST_F(KeywordDialogsTest, EnterAddsInTheFieldAndEndsElsewhere) {
  Photo(1)->AddKeyword("花");
  bool ok = false;
  ASSERT_TRUE(ctltest::WhileModal([&] { ok = EditKeywordsOfSelection(Photo(1), album); }, [&](HWND d) {
    SetFocus(GetDlgItem(d, kModifyKeywordList));
    Select(d, kModifyKeywordList, 0);
    EXPECT_EQ(KwdListView(GetDlgItem(d, kModifyKeywordList)).SelectedCount(), 1);
    SetFocus(GetDlgItem(d, kModifyKeywordNew));
    EXPECT_EQ(KwdListView(GetDlgItem(d, kModifyKeywordList)).SelectedCount(), 0);
    Type(d, kModifyKeywordNew, "木");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(ListTexts(d, kModifyKeywordList), (V{"木", "花"}));
    EXPECT_EQ(ctltest::WindowText(GetDlgItem(d, kModifyKeywordNew)), "");
    SetFocus(GetDlgItem(d, kModifyKeywordList));
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_TRUE(ok);
  EXPECT_EQ(Stored()[1], (V{"花", "木"}));
}

// Running out of memory while a keyword goes into the lists tells the user and leaves the
// dialog open with what was written before.
TEST_F(KeywordDialogsTest, OutOfMemoryShowsTheMessage) {
  ctltest::BoxRecorder boxes;
  AddKeywordDialog add(nullptr, {Photo(0)});
  ASSERT_TRUE(ctltest::WhileModal([&] { add.Execute(); }, [&](HWND d) {
    Type(d, kAddKeywordEdit, "a");
    Press(d, kAddKeywordAdd);
    Type(d, kAddKeywordCombo, "b");  // after the first keyword the combo box serves
    failNextAllocation = true;
    Press(d, kAddKeywordAdd);
    EXPECT_FALSE(failNextAllocation.load());
    failNextAllocation = false;
    EXPECT_TRUE(IsWindow(d));
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  }));
  Photo(1)->SetMarked(true);
  ASSERT_TRUE(ctltest::WhileModal([&] { EditKeywordsOfSelection(Photo(1), album); }, [&](HWND d) {
    Type(d, kModifyKeywordNew, "c");
    failNextAllocation = true;
    Press(d, kModifyKeywordAdd);
    EXPECT_FALSE(failNextAllocation.load());
    failNextAllocation = false;
    EXPECT_TRUE(IsWindow(d));
    EXPECT_EQ(ListTexts(d, kModifyKeywordList), V{"c"});
    PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }));
  EXPECT_EQ(boxes.texts, (V{"メモリ不足です。", "メモリ不足です。"}));
  // The word the failure left in the field went in with 終了.
  EXPECT_EQ(Stored()[0], (V{"a", "b"}));
}

}  // namespace
