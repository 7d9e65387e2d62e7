// The registration dialog driven through its messages on a fixture tree: what the search
// lists and in which order, what registering makes in the catalog, stopping, restarting,
// ignored requests, closing during work, preset mode, the texts and the list's columns and
// sort keys, and the dialog's answers while a large tree is searched.
#include "phx/dialogs/RegisterFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "phx/controls/ControlsTestSupport.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxPath.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/EntryWorkers.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/dialogs/DialogsHost.h"
#include "phx/dialogs/RegisterTestTree.h"
#include "platform/classlib/TApplication.h"
#include "phx/imaging/PhxParts.h"
#include "platform/testing/SuiteTest.h"

namespace {

struct Row {
  std::string name, folder, kind, count;
  bool operator==(const Row& o) const {
    return name == o.name && folder == o.folder && kind == o.kind && count == o.count;
  }
};
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.name << "|" << r.folder << "|" << r.kind << "|" << r.count << "}";
}

class RegisterFoldersTest : public ::testing::Test {
 protected:
  RegisterFoldersTest() : formats(catalogtest::ProgramFormats()), tree(place.Folder("写真ソ")) {
    ctltest::App();
    FDialog::ResetProcessState();
    SetDialogFormats(formats.get());
    catalog = std::make_unique<PhxData>(place.Folders(), formats.get());
    host.formats = formats.get();
    host.isShownAlbum = [this](const char* path) {
      EXPECT_EQ(GetCurrentThreadId(), windowThread) << "catalog asked off the window thread";
      PhxCategory* album = catalog->FindAlbumByPath(path);
      return album && album->IsShown();
    };
    host.registerPath = [this](const char* path) {
      EXPECT_EQ(GetCurrentThreadId(), windowThread) << "registration off the window thread";
      registered.push_back(path);
      if (registerDelayMs) Sleep(registerDelayMs);
      if (GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY)
        catalog->NewFolderAlbum(GetLastComponent(path).c_str(), path, nullptr);
    };
  }
  ~RegisterFoldersTest() override {
    for (auto& d : dialogs)
      if (d->GetHandle()) d->Destroy(IDCANCEL);
    ctltest::Pump();
    SetDialogFormats(nullptr);
  }

  FDialog* Open(const char* presetFolder = nullptr, int32_t choices = 0) {
    auto* d = new FDialog(host);
    if (presetFolder) d->SetFolder(presetFolder, choices);
    d->Create();
    dialogs.emplace_back(d);
    return d;
  }
  static void Command(FDialog* d, int id) { ::SendMessageA(d->GetHandle(), WM_COMMAND, id, 0); }
  static void Search(FDialog* d, const std::string& path) {
    ::SetDlgItemTextA(d->GetHandle(), IDC_RF_PATH, path.c_str());
    Command(d, IDC_RF_SEARCH);
  }
  static bool Idle(FDialog* d) {
    return ctltest::PumpUntil([d] { return !d->Searching() && !d->Registering(); }, 20000);
  }
  static std::vector<Row> Rows(FDialog* d) {
    std::vector<Row> rows;
    FListView& list = d->List();
    for (int i = 0; i < list.GetItemCount(); ++i)
      rows.push_back({list.GetItemText(i, 0), list.GetItemText(i, 1), list.GetItemText(i, 2), list.GetItemText(i, 3)});
    return rows;
  }
  static bool Visible(FDialog* d, int id) {
    return (::GetWindowLongA(::GetDlgItem(d->GetHandle(), id), GWL_STYLE) & WS_VISIBLE) != 0;
  }
  static bool Enabled(FDialog* d, int id) { return ::IsWindowEnabled(::GetDlgItem(d->GetHandle(), id)) != 0; }
  static void SelectAll(FDialog* d, bool on = true) {
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED;
    state.state = on ? LVIS_SELECTED : 0;
    d->List().SendMessage(LVM_SETITEMSTATE, (WPARAM)-1, (LPARAM)&state);
  }
  static void Select(FDialog* d, int index) {
    LVITEMA state{};
    state.stateMask = state.state = LVIS_SELECTED;
    d->List().SendMessage(LVM_SETITEMSTATE, index, (LPARAM)&state);
  }
  // A dialog registering every entry of the fixture tree, 300 ms an entry, with the first
  // one registered.
  FDialog* RegisteringTheTreeSlowly() {
    registerDelayMs = 300;
    FDialog* d = Open();
    Search(d, tree.root);
    EXPECT_TRUE(Idle(d));
    SelectAll(d);
    Command(d, IDC_RF_REGISTER);
    EXPECT_TRUE(PumpEachUntil([&] { return !registered.empty(); }, 3000));
    return d;
  }

