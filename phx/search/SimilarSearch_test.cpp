// The similar-picture search dialog driven through its messages, and the run over a
// scratch catalog: the ranked photos in the results album, the reference photo marked,
// other files of the results album pruned, Escape while scoring changing nothing.
#include "phx/search/SimilarSearch.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "phx/controls/GroupTreeCombo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/controls/ControlsTestSupport.h"
#include "phx/core/base/CancelKeyWatch.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/search/FeatureDialog.h"
#include "phx/search/OvQims.h"
#include "platform/classlib/TApplication.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/TXOwl.h"

namespace {

PhxItemInfo* NextEntry(PhxItemInfo* e) { return static_cast<PhxItemInfo*>(e->Next()); }

void Click(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  SendMessageA(button, BM_CLICK, 0, 0);
}
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
// Chooses the range in the combo's drop-down tree by a node's text: opened with the down
// key, the node selected, closed with Enter.
HTREEITEM NodeByText(HWND tree, HTREEITEM first, const std::string& text) {
  for (HTREEITEM i = first; i; i = TreeView_GetNextSibling(tree, i)) {
    char buf[300] = {};
    TVITEMA it{};
    it.mask = TVIF_TEXT | TVIF_HANDLE;
    it.hItem = i;
    it.pszText = buf;
    it.cchTextMax = sizeof buf;
    SendMessageA(tree, TVM_GETITEMA, 0, (LPARAM)&it);
    if (text == buf) return i;
    if (HTREEITEM below = NodeByText(tree, TreeView_GetChild(tree, i), text)) return below;
  }
  return nullptr;
}
void SelectRange(HWND dialog, const std::string& text) {
  auto* combo = dynamic_cast<GroupTreeCombo*>(TWindow::GetWindowPtr(GetDlgItem(dialog, kFeatureRange)));
  ASSERT_NE(combo, nullptr);
  SendMessageA(combo->GetHandle(), WM_KEYDOWN, VK_DOWN, 1);
  ASSERT_TRUE(IsWindowVisible(combo->Popup()->GetHandle()));
  HWND tree = combo->Popup()->Tree()->GetHandle();
  HTREEITEM node = NodeByText(tree, TreeView_GetRoot(tree), text);
  if (!node) ADD_FAILURE() << "no range " << text;
  if (node) TreeView_SelectItem(tree, node);
  SendMessageA(tree, WM_KEYDOWN, VK_RETURN, 1);
  ctltest::Pump(0);
  EXPECT_FALSE(IsWindowVisible(combo->Popup()->GetHandle()));
}

class SimilarSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ctltest::App();
    ResetPreferenceDefaults();
    // 0 is the reference; 1 and 2 are close to it (1 closer), 3 and 4 far.
    const uint32_t colours[5] = {0x804020, 0x824222, 0x8A4A2A, 0x20C0F0, 0xF0F0F0};
    for (int i = 0; i < 5; ++i) {
      const uint32_t c = colours[i];
      catalogtest::WriteBmp24(File(i), 16, 12, [c](int x, int y) { return x < 8 ? c : (y < 6 ? 0x102030 : c); });
    }
    photos = catalog.NewFolderAlbum("写真", folder.c_str(), nullptr);
    ASSERT_EQ(photos->Items().Count(), 5);
    other = catalog.NewReferenceAlbum();
    other->SetName("参照");
    other->AddPictureWithInfo(File(0).c_str(), "", PhxKeyword(), 0);  // the reference's own file
    other->AddPictureWithInfo(File(4).c_str(), "", PhxKeyword(), 0);
  }
  void TearDown() override {
    SetSearchView(nullptr);
    StopCancelKeyWatch();
    SetSimilarResultsView(nullptr);
  }

  std::string File(int i) const { return folder + "\\" + std::to_string(i) + ".bmp"; }
  PhxItemInfo* Photo(int i) {
    for (PhxItemInfo* e = photos->Items().First(); e; e = NextEntry(e))
      if (std::to_string(i) + ".bmp" == e->Record().name) return e;
    return nullptr;
  }
  void UseRange(int32_t id, uint8_t subgroups, uint8_t all) {
    WriteSimilarRange(GetPreferenceBlocks().search, SimilarRange{subgroups, id, all});
  }
  // The results album's entries: "name" or "name*" for a found entry, in album order.
  std::vector<std::string> Results() {
    std::vector<std::string> out;
    PhxCategory* results = FindResultsAlbum(catalog);
    if (!results) return out;
    // Albums the search loaded are written and dropped again: read what was written.
    const bool fromFile = results->Items().Count() == 0;
    if (fromFile) results->ReadIndexFile(results->GetItemFilePath());
    for (PhxItemInfo* e = results->Items().First(); e; e = NextEntry(e))
      out.push_back(std::string(e->Record().name) + ((e->Record().flags & kItemFound) ? "*" : ""));
    if (fromFile) {
      results->DeleteAllItems();
      results->SetChanged(false);
    }
    return out;
  }

  catalogtest::CatalogPlace place;
  std::unique_ptr<XTDList> formats = catalogtest::ProgramFormats();
  PhxData catalog{place.Folders(), formats.get()};
  std::string folder = place.Folder("写真");
  PhxCategory* photos = nullptr;
  PhxCategory* other = nullptr;
};

