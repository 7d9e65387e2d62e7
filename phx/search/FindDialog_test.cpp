// The find dialog driven through its messages while its modal loop runs: rows inserted,
// deleted and copied, the buttons' enabling, album-name mode, the sub-group box, the
// history combo or plain edit, the last conditions restored, and the settings bytes.
#include "phx/search/FindDialog.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/PhxSizableDialog.h"
#include "phx/core/base/string_list.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "platform/classlib/TWindow.h"

namespace {

void Press(HWND dialog, int id) { SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

FindDialog* DialogOf(HWND h) { return dynamic_cast<FindDialog*>(TWindow::GetWindowPtr(h)); }

std::string Text(HWND h) { return ctltest::WindowText(h); }

std::string Selected(HWND combo) {
  char text[256] = {};
  const LRESULT i = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  if (i != CB_ERR) SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
  return text;
}

void ChooseType(HWND dialog, FindControls& row, const char* type) {
  HWND list = row.Item(FindControls::kType);
  SendMessageA(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(type));
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(row.Id(FindControls::kType), CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
}

int Height(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r.bottom - r.top;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

class FindDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    SetSearchSettingsDefaults(&GetSearchSettings());
    SearchHistory().Clear();
    conditions.EnsureLog();
    group = catalog.GetOrAddGroup(catalog.Root(), "家族");
  }
  void TearDown() override { SearchHistory().Clear(); }

  // Opens the dialog on the node, hands it to act, and answers the dialog's result.
  bool Open(uint32_t node, const std::function<void(HWND, FindDialog&)>& act) {
    bool result = false;
    EXPECT_TRUE(ctltest::WhileModal([&] { result = RunFindDialog(catalog, conditions, node); },
                                    [&](HWND h) {
                                      FindDialog* d = DialogOf(h);
                                      ASSERT_NE(d, nullptr);
                                      act(h, *d);
                                      if (IsWindow(h) && IsWindowVisible(h)) Press(h, IDCANCEL);
                                    }));
    for (PhxErrorInfo* e = conditions.Log()->First(); e; e = PhxErrorLog::Next(e))
      ADD_FAILURE() << "logged: " << e->Message();
    return result;
  }

  FindConditions conditions;
  catalogtest::CatalogPlace place;
  PhxData catalog{place.Folders(), nullptr};
  PhxGroup* group = nullptr;
};

}  // namespace

// First opening: plain edits, OK disabled until a word is typed; after OK with abc the
// settings' history begins "abc\0\0" and the next opening offers abc in a combo, restores
// the condition and the options.
TEST_F(FindDialogTest, FirstOkStoresConditionHistoryAndOptions) {
  EXPECT_TRUE(Open(group->Id(), [&](HWND h, FindDialog& d) {
    FindControls& r0 = d.Row(0);
    EXPECT_EQ(r0.TextControl(), r0.Item(FindControls::kTextEdit));
    EXPECT_FALSE(IsWindowVisible(r0.Item(FindControls::kTextCombo)));
    EXPECT_EQ(Selected(r0.Item(FindControls::kType)), "名前");
    EXPECT_EQ(Selected(r0.Item(FindControls::kNegation)), "含む");
    EXPECT_EQ(d.ShownRows(), 1);
    d.UpdateOkButton();
    EXPECT_FALSE(Enabled(h, IDOK));
    SetWindowTextA(r0.TextControl(), "abc");
    d.UpdateOkButton();
    EXPECT_TRUE(Enabled(h, IDOK));
    CheckDlgButton(h, FindDialog::kCase, BST_UNCHECKED);
    CheckDlgButton(h, FindDialog::kSubgroups, BST_CHECKED);
    Press(h, IDOK);
  }));
  ASSERT_EQ(conditions.Count(), 1);
  auto* name = dynamic_cast<FindNameCondition*>(conditions.Get(0));
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name->Text(), "abc");
  EXPECT_EQ(name->Negation(), 0);
  const SearchSettings& s = GetSearchSettings();
  EXPECT_EQ(std::memcmp(s.history, "abc\0\0", 5), 0);
  EXPECT_EQ(s.caseSensitive, 0);
  EXPECT_EQ(s.ambiguous, 1);
  EXPECT_EQ(s.includeSubgroups, 1);
  EXPECT_EQ(s.scopeId, static_cast<int32_t>(group->Id()));
  EXPECT_EQ(s.allAlbums, 0);