  // Messages one at a time until `done`: a pump that empties the queue could take every
  // hand-over of a slow registration in turn, each posted while the one before it is
  // handled (as happens on a loaded machine), and the run would be over before the test
  // presses anything.
  static bool PumpEachUntil(const std::function<bool()>& done, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > ms) return false;
      MSG msg;
      if (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ctltest::App().ProcessMsg(msg);
      else
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
  }

  catalogtest::CatalogPlace place;
  std::vector<std::unique_ptr<catalogtest::CatalogPlace>> morePlaces;  // outlive the catalog
  std::unique_ptr<XTDList> formats;
  regtest::FixtureTree tree;
  std::unique_ptr<PhxData> catalog;
  RegistrationHost host;
  std::vector<std::string> registered;
  DWORD windowThread = GetCurrentThreadId();
  int registerDelayMs = 0;
  std::vector<std::unique_ptr<FDialog>> dialogs;
};

TEST_F(RegisterFoldersTest, SearchListsSubfoldersBeforeTheFolderWithCountsAndTheParts) {
  FDialog* d = Open();
  ASSERT_NE(d->GetHandle(), nullptr);
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d->GetHandle(), IDC_RF_GUIDE)), LoadMessageText(IDS_RF_GUIDE_EMPTY));
  Search(d, tree.root);
  ASSERT_TRUE(Idle(d));
  std::vector<Row> rows = Rows(d);
  ASSERT_EQ(rows.size(), 5u);
  // The subfolders come in the file system's order, each before the folder that holds it;
  // the parts file is offered as it is met, the folder itself when its listing ends.
  std::vector<Row> subs(rows.begin(), rows.begin() + 3);
  std::sort(subs.begin(), subs.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  const std::string folder = tree.root + "\\";
  std::vector<Row> expectedSubs = {{"一月", folder, "ﾌｫﾙﾀﾞ", "3"}, {"二月", folder, "ﾌｫﾙﾀﾞ", "2"}, {"表三月", folder, "ﾌｫﾙﾀﾞ", "1"}};
  std::sort(expectedSubs.begin(), expectedSubs.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  EXPECT_EQ(subs, expectedSubs);
  EXPECT_EQ(rows[3], (Row{"部品ソ.DLB", folder, "部品ﾌｧｲﾙ", " "}));
  EXPECT_EQ(rows[4], (Row{GetLastComponent(tree.root.c_str()), GetFolderOf(tree.root.c_str()), "ﾌｫﾙﾀﾞ", "1"}));
  EXPECT_EQ(d->MessageText(), "4個のフォルダ、1個の部品ファイルが見つかりました。");
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d->GetHandle(), IDC_RF_GUIDE)), LoadMessageText(IDS_RF_GUIDE_ITEMS));
  EXPECT_TRUE(Visible(d, IDC_RF_END));
  EXPECT_FALSE(Visible(d, IDC_RF_STOP_SEARCH));
  EXPECT_FALSE(Enabled(d, IDC_RF_REGISTER));
  Select(d, 0);
  EXPECT_TRUE(Enabled(d, IDC_RF_REGISTER));
}

TEST_F(RegisterFoldersTest, ShownAlbumsAreLeftOutAndAnAlbumOfADisabledGroupIsListed) {
  const std::string first = tree.root + "\\一月";
  const std::string second = tree.root + "\\二月";
  catalog->NewFolderAlbum("一月", first.c_str(), nullptr);
  PhxCategory* hidden = catalog->NewFolderAlbum("二月", second.c_str(), nullptr);
  ASSERT_NE(hidden, nullptr);
  PhxGroup* group = catalog->GetOrAddGroupPath("使わない");
  ASSERT_NE(group, nullptr);
  hidden->SetGroupId(group->Id());
  group->SetEnabled(false);
  ASSERT_FALSE(hidden->IsShown());

  FDialog* d = Open();
  Search(d, tree.root);
  ASSERT_TRUE(Idle(d));
  std::vector<std::string> names;
  for (const Row& r : Rows(d)) names.push_back(r.name);
  EXPECT_EQ(std::count(names.begin(), names.end(), "一月"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "二月"), 1);
  EXPECT_EQ(names.size(), 4u);
}

