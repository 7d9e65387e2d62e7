// The customisation sheet driven through its windows: tabs, the lists from the layout,
// the buttons, drags between the lists (the separator copies, a full bar list refuses), and
// what Cancel and OK store.
#include "phx/controls/BarCustomize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "phx/controls/BarCommands.h"
#include "phx/controls/BarsTestFixture.h"
#include "phx/core/base/HelpContext.h"
#include "albumbase/PhxEnvironment.h"
#include "platform/testing/SuiteTest.h"

namespace {

using barstest::BarsFixture;

// The handler takes no argument, so a file-level counter is how the tests see how often OK asked
// for a rebuild. SetUp zeroes it.
int gRebuilds = 0;
void CountRebuild() { ++gRebuilds; }

// Owns the sheet under test through the raw pointer below. A test that opens a second sheet must
// delete the first one itself, because Open overwrites the pointer without looking at it.
class Customise : public BarsFixture {
 protected:
  void SetUp() override {
    BarsFixture::SetUp();
    ResetBarLayout();
    gRebuilds = 0;
    SetBarRebuildHandler(CountRebuild);
  }
  void TearDown() override {
    SetBarRebuildHandler(nullptr);
    // A sheet that still has a window is closed before its object is deleted, and both happen
    // before the base fixture takes down the frame the sheet was given as parent.
    if (sheet && sheet->GetHandle()) sheet->Destroy(IDCANCEL);
    delete sheet;
    BarsFixture::TearDown();
  }
  PhxCustomSheet* Open(int first) {
    sheet = new PhxCustomSheet(frame, first);
    sheet->Create();
    ::ShowWindow(sheet->GetHandle(), SW_SHOW);
    ::SetWindowPos(sheet->GetHandle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::UpdateWindow(sheet->GetHandle());
    return sheet;
  }
  std::string TabText(int i) {
    char text[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(::GetDlgItem(sheet->GetHandle(), 19801), TCM_GETITEMA, i, (LPARAM)&item);
    return text;
  }
  // Drags item `index` of `from` and lets it go over `to`, below its last row.
  void Drag(PhxCustomPage* page, HWND from, int index, HWND to) {
    // No real mouse is involved: the page gets the notification its list would send, then the move
    // and the button release. The start point lies 5 and 3 pixels inside the item, in the list's
    // own coordinates.
    RECT item{};
    ListView_GetItemRect(from, index, &item, LVIR_BOUNDS);
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = from;
    nm.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(from);
    nm.hdr.code = LVN_BEGINDRAG;
    nm.iItem = index;
    nm.ptAction = POINT{item.left + 5, item.top + 3};
    ::SendMessageA(page->GetHandle(), WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
    // A failed assertion leaves this helper only; the calling test goes on with its next line.
    ASSERT_TRUE(page->Dragging()) << "the list makes a drag picture";
    RECT r;
    ::GetClientRect(to, &r);
    // The middle of the target, 4 pixels above its lower edge. The point is then mapped to the
    // page's client area, since the mouse messages go to the page and not to the list.
    POINT p{r.right / 2, r.bottom - 4};
    ::MapWindowPoints(to, page->GetHandle(), &p, 1);
    ::SendMessageA(page->GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    ::SendMessageA(page->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_FALSE(page->Dragging());
  }
  bool Enabled(PhxCustomPage* page, int id) { return ::IsWindowEnabled(::GetDlgItem(page->GetHandle(), id)) != 0; }
  PhxCustomSheet* sheet = nullptr;
};

TEST_F(Customise, TabsAndTheFirstPage) {
  Open(0);
  EXPECT_EQ("コマンドバー", TabText(0));
  EXPECT_EQ("ツールバー", TabText(1));
  EXPECT_EQ(0, sheet->CurrentPage());
  EXPECT_TRUE(::IsWindowVisible(sheet->Page(0)->GetHandle()));
  EXPECT_FALSE(::IsWindowVisible(sheet->Page(1)->GetHandle()));
  sheet->Destroy(IDCANCEL);
  // The first sheet is deleted here because Open is about to replace the pointer, and TearDown
  // deletes just the last one.
  delete sheet;
  Open(1);
  EXPECT_EQ(1, sheet->CurrentPage());
  EXPECT_TRUE(::IsWindowVisible(sheet->Page(1)->GetHandle()));
}

TEST_F(Customise, ListsFromTheLayoutAndTheButtons) {
  Open(1);
  PhxCustomPage* tool = sheet->Page(1);
  PhxCustomPage* command = sheet->Page(0);
  const std::vector<int> bar = tool->BarSlots();
  // The 21 entries are 16 commands and five separators, a separator being slot 0 on this page.
  const std::vector<int> expected = {1, 2, 3, 4, 0, 5, 6, 0, 7, 8, 0, 9, 10, 0, 11, 12, 13, 14, 0, 15, 16};
  EXPECT_EQ(expected, bar);
  const std::vector<int> available = tool->AvailableSlots();
  ASSERT_FALSE(available.empty());
  EXPECT_EQ(0, available[0]);  // the separator, always first
  // 59 counts the separator and 58 commands. With 16 commands on the bar, 42 commands and the
  // separator are left, which makes 43.
  EXPECT_EQ(59u - 16u, available.size());
  // On the command-bar page slot 0 is an ordinary command, so it occurs once and leaves the
  // available list like the others.
  EXPECT_EQ(std::vector<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23}), command->BarSlots());

  // "全追加" on the tool-bar page leaves only the separator: the button goes off.
  ::SendMessageA(tool->GetHandle(), WM_COMMAND, MAKEWPARAM(19905, BN_CLICKED), 0);
  // The 16 commands already there and the 42 added make 58, so none of the five separators is left
  // on the bar.
  EXPECT_EQ(58u, tool->BarSlots().size());
  EXPECT_EQ(std::vector<int>{0}, tool->AvailableSlots());
  EXPECT_FALSE(Enabled(tool, 19905));
  EXPECT_TRUE(Enabled(tool, 19906));
  ::SendMessageA(command->GetHandle(), WM_COMMAND, MAKEWPARAM(20005, BN_CLICKED), 0);
  EXPECT_EQ(25u, command->BarSlots().size());
  EXPECT_FALSE(Enabled(command, 20005));
  ::SendMessageA(command->GetHandle(), WM_COMMAND, MAKEWPARAM(20006, BN_CLICKED), 0);
  EXPECT_TRUE(command->BarSlots().empty());
  // The buttons follow the lists: an emptied bar can be filled again but has nothing more to
  // remove.
  EXPECT_TRUE(Enabled(command, 20005));
  EXPECT_FALSE(Enabled(command, 20006));
  ::SendMessageA(tool->GetHandle(), WM_COMMAND, MAKEWPARAM(19907, BN_CLICKED), 0);
  EXPECT_EQ(expected, tool->BarSlots());
}

TEST_F(Customise, SeparatorCopiesAndAFullBarList) {
  Open(1);
  PhxCustomPage* tool = sheet->Page(1);
  // Dropped below the visible rows of a longer list: after the last row of its page.
  HWND list = tool->BarList();
  // The index just past the last fully visible row, where a drop near the lower edge lands. The
  // assertion below makes sure the list is longer than its page, or the drop would go to the end
  // instead.
  const int after = ListView_GetTopIndex(list) + ListView_GetCountPerPage(list);
  ASSERT_LT(after, 21);
  Drag(tool, tool->AvailableList(), 0, list);
  Drag(tool, tool->AvailableList(), 0, list);
  std::vector<int> bar = tool->BarSlots();
  ASSERT_EQ(23u, bar.size());
  // Both drops aim at the same place, so the second copy is inserted at that index and pushes the
  // first one down by one.
  EXPECT_EQ(0, bar[after]);
  EXPECT_EQ(0, bar[after + 1]);
  EXPECT_EQ(7, (int)std::count(bar.begin(), bar.end(), 0));  // five and two copies
  EXPECT_EQ(0, tool->AvailableSlots()[0]);  // still available
  // A separator dropped back on the available list goes away.
  Drag(tool, tool->BarList(), after, tool->AvailableList());
  EXPECT_EQ(22u, tool->BarSlots().size());
  const std::vector<int> available = tool->AvailableSlots();
  EXPECT_EQ(1, (int)std::count(available.begin(), available.end(), 0));

  // Fill the bar list to the record's 70 entries: the next drop is refused.
  ::SendMessageA(tool->GetHandle(), WM_COMMAND, MAKEWPARAM(19905, BN_CLICKED), 0);
  // Adding all gives 58 entries, so 12 separators reach 70. The limit of 20 rounds ends the loop
  // if drops stop being accepted.
  for (int i = 0; i < 20 && tool->BarSlots().size() < 70u; ++i) Drag(tool, tool->AvailableList(), 0, tool->BarList());
  ASSERT_EQ(70u, tool->BarSlots().size());
  EXPECT_FALSE(tool->DropAllowed(tool->AvailableList(), tool->BarList()));
  // The drag itself still starts and ends as usual; the refusal shows in the unchanged count.
  Drag(tool, tool->AvailableList(), 0, tool->BarList());
  EXPECT_EQ(70u, tool->BarSlots().size());
  EXPECT_TRUE(tool->DropAllowed(tool->BarList(), tool->BarList()));  // rearranging still works
  sheet->CmOk();
  EXPECT_EQ(70, GetBarLayout().toolCount);
  EXPECT_TRUE(IsBarLayoutSound(GetBarLayout()));
}

TEST_F(Customise, CancelKeepsOkStores) {
  // A copy by value, since GetBarLayout hands out the live record that OK writes to.
  const BarLayoutRecord before = GetBarLayout();
  Open(0);
  PhxCustomPage* command = sheet->Page(0);
  Drag(command, command->BarList(), 2, command->AvailableList());
  // One of the default 14 entries was dragged off, which leaves 13.
  EXPECT_EQ(13u, command->BarSlots().size());
  sheet->CmCancel();
  // Compares the whole record, including the entries beyond the counts, so a stray write there
  // would be caught too.
  EXPECT_EQ(0, std::memcmp(&before, &GetBarLayout(), sizeof before));
  EXPECT_EQ(0, gRebuilds);
  delete sheet;

  Open(0);
  sheet->CmOk();  // nothing changed: no rebuild
  EXPECT_EQ(0, gRebuilds);
  EXPECT_EQ(0, std::memcmp(&before, &GetBarLayout(), sizeof before));
  delete sheet;

  Open(0);
  command = sheet->Page(0);
  Drag(command, command->BarList(), 2, command->AvailableList());
  Drag(command, command->BarList(), 0, command->BarList());  // the help button further down
  const std::vector<int> shown = command->BarSlots();
  // Moving an entry within its own list changes the order but not the count.
  ASSERT_EQ(13u, shown.size());
  EXPECT_NE(0, shown[0]);
  EXPECT_EQ(1, (int)std::count(shown.begin(), shown.end(), 0));
  sheet->CmOk();
  EXPECT_EQ(1, gRebuilds);
  const BarLayoutRecord& after = GetBarLayout();
  EXPECT_EQ(13, after.commandCount);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(shown[i], after.command[i]) << i;
  EXPECT_EQ(before.command[13], after.command[13]);  // beyond the count: as it was
  // The tool-bar page was not touched, so its count is still the default 21.
  EXPECT_EQ(21, after.toolCount);
}

}  // namespace

namespace {
// The command and data of the help calls, in order, so that the test can compare the whole
// sequence at the end.
std::vector<std::pair<UINT, ULONG_PTR>> gHelpCalls;
BOOL RecordSheetHelp(HWND, const char*, UINT command, ULONG_PTR data) {
  gHelpCalls.push_back({command, data});
  return TRUE;
}
}  // namespace

// Help shows the topic of the page shown; the sheet's end closes the help of both topics.
TEST_F(Customise, HelpFollowsThePageShown) {
  suitetest::TempFolder dir("ﾍﾙﾌﾟ");
  SetProgramFilePath(dir.File("PHX.EXE").c_str());
  suitetest::WriteAll(dir.File("PHX.HLP"), "?", 1);
  // From here on help requests end in the recorder instead of opening a help window.
  SetHelpEngine(RecordSheetHelp);
  gHelpCalls.clear();
  Open(0);
  EXPECT_EQ(9161u, sheet->HelpTopic(0));
  EXPECT_EQ(9162u, sheet->HelpTopic(1));
  ::SendMessageA(sheet->GetHandle(), WM_COMMAND, 9, 0);
  // The pages are switched directly, without a click on the tab, so the second help command must
  // pick its topic from the page shown at that moment.
  sheet->ShowPage(0, false);
  sheet->ShowPage(1, true);
  ::SendMessageA(sheet->GetHandle(), WM_COMMAND, 9, 0);
  sheet->Destroy(IDCANCEL);
  // Two topics were opened, so the sheet's end sends HELP_QUIT twice, once for each.
  const std::vector<std::pair<UINT, ULONG_PTR>> want = {
      {HELP_CONTEXT, 9161}, {HELP_CONTEXT, 9162}, {HELP_QUIT, 0}, {HELP_QUIT, 0}};
  EXPECT_EQ(want, gHelpCalls);
  // Both settings are global and outlive the test, so they are cleared before the next one runs.
  SetHelpEngine(nullptr);
  SetProgramFilePath(nullptr);
}