  EXPECT_FALSE(Open(group->Id(), [&](HWND h, FindDialog& d) {
    FindControls& r0 = d.Row(0);
    EXPECT_EQ(r0.TextControl(), r0.Item(FindControls::kTextCombo));
    EXPECT_TRUE(IsWindowVisible(r0.Item(FindControls::kTextCombo)));
    EXPECT_FALSE(IsWindowVisible(r0.Item(FindControls::kTextEdit)));
    char first[64] = {};
    SendMessageA(r0.Item(FindControls::kTextCombo), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, "abc");
    EXPECT_EQ(Text(r0.TextControl()), "abc");
    EXPECT_EQ(IsDlgButtonChecked(h, FindDialog::kCase), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(h, FindDialog::kSubgroups), BST_CHECKED);
  }));
}

// Rows: "または" and "かつ" insert after the current row and copy the rows below down;
// "削除" moves them up, clears row 0's label and shrinks the dialog; five rows disable
// inserting; a single row cannot be deleted.
TEST_F(FindDialogTest, InsertDeleteAndCopyRows) {
  Open(kRootGroupId, [&](HWND h, FindDialog& d) {
    const int pitch = d.RowPitch();
    ASSERT_GT(pitch, 0);
    const int h1 = Height(h);
    SetWindowTextA(d.Row(0).TextControl(), "一");
    d.SetCurrentRow(0);
    Press(h, FindDialog::kOr);
    EXPECT_EQ(d.ShownRows(), 2);
    EXPECT_EQ(Text(d.Row(1).Item(FindControls::kLabel)), "または");
    EXPECT_EQ(Height(h), h1 + pitch);
    SetWindowTextA(d.Row(1).TextControl(), "二");
    ChooseType(h, d.Row(1), "日付");
    EXPECT_TRUE(IsWindowVisible(d.Row(1).Item(FindControls::kYear)));
    EXPECT_FALSE(IsWindowVisible(d.Row(1).TextControl()));
    // Insert "かつ" after row 0: the date row moves to row 2.
    d.SetCurrentRow(0);
    Press(h, FindDialog::kAnd);
    EXPECT_EQ(d.ShownRows(), 3);
    EXPECT_EQ(Text(d.Row(1).Item(FindControls::kLabel)), "かつ");
    EXPECT_EQ(Text(d.Row(1).TextControl()), "");
    EXPECT_EQ(Selected(d.Row(2).Item(FindControls::kType)), "日付");
    EXPECT_EQ(Text(d.Row(2).Item(FindControls::kLabel)), "または");
    EXPECT_TRUE(IsWindowVisible(d.Row(2).Item(FindControls::kYear)));
    // An empty text row disables OK; the date row never does.
    d.UpdateOkButton();
    EXPECT_FALSE(Enabled(h, IDOK));
    SetWindowTextA(d.Row(1).TextControl(), "三");
    d.UpdateOkButton();
    EXPECT_TRUE(Enabled(h, IDOK));
    // "削除" follows the focus: enabled on a row control, disabled elsewhere.
    SetFocus(d.Row(1).TextControl());
    d.UpdateRowButtons();
    EXPECT_TRUE(Enabled(h, FindDialog::kDelete));
    EXPECT_EQ(d.CurrentRow(), 1);
    SetFocus(GetDlgItem(h, FindDialog::kCase));
    d.UpdateRowButtons();
    EXPECT_FALSE(Enabled(h, FindDialog::kDelete));
    // Delete row 0 of three: the others move up, the new row 0 has no label.
    d.SetCurrentRow(0);
    const int h3 = Height(h);
    Press(h, FindDialog::kDelete);
    EXPECT_EQ(d.ShownRows(), 2);
    EXPECT_EQ(Text(d.Row(0).TextControl()), "三");
    EXPECT_EQ(d.Row(0).GetCombination(), kJoinNone);
    EXPECT_FALSE(IsWindowVisible(d.Row(0).Item(FindControls::kLabel)));
    EXPECT_EQ(Selected(d.Row(1).Item(FindControls::kType)), "日付");
    EXPECT_EQ(Height(h), h3 - pitch);
    // Up to five rows; then neither insert button, and row 4 as current inserts nothing.
    for (int i = 0; i < 3; ++i) {
      d.SetCurrentRow(d.ShownRows() - 1);
      Press(h, FindDialog::kOr);
    }
    EXPECT_EQ(d.ShownRows(), 5);
    d.UpdateRowButtons();
    EXPECT_FALSE(Enabled(h, FindDialog::kOr));
    EXPECT_FALSE(Enabled(h, FindDialog::kAnd));
    d.SetCurrentRow(4);
    d.InsertRow(kJoinOr);
    EXPECT_EQ(d.ShownRows(), 5);
    for (int i = 0; i < 4; ++i) {
      d.SetCurrentRow(0);
      Press(h, FindDialog::kDelete);
    }
    EXPECT_EQ(d.ShownRows(), 1);
    Press(h, FindDialog::kDelete);
    EXPECT_EQ(d.ShownRows(), 1);
    EXPECT_EQ(Height(h), h1);
  });
}