TEST_F(RegisterFoldersTest, RegisteringMakesAlbumsOnTheWindowThreadAndTwiceCountsNothing) {
  FDialog* d = Open();
  Search(d, tree.root);
  ASSERT_TRUE(Idle(d));
  SelectAll(d);
  Command(d, IDC_RF_REGISTER);
  EXPECT_TRUE(d->Registering());
  EXPECT_TRUE(Visible(d, IDC_RF_STOP_REGISTER));
  EXPECT_FALSE(Enabled(d, IDC_RF_SEARCH));
  ASSERT_TRUE(Idle(d));
  EXPECT_EQ(d->MessageText(), "4個のフォルダ、1個の部品ファイルを登録しました。");
  ASSERT_EQ(registered.size(), 5u);
  for (const char* name : {"一月", "二月", "表三月"}) {
    PhxCategory* album = catalog->FindAlbumByPath((tree.root + "\\" + name).c_str());
    ASSERT_NE(album, nullptr) << name;
    EXPECT_TRUE(album->IsShown());
  }
  EXPECT_NE(catalog->FindAlbumByPath(tree.root.c_str()), nullptr);
  EXPECT_EQ(registered[3], tree.parts);
  EXPECT_EQ(d->List().GetSelCount(), 0);  // each entry is deselected once done
  EXPECT_TRUE(Enabled(d, IDC_RF_SEARCH));

  // The same entry again: named as registered, counted as nothing, nothing registered.
  Select(d, 0);
  const std::string path = d->List().GetItemText(0, 1) + d->List().GetItemText(0, 0);
  Command(d, IDC_RF_REGISTER);
  std::string seen;
  ctltest::PumpUntil([&] {
    if (seen.empty() && d->MessageText().find("すでに") != std::string::npos) seen = d->MessageText();
    return !d->Registering();
  }, 5000);
  EXPECT_EQ(seen, path + "はすでに登録されています。");
  EXPECT_EQ(registered.size(), 5u);
}