// Sorts the results album's entries as the pane would show them.
class OrderView : public SimilarResultsView {
 public:
  void ShowInScoreOrder(PhxCategory& results, ScoreList& list) override {
    FoundItems items;
    for (PhxItemInfo* e = results.Items().First(); e; e = NextEntry(e)) AppendFound(items, e);
    PhxFeatureSorter(items, list).Sort();
    for (int i = 0; i < items.Count(); ++i) order.push_back(items.At(i)->Record().name);
  }
  std::vector<std::string> order;
};
class WindowedResults : public SearchView {
 public:
  bool HasAlbumWindow(PhxCategory&) override { return true; }
};
// Only the album the search starts from has a window (its entries stay in memory).
class WindowedAlbum : public SearchView {
 public:
  explicit WindowedAlbum(PhxCategory* album) : album_(album) {}
  bool HasAlbumWindow(PhxCategory& album) override { return &album == album_; }

 private:
  PhxCategory* album_;
};

}  // namespace

TEST_F(SimilarSearchTest, DialogPresetsChecksAndCount) {
  GetPreferenceBlocks().similarSearch.checks[0] = 0;
  bool stayed = false;
  ctltest::BoxRecorder boxes;
  FeatureDialog dialog(nullptr, catalog, photos);
  int result = 0;
  ASSERT_TRUE(ctltest::WhileModal([&] { result = dialog.Execute(); }, [&](HWND d) {
    EXPECT_EQ(ctltest::WindowText(d), "類似検索");
    EXPECT_EQ(ctltest::WindowText(GetDlgItem(d, kFeatureCount)), "20");
    EXPECT_EQ(SendDlgItemMessageA(d, kFeatureCountUpDown, UDM_GETRANGE32, 0, 0), 0);
    // 人物: features 0, 1 and 4, all disabled.
    EXPECT_TRUE(Checked(d, kFeaturePerson));
    const bool person[5] = {true, true, false, false, true};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(Checked(d, kFeatureCheckFirst + i), person[i]) << i;
      EXPECT_FALSE(Enabled(d, kFeatureCheckFirst + i));
    }
    Click(d, kFeatureBuilding);
    EXPECT_TRUE(Checked(d, kFeatureCheckFirst + 2));
    EXPECT_FALSE(Checked(d, kFeatureCheckFirst + 0));
    // その他 shows the stored checks (all off here) and refuses OK without one.
    Click(d, kFeatureOther);
    for (int i = 0; i < 5; ++i) {
      EXPECT_FALSE(Checked(d, kFeatureCheckFirst + i));
      EXPECT_TRUE(Enabled(d, kFeatureCheckFirst + i));
    }
    Click(d, IDOK);
    stayed = IsWindow(d) && IsWindowVisible(d);
    Click(d, kFeatureCheckFirst + 3);
    Click(d, kFeatureLandscape);
    Click(d, kFeatureOther);  // the checks made under その他 come back
    EXPECT_TRUE(Checked(d, kFeatureCheckFirst + 3));
    SetWindowTextA(GetDlgItem(d, kFeatureCount), "100");
    Click(d, IDOK);
  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"検索条件の詳細を選択してください。"});
  EXPECT_EQ(result, IDOK);
  const SimilarSearchSettings& s = GetPreferenceBlocks().similarSearch;
  EXPECT_EQ(s.count, 100);
  EXPECT_EQ(s.preset, 3);
  EXPECT_EQ(std::vector<int32_t>(s.checks, s.checks + 5), (std::vector<int32_t>{0, 0, 0, 1, 0}));
}