// Album-name mode turns every row into a name row and disables the scope and the
// sub-group box; leaving it gives each row its type back. The sub-group box follows the
// scope: enabled for the whole catalog, disabled for an album and for the root as itself.
TEST_F(FindDialogTest, AlbumNameModeAndSubgroupBox) {
  PhxCategory* album = catalog.NewReferenceAlbum();
  Open(kRootGroupId, [&](HWND h, FindDialog& d) {
    EXPECT_TRUE(d.WholeCatalog());
    EXPECT_TRUE(Enabled(h, FindDialog::kSubgroups));
    SetWindowTextA(d.Row(0).TextControl(), "x");
    ChooseType(h, d.Row(0), "ﾒﾓ");
    d.SetCurrentRow(0);
    Press(h, FindDialog::kAnd);
    ChooseType(h, d.Row(1), "撮影日");
    CheckDlgButton(h, FindDialog::kAlbumNames, BST_CHECKED);
    Press(h, FindDialog::kAlbumNames);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Selected(d.Row(i).Item(FindControls::kType)), "名前") << i;
      EXPECT_EQ(SendMessageA(d.Row(i).Item(FindControls::kType), CB_GETCOUNT, 0, 0), 1);
      EXPECT_TRUE(IsWindowVisible(d.Row(i).TextControl()));
    }
    EXPECT_FALSE(Enabled(h, FindDialog::kScope));
    EXPECT_FALSE(Enabled(h, FindDialog::kSubgroups));
    CheckDlgButton(h, FindDialog::kAlbumNames, BST_UNCHECKED);
    Press(h, FindDialog::kAlbumNames);
    EXPECT_EQ(Selected(d.Row(0).Item(FindControls::kType)), "ﾒﾓ");
    EXPECT_EQ(Selected(d.Row(1).Item(FindControls::kType)), "撮影日");
    EXPECT_TRUE(IsWindowVisible(d.Row(1).Item(FindControls::kYear)));
    EXPECT_TRUE(Enabled(h, FindDialog::kScope));

    // The scope is chosen in the combo's drop-down tree: opened with the down key, a node
    // selected, closed with Enter.
    auto choose = [&](int32_t id) {
      GroupTreeCombo* combo = d.ScopeCombo();
      SendMessageA(combo->GetHandle(), WM_KEYDOWN, VK_DOWN, 1);
      GroupTreeView* tree = combo->Popup()->Tree();
      HTREEITEM node = tree->FindNode(id);
      if (!node || !IsWindowVisible(combo->Popup()->GetHandle())) return false;
      TreeView_SelectItem(tree->GetHandle(), node);
      SendMessageA(tree->GetHandle(), WM_KEYDOWN, VK_RETURN, 1);
      ctltest::Pump(0);
      return !IsWindowVisible(combo->Popup()->GetHandle());
    };
    ASSERT_TRUE(choose(album->Id()));
    EXPECT_FALSE(Enabled(h, FindDialog::kSubgroups));
    ASSERT_TRUE(choose(static_cast<int32_t>(group->Id())));
    EXPECT_TRUE(Enabled(h, FindDialog::kSubgroups));
    ASSERT_TRUE(choose(static_cast<int32_t>(kRootGroupId)));
    EXPECT_FALSE(d.WholeCatalog());
    EXPECT_FALSE(Enabled(h, FindDialog::kSubgroups));
    ASSERT_TRUE(choose(kAllFoldersNodeId));
    EXPECT_TRUE(d.WholeCatalog());
    EXPECT_EQ(d.ScopeId(), kRootGroupId);
    EXPECT_TRUE(Enabled(h, FindDialog::kSubgroups));
  });
}