// Camera-sized photos (4000 x 3000 with a camera's Exif segment, as the registration
// benchmark registers) in two folders, registered through the dialog's road with the
// entries made on eight threads, store the same catalog file, entries, thumbnails and index
// files, byte for byte after the file heads (which carry the moment of writing), as the
// direct road on one thread stores for the same photos.
TEST_F(RegisterFoldersTest, TheDialogsRoadOnThreadsStoresWhatOneThreadStoresForCameraPhotos) {
  const std::string root = place.Folder("カメラ");
  {
    const std::vector<unsigned char> camera = suitetest::ReadAll(suitetest::SourcePath("phx\\imaging\\testdata\\camera6.jpg"));
    ASSERT_GT(camera.size(), 4u);
    // The camera's Exif segment (APP1), put after the start marker of the photo made here.
    size_t at = 2;
    while (at + 4 <= camera.size() && camera[at + 1] != 0xE1) at += 2 + (camera[at + 2] << 8 | camera[at + 3]);
    ASSERT_LT(at + 4, camera.size());
    const std::vector<unsigned char> app1(camera.begin() + at, camera.begin() + at + 2 + (camera[at + 2] << 8 | camera[at + 3]));
    ImageRecord picture;
    uint32_t noise = 12345;
    catalogtest::MakePicture24(picture, 4000, 3000, [&](int x, int y) {
      noise = noise * 1103515245u + 12345u;
      const uint32_t n = (noise >> 16) & 31;
      return ((x / 16 + n) & 255) << 16 | ((y * 255 / 3000 + n) & 255) << 8 | ((x + y) / 28 & 255);
    });
    const std::string plain = place.File("plain.jpg");
    WriteImageFile(*formats, plain.c_str(), nullptr, picture, 0, nullptr, nullptr);
    FreeImage(picture);
    std::vector<unsigned char> photo = suitetest::ReadAll(plain);
    ASSERT_GT(photo.size(), 2u);
    photo.insert(photo.begin() + 2, app1.begin(), app1.end());
    for (const char* folder : {"一月", "二月"}) {
      const std::string path = root + "\\" + folder;
      CreateDirectoryA(path.c_str(), nullptr);
      for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(suitetest::WriteAll(path + "\\P000" + std::to_string(i) + ".JPG", photo.data(), photo.size()));
    }
  }
  struct Stored {
    std::vector<unsigned char> catalog;
    std::vector<std::vector<unsigned char>> index;
    std::vector<int> entries;
  };
  // Every byte after a file's 128-byte head.
  auto body = [](const std::string& path) {
    std::vector<unsigned char> b = catalogtest::Bytes(path);
    return b.size() > 128 ? std::vector<unsigned char>(b.begin() + 128, b.end()) : std::vector<unsigned char>();
  };
  auto read = [&](PhxData& from, const CatalogFolders& folders, const std::vector<std::string>& paths) {
    Stored stored;
    EXPECT_TRUE(from.SaveCatalog());
    stored.catalog = body(folders.catalogPath);
    for (const std::string& path : paths) {
      PhxCategory* album = from.FindAlbumByPath(path.c_str());
      EXPECT_NE(album, nullptr) << path;
      if (!album) continue;
      stored.entries.push_back(album->Items().Count());
      album->SaveItems();
      stored.index.push_back(body(album->GetItemFilePath()));
    }
    return stored;
  };

  SetEntryWorkerLimit(8);
  FDialog* d = Open();
  Search(d, root);
  ASSERT_TRUE(Idle(d));
  std::vector<std::string> paths;  // the albums in the order the dialog registers them
  for (const Row& row : Rows(d)) paths.push_back(row.folder + row.name);
  ASSERT_EQ(paths.size(), 2u);
  SelectAll(d);
  Command(d, IDC_RF_REGISTER);
  const bool done = ctltest::PumpUntil([d] { return !d->Registering(); }, 120000);
  SetEntryWorkerLimit(0);
  ASSERT_TRUE(done);
  ASSERT_EQ(registered.size(), 2u);
  const Stored threads = read(*catalog, place.Folders(), paths);

  morePlaces.push_back(std::make_unique<catalogtest::CatalogPlace>("一本"));
  const CatalogFolders& own = morePlaces.back()->Folders();
  SetEntryWorkerLimit(1);
  Stored one;
  {
    PhxData direct(own, formats.get());
    for (const std::string& path : paths) direct.NewFolderAlbum(GetLastComponent(path.c_str()).c_str(), path.c_str(), nullptr);
    one = read(direct, own, paths);
  }
  SetEntryWorkerLimit(0);

  EXPECT_EQ(one.entries, (std::vector<int>{8, 8}));
  EXPECT_EQ(threads.entries, one.entries);
  ASSERT_GT(one.catalog.size(), 0u);
  EXPECT_TRUE(threads.catalog == one.catalog) << "the catalog files differ";
  ASSERT_EQ(threads.index.size(), one.index.size());
  for (size_t i = 0; i < one.index.size(); ++i) {
    ASSERT_GT(one.index[i].size(), 8u * 384u) << paths[i];
    ASSERT_EQ(threads.index[i].size(), one.index[i].size()) << paths[i];
    size_t at = 0;
    while (at < one.index[i].size() && threads.index[i][at] == one.index[i][at]) ++at;
    EXPECT_EQ(at, one.index[i].size()) << paths[i] << ": the index files differ at byte " << at + 128;
  }
}

TEST_F(RegisterFoldersTest, AFailingRegistrationStillHandsOverAndTheWorkGoesOn) {
  host.registerPath = [this](const char* path) {
    registered.push_back(path);
    throw PhxException(std::string("壊れた"));
  };
  FDialog* d = Open();
  Search(d, tree.root);
  ASSERT_TRUE(Idle(d));
  SelectAll(d);
  ctltest::BoxRecorder boxes;
  Command(d, IDC_RF_REGISTER);
  ASSERT_TRUE(Idle(d));
  EXPECT_EQ(registered.size(), 5u);
  EXPECT_EQ(boxes.texts.size(), 5u);
}