TEST_F(SimilarSearchTest, DialogCountAndRangeAtOkCancelKeepsAll) {
  struct Case {
    const char* typed;
    int32_t count;
  } cases[] = {{"1", 1}, {"37", 37}, {"100", 100}};
  for (const Case& c : cases) {
    FeatureDialog dialog(nullptr, catalog, photos);
    ctltest::WhileModal([&] { dialog.Execute(); }, [&](HWND d) {
      SetWindowTextA(GetDlgItem(d, kFeatureCount), c.typed);
      Click(d, IDOK);
    });
    EXPECT_EQ(GetPreferenceBlocks().similarSearch.count, c.count) << c.typed;
  }

  PhxGroup* group = catalog.GetOrAddGroup(catalog.AlbumTreeRoot(), "旅行");
  FeatureDialog dialog(nullptr, catalog, photos);
  ctltest::WhileModal([&] { dialog.Execute(); }, [&](HWND d) {
    EXPECT_FALSE(Enabled(d, kFeatureSubgroups));  // an album
    SelectRange(d, "旅行");
    EXPECT_TRUE(Enabled(d, kFeatureSubgroups));
    SelectRange(d, "すべての分類");
    EXPECT_FALSE(Enabled(d, kFeatureSubgroups));  // the root chosen as a node
    SelectRange(d, "ﾌｫﾙﾀﾞ");                      // the whole catalog
    EXPECT_TRUE(Enabled(d, kFeatureSubgroups));
    Click(d, kFeatureSubgroups);
    Click(d, IDOK);
  });
  SimilarRange r = ReadSimilarRange(GetPreferenceBlocks().search);
  EXPECT_EQ(r.scopeId, (int32_t)catalog.Root()->Id());
  EXPECT_EQ(r.allAlbums, 1);
  EXPECT_EQ(r.includeSubgroups, 1);
  EXPECT_EQ(GetPreferenceBlocks().search[259], 0x00);  // the id stands unaligned at 259
  EXPECT_EQ(GetPreferenceBlocks().search[261], 0x10);

  FeatureDialog again(nullptr, catalog, photos);
  ctltest::WhileModal([&] { again.Execute(); }, [&](HWND d) {
    EXPECT_TRUE(Checked(d, kFeatureSubgroups));
    SelectRange(d, "旅行");
    Click(d, kFeatureOther);
    Click(d, IDCANCEL);
  });
  r = ReadSimilarRange(GetPreferenceBlocks().search);
  EXPECT_EQ(r.allAlbums, 1);
  EXPECT_EQ(GetPreferenceBlocks().similarSearch.preset, 0);
  (void)group;
}

// The library's boxes, recorded and answered with OK.
std::vector<std::string> gLibraryBoxes;
int RecordLibraryBox(HWND, const char* text, const char*, UINT) {
  gLibraryBoxes.push_back(text ? text : "");
  return IDOK;
}

