// The error list: what is recorded is shown at the end in one resizable list, one or two
// columns, the single out-of-memory row when recording failed, nothing when nothing was
// recorded; a failure while showing is reported and never thrown.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <new>
#include <string>
#include <vector>

#include "phx/controls/ControlTexts.h"
#include "phx/controls/ControlsTestSupport.h"
#include "phx/controls/ErrorDialog.h"
#include "phx/controls/PhxErrorLog.h"
#include "albumbase/PhxException.h"
#include "platform/classlib/TListWindow.h"
#include "platform/testing/FailingAllocation.h"

namespace {

// What the dialog displayed, copied out while it was open, because the checks run after its
// windows are gone.
struct Shown {
  std::string caption;
  std::vector<std::string> titles;
  std::vector<int> widths;
  int listWidth = 0;
  std::vector<std::vector<std::string>> rows;
};

std::string ItemText(HWND list, int row, int col) {
  // Zeroed first, so a cell that gives no text reads as an empty string.
  char buf[512] = {};
  LVITEMA item{};
  item.iSubItem = col;
  item.pszText = buf;
  item.cchTextMax = sizeof buf;
  ::SendMessageA(list, LVM_GETITEMTEXTA, row, (LPARAM)&item);
  return buf;
}

// Must run while the dialog is open. The column count comes from the list's header control, and
// each cell is then fetched by row and column.
Shown ReadList(HWND dialog) {
  Shown s;
  s.caption = ctltest::WindowText(dialog);
  HWND list = ::GetDlgItem(dialog, kErrorListId);
  RECT cr;
  ::GetClientRect(list, &cr);
  // The client width is kept because it is the width the columns share out.
  s.listWidth = cr.right;
  HWND header = (HWND)::SendMessageA(list, LVM_GETHEADER, 0, 0);
  const int cols = (int)::SendMessageA(header, HDM_GETITEMCOUNT, 0, 0);
  for (int c = 0; c < cols; ++c) {
    char buf[128] = {};
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.pszText = buf;
    col.cchTextMax = sizeof buf;
    ::SendMessageA(list, LVM_GETCOLUMNA, c, (LPARAM)&col);
    s.titles.push_back(buf);
    s.widths.push_back(col.cx);
  }
  const int n = (int)::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0);
  for (int r = 0; r < n; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < cols; ++c) row.push_back(ItemText(list, r, c));
    s.rows.push_back(row);
  }
  return s;
}

// Ends the log (its destructor shows the list) and reads what the list showed.
bool ShowAtEnd(PhxErrorLog* log, Shown& shown) {
  // Deleting the log opens the dialog, so the delete is the modal call. The second callback reads
  // the list first and then posts IDOK; posting lets the callback finish before the dialog closes.
  // The result is false when no dialog came up, and `shown` is then left as it was.
  return ctltest::WhileModal([&] { delete log; },
                             [&](HWND h) {
                               shown = ReadList(h);
                               ::PostMessageA(h, WM_COMMAND, IDOK, 0);
                             });
}

class ErrorList : public ::testing::Test {
 protected:
  void SetUp() override { ctltest::App(); }
};

TEST(ErrorListColumns, WidthsByWeight) {
  // Each share is rounded down on its own: 301 at 1:2 gives 301/3 = 100 and 602/3 = 200, leaving
  // one pixel unused. Two zero weights must give two zero widths rather than a division by zero.
  const struct { int width, w1, w2, first, second; } cases[] = {
      {300, 1, 2, 100, 200}, {301, 1, 2, 100, 200}, {300, 1, 1, 150, 150},
      {300, 0, 0, 0, 0},     {300, 3, 0, 300, 0},   {0, 1, 2, 0, 0}};
  for (const auto& c : cases) {
    int a, b;
    ErrorDialog::ColumnWidths(c.width, c.w1, c.w2, a, b);
    EXPECT_EQ(a, c.first) << c.width << " " << c.w1 << ":" << c.w2;
    EXPECT_EQ(b, c.second) << c.width << " " << c.w1 << ":" << c.w2;
  }
}