// The user presses 登録中止 and the next entry is handed over before the button is let go:
// the hand-over's focus command leaves the focus with the pressed button, so the press is
// not dropped and the registration stops after the entry under way.
TEST_F(RegisterFoldersTest, AStopPressedWhileTheNextEntryIsHandedOverIsKept) {
  FDialog* d = RegisteringTheTreeSlowly();
  ASSERT_FALSE(HasFailure());
  HWND stop = ::GetDlgItem(d->GetHandle(), IDC_RF_STOP_REGISTER);
  RECT r{};
  ::GetClientRect(stop, &r);
  const LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
  ::SendMessageA(stop, WM_LBUTTONDOWN, MK_LBUTTON, centre);
  ASSERT_EQ(::GetCapture(), stop) << "the button holds the press";
  const size_t pressedAt = registered.size();
  Command(d, CM_RF_FOCUS);  // as each hand-over does
  ::SendMessageA(stop, WM_LBUTTONUP, 0, centre);
  EXPECT_EQ(d->MessageText(), "登録を中止します。しばらくお待ちください。");
  ASSERT_TRUE(Idle(d));
  EXPECT_LE(registered.size(), pressedAt + 1);
  EXPECT_LT(registered.size(), 5u) << "the press stopped the run";
}

TEST_F(RegisterFoldersTest, ClosingDuringRegistrationStopsAfterTheCurrentEntryThenCloses) {
  FDialog* d = RegisteringTheTreeSlowly();
  ASSERT_FALSE(HasFailure());
  // On a busy machine more entries may be done by the time the close is sent: at most the
  // one under way then is finished after it.
  const size_t doneAtClose = registered.size();
  ::SendMessageA(d->GetHandle(), WM_CLOSE, 0, 0);
  EXPECT_NE(d->GetHandle(), nullptr);  // still open while the worker ends
  EXPECT_EQ(d->MessageText(), "登録を中止します。しばらくお待ちください。");
  ASSERT_TRUE(ctltest::PumpUntil([&] { return d->GetHandle() == nullptr; }, 10000));
  EXPECT_LE(registered.size(), doneAtClose + 1);
  EXPECT_LT(registered.size(), 5u) << "the close stopped the run";
}

// Enough folders that a search lasts a while: 2000 folders, every fifth holding one
// picture name. Made once for the suite.
class LargeTreeTest : public RegisterFoldersTest {
 protected:
  static void SetUpTestSuite() {
    bigPlace = new suitetest::TempFolder("大きい");
    for (int i = 0; i < 40; ++i) {
      const std::string a = bigPlace->File(std::to_string(i));
      CreateDirectoryA(a.c_str(), nullptr);
      for (int j = 0; j < 50; ++j) {
        const std::string b = a + "\\" + std::to_string(j);
        CreateDirectoryA(b.c_str(), nullptr);
        if (j % 5 == 0) suitetest::WriteAll(b + "\\p.bmp", "x", 1);
      }
    }
  }
  static void TearDownTestSuite() {
    delete bigPlace;
    bigPlace = nullptr;
  }
  LargeTreeTest() : big(bigPlace->Path()) {}
  static constexpr int kListed = 400;
  static suitetest::TempFolder* bigPlace;
  std::string big;
};
suitetest::TempFolder* LargeTreeTest::bigPlace = nullptr;

