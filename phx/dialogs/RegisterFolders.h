// FDialog: "フォルダ・部品ファイルの登録", the registration of whole folder trees and parts
// files as albums.
//
// The user names a folder; a search worker (Finder) walks it and every folder below it and
// offers each folder that directly holds readable pictures, and each parts file, to the
// result list. The user selects entries and an insertion worker (Inserter) walks the
// selection and hands each entry to the window thread, which registers it. Only the window
// thread touches the catalog: the search worker's "is this already registered?" question
// and the list insertion travel together as one message sent to the dialog, and the
// insertion worker posts "Phx_Request_Category" and waits on its hand-over event, which
// the window thread sets however the registration of that entry ends.
//
// In preset mode (SetFolder, used by the single-folder registration command) the dialog
// searches, selects everything found, registers it and closes without input.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/PhxSizableDialog.h"
#include "phx/core/base/PhxLocks.h"
#include "platform/Scoped.h"
#include "platform/classlib/TEdit.h"
#include "platform/classlib/TListWindow2.h"

class XTDList;
class EntriesAhead;

enum RegisterFoldersIds : int {
  IDD_REGISTER_FOLDERS = 13700,
  IDC_RF_LIST = 13701,
  IDC_RF_PLACE_LABEL = 13702,
  IDC_RF_PATH = 13703,
  IDC_RF_BROWSE = 13704,
  IDC_RF_SEARCH = 13705,
  IDC_RF_REGISTER = 13706,
  IDC_RF_STOP_SEARCH = 13707,
  IDC_RF_STOP_REGISTER = 13708,
  CM_RF_SEARCH_DONE = 13709,
  CM_RF_REGISTER_DONE = 13710,
  CM_RF_FOCUS = 13711,
  IDC_RF_GUIDE = 13712,
  IDC_RF_RESULT_LABEL = 13713,
  IDC_RF_ICON = 13714,
  IDC_RF_END = 152,
  IDC_RF_HELP = 9,
  IDB_RF_ICON = 460,
};

// What the dialog needs of the program: the converter list (which names are pictures), the
// catalog's answer whether a path is a shown album, and the registration of one path.
// The last two are called on the window thread only.
struct RegistrationHost {
  const XTDList* formats = nullptr;
  std::function<bool(const char* path)> isShownAlbum;
  std::function<void(const char* path)> registerPath;
};

class FListView : public TListWindow2 {
 public:
  FListView(TWindow* parent, int resourceId) : TWindow(parent, nullptr, nullptr), TListWindow2(parent, resourceId) {}

  class Sorter : public TLwComparator {
   public:
    // The record each list item owns (its lParam).
    struct Data {
      std::string name;    // last component (empty for a drive root)
      std::string folder;  // drive and directory, ending in a backslash
      int32_t kind = 0;    // 0 folder, 1 parts file
      int32_t count = 0;   // readable pictures directly in the folder
      bool notRegistered = true;
      std::string Path() const { return folder + name; }
    };
    explicit Sorter(int32_t key) : key_(key) {}
    int Compare(LPARAM item1, LPARAM item2, LPARAM extra) const override;

   private:
    int32_t key_;
  };

  int32_t sortKey = 0;          // 0 unsorted; 1..5, bit 0x8000 descending
  uint8_t selectionChangesAllowed = 1;
};

class FPathEdit : public TEdit {
 public:
  FPathEdit(TWindow* parent, int resourceId) : TWindow(parent, nullptr, nullptr), TEdit(parent, resourceId, 260) {}
  void SetupWindow() override;
  void CleanupWindow() override;
};

class FDialog : public PhxSizableDialog {
 public:
  class Worker {
   public:
    virtual ~Worker();
    virtual uint32_t Run() = 0;

    ScopedHandle thread;
    DWORD threadId = 0;
    FDialog* owner;
    ScopedHandle stopEvent;
    struct FollowUp {
      uint8_t present;
      uint32_t message, wParam, lParam;
    } followUp{};
    int32_t stopTextId;

    void Start();
    // Sets the stop event, which the insertion worker's timed waits wake on, and the flag
    // that Stopping reads: the search asks after every file, and a look at the event
    // costs a call to the Wine server each time.
    void RequestStop() {
      stopRequested.store(true, std::memory_order_release);
      ::SetEvent(stopEvent.Get());
    }
    bool Stopping() const { return stopRequested.load(std::memory_order_acquire); }
    std::atomic<bool> stopRequested{false};

   protected:
    Worker(FDialog* dialog, int32_t stopText);
  };
  class Finder;
  class Inserter;

  FDialog(const RegistrationHost& host, TWindow* parent = nullptr);
  ~FDialog() override;