// The conditions of the last OK come back row by row; the years 1849 and 2251 are not taken.
TEST_F(FindDialogTest, LastConditionsRestoredAndYearRange) {
  EXPECT_TRUE(Open(group->Id(), [&](HWND h, FindDialog& d) {
    SetWindowTextA(d.Row(0).TextControl(), "海");
    SendMessageA(d.Row(0).Item(FindControls::kNegation), CB_SETCURSEL, 1, 0);
    d.SetCurrentRow(0);
    Press(h, FindDialog::kOr);
    ChooseType(h, d.Row(1), "日付");
    d.Row(1).SetDate(FindDate{2003, 5, 10}, kDateOnOrBefore);
    Press(h, IDOK);
  }));
  ASSERT_EQ(conditions.Count(), 2);
  auto* date = dynamic_cast<FindDateCondition*>(conditions.Get(1));
  ASSERT_NE(date, nullptr);
  EXPECT_EQ(date->Combination(), kJoinOr);
  EXPECT_TRUE(date->Date().Equals(FindDate{2003, 5, 10}));
  EXPECT_EQ(date->Mode(), kDateOnOrBefore);
  EXPECT_EQ(dynamic_cast<FindNameCondition*>(conditions.Get(0))->Negation(), 1);

  Open(group->Id(), [&](HWND h, FindDialog& d) {
    EXPECT_EQ(d.ShownRows(), 2);
    EXPECT_EQ(Text(d.Row(0).TextControl()), "海");
    EXPECT_EQ(Selected(d.Row(0).Item(FindControls::kNegation)), "含まない");
    EXPECT_EQ(Selected(d.Row(1).Item(FindControls::kType)), "日付");
    EXPECT_EQ(Text(d.Row(1).Item(FindControls::kLabel)), "または");
    EXPECT_EQ(Selected(d.Row(1).Item(FindControls::kDateMode)), "以前");
    EXPECT_TRUE(d.Row(1).GetDate().Equals(FindDate{2003, 5, 10}));
    for (const char* year : {"1849", "2251"}) {
      SetWindowTextA(d.Row(1).Item(FindControls::kYear), year);
      const uint16_t got = d.Row(1).GetDate().year;
      EXPECT_TRUE(got >= 1850 && got <= 2250) << year << " gave " << got;
    }
      // Two rows on the screen, for a look.
    SetWindowTextA(d.Row(1).Item(FindControls::kYear), "2003");
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    ctltest::Pump(100);
    // A run with SUITE_SCREENSHOT_HOLD set keeps the dialog up for a screen capture.
    if (getenv("SUITE_SCREENSHOT_HOLD")) ctltest::Pump(5000);
  });
}