TEST_F(LargeTreeTest, TheDialogAnswersWithin100msWhileThousandsOfFoldersAreSearched) {
  FDialog* d = Open();
  HWND dialog = d->GetHandle();
  Search(d, big);
  ASSERT_TRUE(d->Searching());
  // A prober thread sends to the dialog every few milliseconds and times each answer. The
  // machine is shared, so a lone slow sample may be the prober's own scheduling: nine in
  // ten answers within 100 ms is the bar (a search on the window thread fails every one).
  std::atomic<bool> done{false};
  std::vector<long long> latenciesUs;
  std::thread prober([&] {
    while (!done) {
      const auto t0 = std::chrono::steady_clock::now();
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutA(dialog, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &answer);
      latenciesUs.push_back(
          std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
      Sleep(5);
    }
  });
  ctltest::PumpUntil([&] { return !d->Searching(); }, 60000);
  done = true;
  prober.join();
  EXPECT_FALSE(d->Searching());
  ASSERT_GT(latenciesUs.size(), 10u);
  std::vector<long long> sorted = latenciesUs;
  std::sort(sorted.begin(), sorted.end());
  const long long p90 = sorted[sorted.size() * 9 / 10];
  EXPECT_LT(p90, 100000) << "samples " << sorted.size() << ", median " << sorted[sorted.size() / 2] << " us, worst "
                         << sorted.back() << " us";
  std::printf("answers while searching: %zu samples, median %lld us, 90%% %lld us, worst %lld us\n", sorted.size(),
              sorted[sorted.size() / 2], p90, sorted.back());
  EXPECT_EQ(d->List().GetItemCount(), kListed);
  EXPECT_EQ(d->MessageText(), "400個のフォルダが見つかりました。");
}

TEST_F(LargeTreeTest, StopKeepsWhatWasListedRestartSearchesAgainRegisterIsIgnored) {
  FDialog* d = Open();
  Search(d, big);
  ASSERT_TRUE(ctltest::PumpUntil([&] { return d->List().GetItemCount() > 10; }, 20000));
  EXPECT_TRUE(Visible(d, IDC_RF_STOP_SEARCH));
  EXPECT_FALSE(Visible(d, IDC_RF_END));
  // Register during a search: nothing.
  Select(d, 0);
  Command(d, IDC_RF_REGISTER);
  EXPECT_FALSE(d->Registering());
  Command(d, IDC_RF_STOP_SEARCH);
  ASSERT_TRUE(Idle(d));
  const int listed = d->List().GetItemCount();
  EXPECT_LT(listed, kListed);
  EXPECT_EQ(d->MessageText(), std::to_string(listed) + "個のフォルダが見つかりました。");
  EXPECT_TRUE(registered.empty());

  // Search during a search: the running one ends and a new one starts from the top.
  Search(d, big);
  ASSERT_TRUE(ctltest::PumpUntil([&] { return d->List().GetItemCount() > 10; }, 20000));
  Command(d, IDC_RF_SEARCH);
  // The interrupted search listed fewer; only a new whole search lists them all.
  ASSERT_TRUE(ctltest::PumpUntil([&] { return !d->Searching() && d->List().GetItemCount() == kListed; }, 30000));
  EXPECT_EQ(d->MessageText(), "400個のフォルダが見つかりました。");
}

TEST_F(LargeTreeTest, AWindowDestroyedDuringASearchLeavesNoWorkerBehind) {
  FDialog* d = Open();
  Search(d, big);
  ASSERT_TRUE(ctltest::PumpUntil([&] { return d->List().GetItemCount() > 10; }, 20000));
  d->Destroy(IDCANCEL);
  EXPECT_FALSE(d->Searching());
  EXPECT_FALSE(d->Registering());
  ctltest::Pump(100);
}

TEST_F(RegisterFoldersTest, PresetModeFollowsEachChoiceBitAndCloses) {
  const struct { int32_t choices; size_t count; bool parts; bool subfolders; } cases[] = {
      {1, 4, false, true}, {2, 2, true, false}, {3, 5, true, true}};
  for (const auto& c : cases) {
    registered.clear();
    morePlaces.push_back(std::make_unique<catalogtest::CatalogPlace>("別"));
    catalog = std::make_unique<PhxData>(morePlaces.back()->Folders(), formats.get());
    FDialog* d = Open(tree.root.c_str(), c.choices);
    ASSERT_NE(d->GetHandle(), nullptr);
    EXPECT_EQ(ctltest::WindowText(d->GetHandle()), "フォルダ・部品を登録中");
    EXPECT_FALSE(Visible(d, IDC_RF_PATH));
    EXPECT_TRUE(Visible(d, IDC_RF_STOP_REGISTER));
    EXPECT_FALSE(Enabled(d, IDC_RF_STOP_REGISTER));
    ASSERT_TRUE(ctltest::PumpUntil([&] { return d->GetHandle() == nullptr; }, 20000)) << c.choices;
    EXPECT_EQ(registered.size(), c.count) << c.choices;
    EXPECT_EQ(std::count(registered.begin(), registered.end(), tree.parts), c.parts ? 1 : 0);
    EXPECT_EQ(std::count(registered.begin(), registered.end(), tree.root + "\\一月"), c.subfolders ? 1 : 0);
  }
}

// A preset registration can be stopped: 登録中止, disabled while the preset search runs, is
// enabled once the photos are being registered, and pressing it ends the run early.
TEST_F(RegisterFoldersTest, APresetRegistrationCanBeStopped) {
  registerDelayMs = 300;
  FDialog* d = Open(tree.root.c_str(), 3);
  ASSERT_NE(d->GetHandle(), nullptr);
  ASSERT_TRUE(PumpEachUntil([&] { return !registered.empty(); }, 20000));
  ASSERT_NE(d->GetHandle(), nullptr);
  EXPECT_TRUE(Visible(d, IDC_RF_STOP_REGISTER));
  EXPECT_TRUE(Enabled(d, IDC_RF_STOP_REGISTER)) << "the registration can be stopped";
  const size_t doneAtStop = registered.size();
  ::SendMessageA(::GetDlgItem(d->GetHandle(), IDC_RF_STOP_REGISTER), BM_CLICK, 0, 0);  // pressed
  ASSERT_TRUE(ctltest::PumpUntil([&] { return d->GetHandle() == nullptr; }, 10000));
  EXPECT_LE(registered.size(), doneAtStop + 1);
  EXPECT_LT(registered.size(), 5u) << "the stop ended the run";
}

TEST_F(RegisterFoldersTest, PathFieldStartsAtTheProgramFolderUntilPresetModeRan) {
  FDialog* d = Open();
  std::string expected = suitetest::ProgramFolder();
  if (!expected.empty() && expected.back() == '\\') expected.pop_back();
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(d->GetHandle(), IDC_RF_PATH)), expected);
  ::SetDlgItemTextA(d->GetHandle(), IDC_RF_PATH, "C:\\どこか");
  d->Destroy(IDCANCEL);
  // Preset mode once; then the field shows the path of the previous dialog.
  FDialog* preset = Open((tree.root + "\\表三月").c_str(), 1);
  ASSERT_TRUE(ctltest::PumpUntil([&] { return preset->GetHandle() == nullptr; }, 20000));
  FDialog* again = Open();
  EXPECT_EQ(ctltest::WindowText(::GetDlgItem(again->GetHandle(), IDC_RF_PATH)), tree.root + "\\表三月");
}