  // Preset mode: search from `path`, register all that is found and close. Choice bit 0:
  // enter the subfolders; bit 1: list parts files.
  void SetFolder(const char* path, int32_t choices);

  void SetupWindow() override;
  void CleanupWindow() override;
  void Destroy(int retVal = IDCANCEL) override;
  void LayoutControls(int dx, int dy) override;

  FListView& List() { return *list_; }
  bool Searching() const { return finder_ != nullptr; }
  bool Registering() const { return inserter_ != nullptr; }
  // The message-bar text last set (as the window thread saw it).
  std::string MessageText() const;

  // Offers one entry found by the search worker; sent from its thread, answered by the
  // window thread (the catalog is asked here). True when the list took it.
  bool OfferEntry(const std::string& path, int32_t kind, int32_t count);

  // Process-wide state: the path the field shows next time.
  static void ResetProcessState();

 private:
  friend class Finder;
  friend class Inserter;

  void CmSearch();
  void CmRegister();
  void CmEnd();
  void CmStopSearch();
  void CmStopRegister();
  void CmSearchDone();
  void CmRegisterDone();
  void CmFocus();
  void CmBrowse();
  void EvClose();
  LRESULT EvOffer(WPARAM wp, LPARAM lp);
  LRESULT EvRequestCategory(WPARAM wp, LPARAM lp);
  LRESULT LvnDeleteAllItems(NMHDR& nm);
  LRESULT LvnColumnClick(NMHDR& nm);
  LRESULT LvnItemChanged(NMHDR& nm);
  LRESULT LvnItemChanging(NMHDR& nm);

  void StopWorker(Worker* worker, bool withFollowUp, UINT message = 0, WPARAM wp = 0, LPARAM lp = 0);
  void EndWorker(Worker*& worker);
  void ShowOnly(int buttonId);
  void EnableRegisterBySelection();
  void SetGuideText();
  void FitGuideText();
  void MakeIcon();
  // A worker still alive when the window goes: told to stop, released and waited for.
  void AbandonWorkers();
  // The selected folders not yet registered, in the order the insertion worker hands them over.
  std::vector<std::string> FoldersToRegister() const;

  RegistrationHost host_;
  Finder* finder_ = nullptr;
  Inserter* inserter_ = nullptr;
  // While the insertion worker runs: the selected folders' entries made ahead.
  std::unique_ptr<EntriesAhead> ahead_;
  FListView* list_;
  FPathEdit* pathEdit_;
  PhxInputLock* inputLock_;
  ScopedImageList iconList_;
  ScopedIcon icon_;
  int32_t presetMode_ = 0;
  int32_t presetChoices_ = 0;

  DECLARE_RESPONSE_TABLE(FDialog);
};

// Command 10057: the dialog in interactive mode. Returns when it closes.
void RunRegisterFolders(const RegistrationHost& host);
// Command 10032's second step: the dialog in preset mode for the folder just registered.
void RunRegisterFoldersPreset(const RegistrationHost& host, const char* folder, int32_t choices);

// The texts the dialog shows (string resources 15001-15018 of the program) and its fixed
// texts, in one place.
namespace regtext {
constexpr const char* kColumnName = "名前";
constexpr const char* kColumnFolder = "ﾌｫﾙﾀﾞ名";
constexpr const char* kColumnKind = "種類";
constexpr const char* kColumnCount = "個数";
constexpr const char* kKindFolder = "ﾌｫﾙﾀﾞ";
constexpr const char* kKindParts = "部品ﾌｧｲﾙ";
constexpr const char* kSearching = "検索中です...";
constexpr const char* kPresetCaption = "フォルダ・部品を登録中";
constexpr const char* kRequestMessage = "Phx_Request_Category";
}  // namespace regtext

enum RegisterFoldersStrings : unsigned {
  IDS_RF_NONE_FOUND = 15001,
  IDS_RF_PARTS_FOUND = 15002,
  IDS_RF_FOLDERS_FOUND = 15003,
  IDS_RF_BOTH_FOUND = 15004,
  IDS_RF_SEARCH_FAILED = 15005,
  IDS_RF_SEARCHING_IN = 15006,
  IDS_RF_STOPPING_SEARCH = 15007,
  IDS_RF_PARTS_REGISTERED = 15009,
  IDS_RF_FOLDERS_REGISTERED = 15010,
  IDS_RF_BOTH_REGISTERED = 15011,
  IDS_RF_REGISTER_FAILED = 15012,
  IDS_RF_REGISTERING = 15013,
  IDS_RF_STOPPING_REGISTER = 15014,
  IDS_RF_ALREADY = 15015,
  IDS_RF_BROWSE_TITLE = 15016,
  IDS_RF_GUIDE_EMPTY = 15017,
  IDS_RF_GUIDE_ITEMS = 15018,
};