// A count outside 1 to 100 is refused with the range, the field selected to be typed over,
// and the dialog stays with nothing kept; a count within it is then taken.
TEST_F(SimilarSearchTest, DialogRefusesACountOutsideItsRange) {
  gLibraryBoxes.clear();
  const TMessageBoxHook old = SetClasslibMessageBoxHook(RecordLibraryBox);
  GetPreferenceBlocks().similarSearch.count = 20;
  const char* const refused[] = {"500", "999", "101", "0", ""};
  std::vector<std::string> told;
  FeatureDialog dialog(nullptr, catalog, photos);
  int result = 0;
  ctltest::WhileModal([&] { result = dialog.Execute(); }, [&](HWND d) {
    HWND field = GetDlgItem(d, kFeatureCount);
    for (const char* typed : refused) {
      gLibraryBoxes.clear();
      SetWindowTextA(field, typed);
      Click(d, IDOK);
      told.push_back(gLibraryBoxes.size() == 1 ? gLibraryBoxes[0] : "");
      EXPECT_TRUE(IsWindowVisible(d)) << typed;
      EXPECT_EQ(GetFocus(), field) << typed;
      DWORD from = 1, to = 0;
      SendMessageA(field, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
      EXPECT_EQ(from, 0u) << typed;
      EXPECT_EQ(to, (DWORD)std::string(typed).size()) << typed;
      EXPECT_EQ(GetPreferenceBlocks().similarSearch.count, 20) << typed;
    }
    SetWindowTextA(field, "42");
    Click(d, IDOK);
  });
  SetClasslibMessageBoxHook(old);
  EXPECT_EQ(told, std::vector<std::string>(std::size(refused), "1 から 100 までの値を入力してください。"));
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(GetPreferenceBlocks().similarSearch.count, 42);
}

TEST_F(SimilarSearchTest, ResultsInScoreOrderWithTheReferenceMarked) {
  GetPreferenceBlocks().similarSearch.count = 2;
  GetPreferenceBlocks().similarSearch.preset = 3;
  std::fill(GetPreferenceBlocks().similarSearch.checks, GetPreferenceBlocks().similarSearch.checks + 5, 1);
  UseRange(photos->Id(), 0, 0);
  // A results album holding photos the list will not hold: they are pruned.
  PhxCategory* results = GetResultsAlbum(catalog);
  ASSERT_NE(results, nullptr);
  results->AddPictureWithInfo(File(3).c_str(), "", PhxKeyword(), 0);
  results->AddPictureWithInfo(File(2).c_str(), "", PhxKeyword(), 0);
  OrderView order;
  WindowedResults windows;
  SetSimilarResultsView(&order);
  SetSearchView(&windows);
  SearchFromPhoto(Photo(0), photos);
  EXPECT_EQ(Results(), (std::vector<std::string>{"0.bmp*", "1.bmp", "2.bmp"}));
  EXPECT_EQ(order.order, (std::vector<std::string>{"0.bmp", "1.bmp", "2.bmp"}));

  // The results album as the range: the photos it holds among the best stay the same
  // entries (memo and all), the others go; count 1 keeps the reference and the best.
  PhxItemInfo* first = results->Items().First();
  PhxItemInfo* second = NextEntry(first);
  second->SetMemo("メモ");
  GetPreferenceBlocks().similarSearch.count = 1;
  UseRange(results->Id(), 0, 0);
  order.order.clear();
  SearchFromPhoto(first, results);
  SetSearchView(nullptr);
  EXPECT_EQ(Results(), (std::vector<std::string>{"0.bmp*", "1.bmp"}));
  EXPECT_EQ(results->Items().First(), first);
  EXPECT_EQ(NextEntry(first), second);
  EXPECT_EQ(second->Memo(), "メモ");
  EXPECT_EQ(order.order, (std::vector<std::string>{"0.bmp", "1.bmp"}));
}

TEST_F(SimilarSearchTest, RangeOfGroups) {
  // The album tree holds the reference album "参照": the reference's twin, photo 4 and a
  // photo of another folder.
  const std::string elsewhere = place.Folder("他") + "\\5.bmp";
  catalogtest::WriteBmp24(elsewhere, 16, 12, [](int, int) { return 0x804028u; });
  ASSERT_NE(other->AddPictureWithInfo(elsewhere.c_str(), "", PhxKeyword(), 0), nullptr);
  GetPreferenceBlocks().similarSearch.count = 5;
  WindowedAlbum windows(photos);
  SetSearchView(&windows);
  const int32_t root = (int32_t)catalog.Root()->Id();
  struct Case {
    const char* what;
    int32_t id;
    uint8_t subgroups, all;
    std::vector<std::string> results;
  } cases[] = {
      {"the album tree's root", (int32_t)catalog.AlbumTreeRoot()->Id(), 0, 0, {"0.bmp*", "4.bmp", "5.bmp"}},
      {"an album that is gone", 0x0FFFFF, 0, 0, {"0.bmp*"}},
      {"すべての分類 alone: the root's own albums", root, 0, 1, {"0.bmp*", "1.bmp", "2.bmp", "3.bmp", "4.bmp"}},
      {"すべての分類 with sub-groups: not the album tree", root, 1, 1, {"0.bmp*", "1.bmp", "2.bmp", "3.bmp", "4.bmp"}},
      {"the root as a node: every sub-group", root, 0, 0, {"0.bmp*", "1.bmp", "2.bmp", "3.bmp", "4.bmp", "5.bmp"}},
  };
  for (const Case& c : cases) {
    UseRange(c.id, c.subgroups, c.all);
    SearchFromPhoto(Photo(0), photos);
    std::vector<std::string> got = Results();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.results) << c.what;
  }
}