TEST_F(RegisterFoldersTest, TextsColumnsAndSortKeys) {
  const struct { unsigned id; const char* text; } strings[] = {
      {15001, "該当するフォルダ・部品ファイルはありませんでした。"},
      {15002, "%d個の部品ファイルが見つかりました。"},
      {15003, "%d個のフォルダが見つかりました。"},
      {15004, "%d個のフォルダ、%d個の部品ファイルが見つかりました。"},
      {15005, "検索できませんでした。"},
      {15006, "を検索中..."},
      {15007, "検索を中止します。しばらくお待ちください。"},
      {15009, "%d個の部品ファイルを登録しました。"},
      {15010, "%d個のフォルダを登録しました。"},
      {15011, "%d個のフォルダ、%d個の部品ファイルを登録しました。"},
      {15012, "登録できませんでした。"},
      {15013, "を登録中..."},
      {15014, "登録を中止します。しばらくお待ちください。"},
      {15015, "%sはすでに登録されています。"},
      {15016, "検索開始場所"},
      {15017, "場所を指定し、検索ボタンを押してください。\n指定した場所の中にある登録できるフォルダや部品が検索されます。"},
      {15018, "一覧に追加したいフォルダや部品ファイルを選んで、登録ボタンを押してください。\n +Ctrl：複数選択　+Shift：連続選択"},
  };
  for (const auto& s : strings) EXPECT_EQ(LoadMessageText(s.id), s.text) << s.id;

  FDialog* d = Open();
  HWND h = d->GetHandle();
  EXPECT_EQ(ctltest::WindowText(h), "フォルダ・部品ファイルの登録");
  const struct { int id; const char* text; } controls[] = {
      {13702, "探す場所(&P)"}, {13704, "参照(&R)..."}, {13705, "検索(&F)"}, {13706, "登録(&I)"}, {152, "終了"},
      {13707, "検索中止"}, {13708, "登録中止"}, {9, "ﾍﾙﾌﾟ(&H)"}, {13713, "検索結果(&L)"}};
  for (const auto& c : controls) EXPECT_EQ(ctltest::WindowText(::GetDlgItem(h, c.id)), c.text) << c.id;
  EXPECT_NE(::SendDlgItemMessageA(h, IDC_RF_ICON, STM_GETICON, 0, 0), 0);

  // Columns: w - 18a, 10a, 5a, 3a (right-aligned) with a = w div 24.
  RECT client{};
  ::GetClientRect(d->List().GetHandle(), &client);
  const int w = client.right, a = w / 24;
  const struct { const char* title; int width; int format; } columns[] = {
      {"名前", w - 18 * a, LVCFMT_LEFT}, {"ﾌｫﾙﾀﾞ名", 10 * a, LVCFMT_LEFT}, {"種類", 5 * a, LVCFMT_LEFT}, {"個数", 3 * a, LVCFMT_RIGHT}};
  for (int i = 0; i < 4; ++i) {
    char title[64] = {};
    LVCOLUMNA col{};
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = title;
    col.cchTextMax = sizeof title;
    ASSERT_TRUE(d->List().SendMessage(LVM_GETCOLUMNA, i, (LPARAM)&col));
    EXPECT_STREQ(title, columns[i].title);
    EXPECT_EQ(col.cx, columns[i].width) << i;
    EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, columns[i].format) << i;
  }

  // Sort keys: a column click sorts ascending, a second one descending.
  Search(d, tree.root);
  ASSERT_TRUE(Idle(d));
  auto column = [&](int sub) {
    std::vector<std::string> v;
    for (int i = 0; i < d->List().GetItemCount(); ++i) v.push_back(d->List().GetItemText(i, sub));
    return v;
  };
  auto click = [&](int sub) {
    NMLISTVIEW nm{};
    nm.hdr.hwndFrom = d->List().GetHandle();
    nm.hdr.idFrom = IDC_RF_LIST;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = sub;
    ::SendMessageA(h, WM_NOTIFY, IDC_RF_LIST, (LPARAM)&nm);
  };
  click(3);
  EXPECT_EQ(d->List().sortKey, 4);
  EXPECT_EQ(column(3), (std::vector<std::string>{" ", "1", "1", "2", "3"}));
  click(3);
  EXPECT_EQ(d->List().sortKey, 4 | 0x8000);
  EXPECT_EQ(column(3), (std::vector<std::string>{"3", "2", "1", "1", " "}));
  click(2);
  EXPECT_EQ(d->List().sortKey, 3);
  EXPECT_EQ(column(2).back(), "部品ﾌｧｲﾙ");
  click(0);
  std::vector<std::string> names = column(0), sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(names, sorted);
}