// Every way of recording with a name is used once, so the rows prove both the order and where each
// message comes from: a loaded string, a given text or nothing.
TEST_F(ErrorList, TwoColumnsOneRowPerFailureInOrder) {
  auto* log = new PhxErrorLog;
  log->Add("a.jpg", 2001);
  log->AddWithText("表ソ.bmp", "書けません");
  log->Add("b.jpg", -1);    // no id, no text: empty message
  log->Add("c.jpg", 2999);  // no such string: empty message
  log->AddException("例外", "d.jpg");
  log->AddInternalError("e.jpg");
  Shown s;
  ASSERT_TRUE(ShowAtEnd(log, s));
  EXPECT_EQ(s.caption, controltexts::kErrorListCaption);
  EXPECT_EQ(s.titles, (std::vector<std::string>{"ｴﾗｰ名", "ｴﾗｰ内容"}));
  int a, b;
  // The weights 1 and 2 are the log's defaults, applied to the width the list really had.
  ErrorDialog::ColumnWidths(s.listWidth, 1, 2, a, b);
  EXPECT_EQ(s.widths, (std::vector<int>{a, b}));
  const std::vector<std::vector<std::string>> want = {
      {"a.jpg", "読めないファイルです。"},
      {"表ソ.bmp", "書けません"},
      {"b.jpg", ""},
      {"c.jpg", ""},
      {"d.jpg", "例外"},
      {"e.jpg", LoadMessageText(32767)},
  };
  EXPECT_EQ(s.rows, want);
}

TEST_F(ErrorList, OneColumnShowsMessagesUnderTheSecondTitle) {
  auto* log = new PhxErrorLog(false, true);
  // Kind 2 also sets the first column's title, which must not appear here: a log with one column
  // shows the messages under the second title.
  log->SetTitle("%sの登録", 2);
  log->AddCode(2001);
  log->AddText("ひとこと");
  Shown s;
  ASSERT_TRUE(ShowAtEnd(log, s));
  EXPECT_EQ(s.caption, "部品の登録");
  EXPECT_EQ(s.titles, (std::vector<std::string>{"ｴﾗｰ内容"}));
  EXPECT_EQ(s.widths, (std::vector<int>{s.listWidth}));
  EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{"読めないファイルです。"}, {"ひとこと"}}));
}

TEST(ErrorLogTitle, KindWordAndColumn) {
  // -1 and 1 must give the same result, since SetTitle treats every kind other than 0 and 2 as a
  // picture.
  const struct { int kind; const char* caption; const char* column; } cases[] = {
      {-1, "画像の一覧", "画像名"}, {0, "ファイルの一覧", "ﾌｧｲﾙ名"},
      {1, "画像の一覧", "画像名"},  {2, "部品の一覧", "部品名"}};
  for (const auto& c : cases) {
    PhxErrorLog log(true, false);
    log.SetTitle("%sの一覧", c.kind);
    EXPECT_EQ(log.Caption(), c.caption) << c.kind;
    EXPECT_EQ(log.ColumnTitle(0), c.column) << c.kind;
    EXPECT_EQ(log.ColumnTitle(1), "ｴﾗｰ内容");
  }
}

// Two separate reasons for silence: the first log would show itself but is empty, the second has
// an entry but was told not to show when destroyed.
TEST_F(ErrorList, NothingRecordedShowsNothing) {
  Shown s;
  EXPECT_FALSE(ShowAtEnd(new PhxErrorLog, s));
  auto* quiet = new PhxErrorLog(true, false);
  quiet->AddText("x");
  EXPECT_FALSE(ShowAtEnd(quiet, s));
}