TEST_F(SimilarSearchTest, EscapeWhileScoringLeavesTheResultsAlbum) {
  WindowedAlbum windows(photos);
  SetSearchView(&windows);
  UseRange(photos->Id(), 0, 0);
  SearchFromPhoto(Photo(0), photos);
  const std::vector<std::string> before = Results();
  ASSERT_FALSE(before.empty());
  // Escape goes down at the first message the search pumps once the watch runs (it pumps
  // between photos): a message posted to the thread comes back, posted again, until then. (A
  // timer came too late on a quick machine: after the photos were scored.)
  static const UINT kPress = WM_APP + 71;
  static HHOOK hook;
  hook = SetWindowsHookExA(WH_GETMESSAGE, [](int code, WPARAM remove, LPARAM lp) -> LRESULT {
    const MSG& m = *reinterpret_cast<const MSG*>(lp);
    if (code >= 0 && remove == PM_REMOVE && m.message == kPress && !m.hwnd) {
      if (IsCancelKeyWatched()) SetCancelKeyPressed(true);
      else PostThreadMessageA(GetCurrentThreadId(), kPress, 0, 0);
    }
    return CallNextHookEx(hook, code, remove, lp);
  }, nullptr, GetCurrentThreadId());
  ASSERT_NE(nullptr, hook);
  PostThreadMessageA(GetCurrentThreadId(), kPress, 0, 0);
  GetPreferenceBlocks().similarSearch.preset = 1;
  try {
    SearchFromPhoto(Photo(1), photos);
    ADD_FAILURE() << "not cancelled";
  } catch (const TXOwl& e) {
    EXPECT_EQ(e.why(), "類似検索を中止しました。");
  }
  UnhookWindowsHookEx(hook);
  EXPECT_FALSE(IsCancelKeyWatched());
  EXPECT_EQ(Results(), before);
}

// A photo that cannot be scored still moves the gauge: it ends on the album's count. The
// library is bound once the reference is scored; from then on it refuses the second photo.
OvQims::SetCalcValueByDib gRealCalc = nullptr;
int gCalcCalls = 0;
int32_t WINAPI CalcFailingTheSecond(QimsSet* set, const BITMAPINFO* header, const void* bits) {
  return ++gCalcCalls == 2 ? 1 : gRealCalc(set, header, bits);
}

TEST_F(SimilarSearchTest, GaugeReachesTheCountPastAPhotoThatCannotBeScored) {
  class GaugeView : public WindowedAlbum {
   public:
    using WindowedAlbum::WindowedAlbum;
    bool HasAlbumWindow(PhxCategory& album) override {
      OvQims& lib = GetOvQims();
      if (lib.IsLoaded() && lib.setCalcValueByDib != CalcFailingTheSecond) {
        gRealCalc = lib.setCalcValueByDib;
        gCalcCalls = 0;
        lib.setCalcValueByDib = CalcFailingTheSecond;
      }
      return WindowedAlbum::HasAlbumWindow(album);
    }
    void AlbumGaugeStepped(PhxCategory& album, int position, int total) override {
      if (position > total) ADD_FAILURE() << position << " of " << total;
      last[&album] = position;
      totals[&album] = total;
    }
    std::map<PhxCategory*, int> last, totals;
  } view(photos);
  SetSearchView(&view);
  UseRange(photos->Id(), 0, 0);
  // The photo that could not be scored is listed once the run ends.
  std::string listTitle;
  EXPECT_TRUE(ctltest::WhileModal([&] { SearchFromPhoto(Photo(0), photos); }, [&](HWND d) {
    listTitle = ctltest::WindowText(d);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  }));
  EXPECT_FALSE(listTitle.empty());
  if (GetOvQims().IsLoaded() && GetOvQims().setCalcValueByDib == CalcFailingTheSecond)
    GetOvQims().setCalcValueByDib = gRealCalc;
  EXPECT_GE(gCalcCalls, 2);
  EXPECT_EQ(view.totals[photos], 5);
  EXPECT_EQ(view.last[photos], 5);
  const std::vector<std::string> got = Results();
  EXPECT_EQ(got.size(), 4u);  // the reference and the three photos scored
}