TEST_F(RegisterFoldersTest, EmptyFieldSearchesTheCurrentFolderAndNothingFoundSaysSo) {
  char previous[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof previous, previous);
  SetCurrentDirectoryA((tree.root + "\\二月").c_str());
  FDialog* d = Open();
  Search(d, "");
  ASSERT_TRUE(Idle(d));
  SetCurrentDirectoryA(previous);
  ASSERT_EQ(d->List().GetItemCount(), 1);
  EXPECT_EQ(d->List().GetItemText(0, 0), "二月");
  Search(d, tree.root + "\\ない");
  ASSERT_TRUE(Idle(d));
  EXPECT_EQ(d->List().GetItemCount(), 0);
  EXPECT_EQ(d->MessageText(), "該当するフォルダ・部品ファイルはありませんでした。");
}

}  // namespace

namespace {

TEST_F(RegisterFoldersTest, TheMessageBarHoldsAWholeLineOfItsFont) {
  FDialog* d = Open();
  HWND bar = d->Sizing().MessageBar();
  ASSERT_NE(bar, nullptr);
  HDC dc = GetDC(bar);
  HGDIOBJ old = SelectObject(dc, (HFONT)SendMessageA(bar, WM_GETFONT, 0, 0));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(bar, dc);
  RECT part{};
  SendMessageA(bar, SB_GETRECT, 0, (LPARAM)&part);
  RECT whole{};
  GetClientRect(bar, &whole);
  EXPECT_GE(whole.bottom, tm.tmHeight) << "the text would be cut off";
  EXPECT_GE(part.bottom - part.top, tm.tmHeight) << "the text would be cut off; bar " << whole.bottom;
  RECT bottom, client;
  GetWindowRect(bar, &bottom);
  MapWindowPoints(nullptr, d->GetHandle(), (POINT*)&bottom, 2);
  GetClientRect(d->GetHandle(), &client);
  EXPECT_EQ(bottom.bottom, client.bottom);
}

}  // namespace