// A failed recording stops the log; the list then holds only the out-of-memory row, also
// when no entry was ever recorded.
TEST_F(ErrorList, OutOfMemoryGivesTheSingleRow) {
  for (int before : {0, 2}) {
    auto* log = new PhxErrorLog;
    for (int i = 0; i < before; ++i) log->AddText("fine");
    // Refuses from the next allocation on, which is the one for the new entry inside Record. It is
    // ended before the checks so that they can allocate.
    suitetest::FailAllocationAfter(0);
    log->AddWithText("x.jpg", "a text long enough not to fit in a short string buffer");
    suitetest::StopFailingAllocations();
    EXPECT_TRUE(log->OutOfMemory());
    EXPECT_EQ(log->Count(), before);
    log->AddText("after");  // not recorded any more
    EXPECT_EQ(log->Count(), before);
    Shown s;
    ASSERT_TRUE(ShowAtEnd(log, s)) << before;
    // The log was made with two columns, yet only the message column remains once memory has run
    // out, and the two entries recorded earlier are not listed.
    EXPECT_EQ(s.titles, (std::vector<std::string>{"ｴﾗｰ内容"}));
    EXPECT_EQ(s.rows, (std::vector<std::vector<std::string>>{{controltexts::kErrorOutOfMemory}}));
  }
}

TEST_F(ErrorList, ShownExplicitlyThenCleared) {
  // Not shown when destroyed, so the explicit Show below is the only dialog of this test.
  PhxErrorLog log(true, false);
  log.AddText("one");
  Shown s;
  EXPECT_TRUE(ctltest::WhileModal([&] { log.Show(); },
                                  [&](HWND h) {
                                    s = ReadList(h);
                                    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
                                  }));
  EXPECT_EQ(s.rows.size(), 1u);
  // Show leaves the entries in place; only Clear empties the log.
  log.Clear();
  EXPECT_EQ(log.Count(), 0);
  EXPECT_FALSE(log.HasSomethingToShow());
}

TEST_F(ErrorList, ResizingMovesTheButtonAndStretchesTheList) {
  auto* log = new PhxErrorLog;
  log->AddText("x");
  RECT button0{}, list0{}, button1{}, list1{};
  // Both layouts are measured inside the callback, before and after the resize, because the child
  // windows exist only while the dialog runs.
  ASSERT_TRUE(ctltest::WhileModal([&] { delete log; },
                                  [&](HWND h) {
                                    button0 = ctltest::ChildRect(h, IDOK);
                                    list0 = ctltest::ChildRect(h, kErrorListId);
                                    RECT wr;
                                    ::GetWindowRect(h, &wr);
                                    ::SetWindowPos(h, nullptr, 0, 0, wr.right - wr.left + 40,
                                                   wr.bottom - wr.top + 30,
                                                   SWP_NOMOVE | SWP_NOZORDER);
                                    button1 = ctltest::ChildRect(h, IDOK);
                                    list1 = ctltest::ChildRect(h, kErrorListId);
                                    ::PostMessageA(h, WM_COMMAND, IDOK, 0);
                                  }));
  // Growing the dialog by 40 x 30 moves the button 40 to the right without lowering it, while the
  // list takes up the whole growth in both directions.
  EXPECT_EQ(button1.left - button0.left, 40);
  EXPECT_EQ(button1.top, button0.top);
  EXPECT_EQ((list1.right - list1.left) - (list0.right - list0.left), 40);
  EXPECT_EQ((list1.bottom - list1.top) - (list0.bottom - list0.top), 30);
}

// When the list cannot even be made, the user hears of it by message box (a refused
// allocation with the memory text), the entries are still freed, and the destructor throws
// nothing.
TEST_F(ErrorList, FailureWhileShowingIsReportedNotThrown) {
  // Stands in for the message box during the test, so the report is collected in `texts` instead
  // of waiting for a user.
  ctltest::BoxRecorder boxes;
  auto* log = new PhxErrorLog;
  log->AddText("x");
  bool showed = true;
  EXPECT_NO_THROW({
    showed = ctltest::WhileModal(
        [&] {
          // Switched on inside the modal call, after the log and its entry exist, so the first
          // refusal falls in Show, where the dialog is being made.
          suitetest::FailAllocationAfter(0);
          delete log;
        },
                                 [](HWND h) { ::PostMessageA(h, WM_COMMAND, IDOK, 0); });
    suitetest::StopFailingAllocations();
  });
  // The dialog never opened, so the callback that would close it had nothing to act on.
  EXPECT_FALSE(showed);
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], LoadMessageText(32761));
}

}  // namespace