// Typing a number or choosing from a list never opens the input method: every row's three
// lists and three number fields have no input context, while the text fields keep one.
TEST_F(FindDialogTest, InputMethodOnlyInTheTextFields) {
  SearchHistory().Add("海");  // the rows' combos become their text controls
  Open(group->Id(), [&](HWND, FindDialog& d) {
    for (int i = 0; i < 5; ++i) {
      FindControls& row = d.Row(i);
      for (int off : {FindControls::kType, FindControls::kNegation, FindControls::kDateMode, FindControls::kYear,
                      FindControls::kMonth, FindControls::kDay}) {
        HWND h = row.Item(off);
        HIMC imc = ImmGetContext(h);
        EXPECT_EQ(imc, nullptr) << "row " << i << " offset " << off;
        if (imc) ImmReleaseContext(h, imc);
      }
      HWND edit = FindWindowExA(row.Item(FindControls::kTextCombo), nullptr, "Edit", nullptr);
      ASSERT_NE(edit, nullptr);
      for (HWND h : {row.Item(FindControls::kTextEdit), edit}) {
        HIMC imc = ImmGetContext(h);
        EXPECT_NE(imc, nullptr) << "row " << i;
        if (imc) ImmReleaseContext(h, imc);
      }
    }
  });
}

// The history field keeps the newest words that fit with the final empty string; loading
// reads up to the first empty word and never past the field.
TEST(SearchHistoryTest, StoredFieldKeepsNewestWordsThatFit) {
  SearchHistory().Clear();
  char field[kSearchHistorySize];
  std::memset(field, 'x', sizeof field);
  SaveSearchHistory(field);
  EXPECT_EQ(field[0], 0);
  std::vector<std::string> words;
  for (char c = 'a'; c <= 'e'; ++c) words.push_back(std::string(50, c));  // 51 bytes each
  for (const std::string& w : words) SearchHistory().Add(w);  // a first
  SaveSearchHistory(field);
  EXPECT_EQ(std::string(field), words[0]);
  EXPECT_EQ(std::string(field + 51), words[1]);
  EXPECT_EQ(std::string(field + 102), words[2]);
  EXPECT_EQ(field[153], 0);  // the fourth (ending at 204) does not fit
  EXPECT_EQ(SearchHistory().Count(), 5);  // the list keeps them for the run
  // A word that ends exactly one byte short of the end fits.
  SearchHistory().Clear();
  SearchHistory().Add(std::string(190, 'q'));
  SaveSearchHistory(field);
  EXPECT_EQ(std::strlen(field), 190u);
  EXPECT_EQ(field[191], 0);
  SearchHistory().Clear();
  SearchHistory().Add(std::string(191, 'q'));
  SaveSearchHistory(field);
  EXPECT_EQ(field[0], 0);

  SearchHistory().Clear();
  std::memset(field, 0, sizeof field);
  std::memcpy(field, "ab\0cd\0ab\0\0ef", 12);
  LoadSearchHistory(field);
  ASSERT_EQ(SearchHistory().Count(), 2);
  EXPECT_EQ(SearchHistory().At(0), "cd");
  EXPECT_EQ(SearchHistory().At(1), "ab");
  // A full field without its end mark stops at the field's end.
  SearchHistory().Clear();
  std::memset(field, 'z', sizeof field);
  LoadSearchHistory(field);
  ASSERT_EQ(SearchHistory().Count(), 1);
  EXPECT_EQ(SearchHistory().At(0).size(), kSearchHistorySize);
  SearchHistory().Clear();
}

namespace {
// The open-state notices the input method sends while a hook is set on the thread.
std::vector<bool> gOpenNotices;
HHOOK gNoticeHook = nullptr;
HWND gNoticeWindow = nullptr;
LRESULT CALLBACK RecordOpenNotice(int code, WPARAM wp, LPARAM lp) {
  const CWPSTRUCT* m = reinterpret_cast<const CWPSTRUCT*>(lp);
  if (code == HC_ACTION && m->message == WM_IME_NOTIFY && m->wParam == IMN_SETOPENSTATUS && m->hwnd == gNoticeWindow) {
    HIMC imc = ImmGetContext(m->hwnd);
    // A change may be told more than once: each state is kept once in a row.
    const bool now = imc && ImmGetOpenStatus(imc);
    if (gOpenNotices.empty() || gOpenNotices.back() != now) gOpenNotices.push_back(now);
    if (imc) ImmReleaseContext(m->hwnd, imc);
  }
  return CallNextHookEx(gNoticeHook, code, wp, lp);
}
}  // namespace

// Closing the dialog drops a word still being composed: an open input method is closed and
// opened again (by the dialogs' base), and stays open; a closed one is left alone.
TEST_F(FindDialogTest, ClosingDropsTheCompositionAndKeepsTheInputMethodOpen) {
  for (bool open : {true, false}) {
    gOpenNotices.clear();
    HWND dialog = nullptr;
    Open(group->Id(), [&](HWND h, FindDialog&) {
      dialog = h;
      gNoticeWindow = h;
      HIMC imc = ImmGetContext(h);
      ASSERT_NE(imc, nullptr);
      ImmSetOpenStatus(imc, open);
      ImmReleaseContext(h, imc);
      gNoticeHook = SetWindowsHookExA(WH_CALLWNDPROC, RecordOpenNotice, nullptr, GetCurrentThreadId());
      Press(h, IDCANCEL);
      UnhookWindowsHookEx(gNoticeHook);
    });
    EXPECT_FALSE(IsWindow(dialog));
    const std::vector<bool> want = open ? std::vector<bool>{false, true} : std::vector<bool>{};
    EXPECT_EQ(gOpenNotices, want) << open;
    HWND probe = CreateWindowA("STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HIMC imc = ImmGetContext(probe);
    EXPECT_EQ(imc && ImmGetOpenStatus(imc), open);
    if (imc) ImmReleaseContext(probe, imc);
    DestroyWindow(probe);
  }
}

// The rows' drop-down lists are fitted to the room the screen leaves them at set-up and again
// whenever the dialog moves.
TEST_F(FindDialogTest, DropDownListsRefittedWhenTheDialogMoves) {
  for (int i = 0; i < 90; ++i) SearchHistory().Add("w" + std::to_string(i));
  Open(group->Id(), [&](HWND h, FindDialog& d) {
    HWND combo = d.Row(0).Item(FindControls::kTextCombo);
    ASSERT_TRUE(IsWindowVisible(combo));
    const int items = (int)SendMessageA(combo, CB_GETCOUNT, 0, 0);
    ASSERT_EQ(items, 90);
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    std::vector<int> rooms;
    // At the top of the screen, then with the list's box at the screen's middle (the least room).
    SetWindowPos(h, nullptr, 20, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT atTop;
    GetWindowRect(combo, &atTop);
    for (int y : {0, (int)(desktop.bottom - desktop.top) / 2 - (int)atTop.bottom}) {
      SetWindowPos(h, nullptr, 20, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      RECT closed, dropped;
      GetWindowRect(combo, &closed);
      SendMessageA(combo, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
      const int room = std::max(desktop.bottom - closed.bottom, closed.top - desktop.top);
      ASSERT_LT(room, items * 18);
      rooms.push_back(room);
      // The dropped rectangle is the list below the closed box.
      const int closedHeight = closed.bottom - closed.top;
      EXPECT_EQ(dropped.bottom - dropped.top + closedHeight, FittedComboHeight(closedHeight, items, room)) << y;
    }
    EXPECT_GT(rooms[0] / 18, rooms[1] / 18);  // the two places leave different room
  });
}
