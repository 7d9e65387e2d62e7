// The soak of PHX's catalog: random orders of what a user does to albums and photos (folders
// registered, some with names whose second byte is 0x5C, a parts library, reference albums,
// memos and keywords written, photos removed from an album window, photos copied and moved
// between the two windows of a pair with their name clashes answered each way, photos
// dragged onto the other window, onto an album of a tree or within their own window, albums
// renamed, moved into groups and removed, groups made and renamed, photos turned, undo and
// redo, a folder taken away and brought back, a removable medium taken out and put back, F5,
// the catalog saved and read again by a new catalog object, the find command, the CSV list
// and the HTML album, also of an album whose folder is out or has just gone, a batch rename
// of a folder album's photos), each run from a seed in the application as the program builds it (its
// frame, tree pane and album windows, the commands' own dialogs filled in), with what must
// always hold checked after every step:
// - no exception and no fault;
// - every memo and keyword stays with its photo (the photo's number is in the picture's
//   pixels and in its memo and keyword);
// - no entry of a folder album lies outside the album's folder;
// - an album whose folder is out keeps its entries and its index file;
// - undo and redo of each undoable step give the catalog's state exactly (albums, groups,
//   entries, memos, keywords, turns);
// - the catalog and index files written and read again by a new catalog give the same state;
// - a window shows only an album the tree shows;
// - an export leaves the catalog as it was; every photo's line of a CSV list carries that
//   photo's memo and keywords; an HTML album of an album whose folder is out leaves no pages,
//   one of an album whose folder is there writes them (or says why not); one of an album
//   whose folder has just gone says that nothing was written and leaves no output folder;
// - every reference album opens its photos: each entry's file is where the entry points
//   (a renamed or moved photo's entry follows it), unless its folder is out.
// The test command runs a fixed set of seeds; bench/soak/run-soak.sh phx runs any number
// (SOAK_RUNS, SOAK_FIRST_SEED; SOAK_SEED with SOAK_STEPS replays one seed's first steps).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/app/AppTestSupport.h"
#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "phx/app/PhxLock.h"
#include "phx/core/base/PathInfo.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/catalog/CatalogTestSupport.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/catalog/PhxKeyword.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/imaging/PhxParts.h"
#include "phx/search/FindConditions.h"
#include "phx/search/FindDialog.h"
#include "albumbase/testing/DriveQueriesFake.h"
#include "phx/windows/PhotoTransfer.h"
#include "phx/windows/PhxOle.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxTree.h"
#include "phx/windows/PhxTreeWin.h"
#include "phx/windows/PhxWind.h"
#include "platform/testing/SoakRuns.h"
#include "platform/testing/SuiteTest.h"

namespace {

using soak::Pump;

// Questions are answered Yes (remove, move), messages OK; each is kept for the report.
std::vector<std::string> gBoxes;
// The offer to write an album's kept entries again is taken a few times a run: with the
// places made writable before the quit the first retry succeeds, and a write that never
// does ends the run (and shows as a lost memo) instead of asking for ever.
int gRetriesLeft = 3;
int AnswerBox(HWND, const char* text, const char*, UINT style) {
  gBoxes.push_back(text ? text : "");
  if (text && std::strstr(text, "もう一度書き込みます")) return gRetriesLeft-- > 0 ? IDYES : IDNO;
  return (style & MB_YESNO) ? IDYES : IDOK;
}

// A dialog that comes up in a step is answered as the step's user fills it (the find
// dialog, the save dialog of the CSV list, the HTML dialog), or else cancelled, as a user may
// (the folder chooser of an album whose folder is out, say): a timer that runs in the
// dialog's own message loop finds it. A dialog that stays after its answer was given twice
// is cancelled.
std::vector<std::string> gDialogs;
using DialogAnswer = std::function<bool(HWND dialog, const std::string& caption)>;
DialogAnswer gAnswer;
std::map<HWND, int> gAnswered;
BOOL CALLBACK CancelDialog(HWND w, LPARAM) {
  char cls[32] = {};
  GetClassNameA(w, cls, sizeof cls);
  if (std::strcmp(cls, "#32770") == 0 && IsWindowVisible(w) && IsWindowEnabled(w)) {
    char caption[128] = {};
    GetWindowTextA(w, caption, sizeof caption);
    if (gAnswer && gAnswered[w] < 2 && gAnswer(w, caption)) {
      ++gAnswered[w];
      gDialogs.push_back(std::string(caption) + " (answered)");
      return TRUE;
    }
    gDialogs.push_back(caption);
    PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
  }
  return TRUE;
}

// The text typed into a field of a dialog, as the field tells its dialog.
void TypeInto(HWND dialog, int id, const std::string& text) {
  HWND field = GetDlgItem(dialog, id);
  SendMessageA(field, WM_SETTEXT, 0, (LPARAM)text.c_str());
  char cls[32] = {};
  GetClassNameA(field, cls, sizeof cls);
  if (_stricmp(cls, "ComboBox") == 0) SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_EDITCHANGE), (LPARAM)field);
}

// The fields of one line of a CSV list (the quote doubled inside a quoted field).
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  char quote = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote) {
      if (c == quote && i + 1 < line.size() && line[i + 1] == quote) fields.back() += c, ++i;
      else if (c == quote) quote = 0;
      else fields.back() += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}
void CALLBACK WatchDialogs(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0); }

// A name clash of a copy or move is answered by the step's number: overwrite, overwrite
// all, skip, or a new name.
uint32_t gClashAnswer = 0;
int AnswerOverwrite(PhxItemInfo&, const char*, bool& overwriteAll, int) {
  switch (gClashAnswer++ % 4) {
    case 0: return IDYES;
    case 1: overwriteAll = true; return IDYES;
    case 2: return IDNO;
    default: return IDRETRY;
  }
}
int AnswerNewName(std::string& path) {
  const size_t dot = path.rfind('.');
  path.insert(dot == std::string::npos ? path.size() : dot, "_別");
  return IDOK;
}
int AnswerOverwriteWithFile(const char*, const char*, bool& overwriteAll, int, XTDList*) {
  switch (gClashAnswer++ % 3) {
    case 0: return IDYES;
    case 1: overwriteAll = true; return IDYES;
    default: return IDNO;
  }
}
bool AnswerSamePart(bool& deleteFirst) {
  deleteFirst = false;
  return true;
}
const TransferQuestions kQuestions = {AnswerOverwrite, AnswerNewName, AnswerOverwriteWithFile, AnswerSamePart};

// The platform's drag loop for a drag a pane starts: the step's own pass over its target
// (enter, a move with the step's keys, the drop), as the loop hands the mouse on.
std::function<void(IDataObject*, DWORD*)> gDragSteps;
HRESULT WINAPI SoakDragLoop(IDataObject* data, IDropSource* source, DWORD, DWORD* effect) {
  *effect = DROPEFFECT_NONE;
  if (source->QueryContinueDrag(FALSE, MK_LBUTTON) != S_OK || !gDragSteps) return DRAGDROP_S_CANCEL;
  gDragSteps(data, effect);
  return *effect != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
}

// A folder's own path on the host, through the drive that reaches the host's whole file
// system (Z:): the same files by another drive. Empty where there is none.
std::string HostDrivePath(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  auto unixName = reinterpret_cast<UnixName>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
  wchar_t wide[MAX_PATH];
  if (!unixName || !MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH)) return "";
  char* name = unixName(wide);
  if (!name) return "";
  std::string out = "Z:";
  bool ascii = true;
  for (const char* p = name; *p; ++p) {
    ascii &= (unsigned char)*p < 0x80;
    out += *p == '/' ? '\\' : *p;
  }
  HeapFree(GetProcessHeap(), 0, name);
  // The prefix's drive folder by its own name, not through the drive's link.
  const size_t link = out.find("\\dosdevices\\c:\\");
  if (link != std::string::npos) out.replace(link, 15, "\\drive_c\\");
  return ascii && GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES ? out : "";
}

// The folders a run registers: names whose second byte is 0x5C among them.
const char* const kFolderNames[] = {"表紙", "ソフト", "能力", "旅行", "photos"};
constexpr int kFolders = 5;
constexpr int kPhotosPerFolder = 4;
// The parts library a run may register, empty at the start.
constexpr const char* kPartsFile = "部品.DLB";

// ---- the steps ----------------------------------------------------------------------------

enum Op : int32_t {
  kRegisterFolder, kNewReference, kShowAlbum, kShowPair, kMark, kMemo, kKeyword, kCopyToSecond,
  kMoveToSecond, kRenameAlbum, kNewGroup, kRenameGroup, kMoveAlbumToGroup, kRemoveAlbum,
  kRemoveGroup, kUndo, kRedo, kTurn, kTakeFolderAway, kBringFolderBack, kRefresh, kSaveAndRead,
  kSearch, kCsvExport, kHtmlExport, kRemovePhotos, kRegisterParts, kDragPhotos, kRegisterMedium, kMediumOut, kMediumIn,
  kBatchRename, kHtmlOfGoneFolder,
  kIndexUnwritable, kIndexWritable, kChangedFileRefresh, kViewCommand, kShow, kMemoDialog, kForcedEnd,
  kOpCount
};
const char* const kOpNames[kOpCount] = {
    "register folder", "new reference album", "show album", "show pair", "mark photos", "memo",
    "keyword", "copy to second", "move to second", "rename album", "new group", "rename group",
    "move album to group", "remove album", "remove group", "undo", "redo", "turn photos",
    "take folder away", "bring folder back", "F5", "save and read again", "search", "CSV list",
    "HTML album", "remove photos", "register parts library", "drag photos", "register the medium's folder",
    "take the medium out", "put the medium back", "batch rename", "HTML album of a gone folder",
    "index file's place unwritable", "index file's place writable", "changed-file refresh", "view command",
    "show ended with Esc", "memo dialog", "end by force"};
const int kOpWeights[kOpCount] = {3, 1, 5, 3, 6, 5, 4, 4, 3, 3, 2, 2, 3, 2, 1, 5, 4, 3, 1, 2, 2, 2, 2, 1, 2, 3, 1, 4, 2, 2, 2,
                                  3, 1, 1, 2, 2, 3, 1, 3, 2};

struct Step {
  Op op;
  uint32_t a[4];
};

std::vector<Step> MakeSteps(uint32_t seed, int count) {
  soak::Random r(seed);
  std::vector<Step> steps;
  // Every run starts with two folders of its own choice registered.
  const uint32_t first = r.Next() % kFolders;
  steps.push_back(Step{kRegisterFolder, {first, r.Next(), r.Next(), r.Next()}});
  steps.push_back(Step{kRegisterFolder, {first + 1 + r.Next() % (kFolders - 1), r.Next(), r.Next(), r.Next()}});
  while ((int)steps.size() < count) {
    Step s{(Op)r.Pick(kOpWeights, kOpCount), {}};
    for (uint32_t& v : s.a) v = r.Next();
    steps.push_back(s);
  }
  return steps;
}

std::string Describe(const Step& s) {
  char text[120];
  std::snprintf(text, sizeof text, "%s (%u %u %u %u)", kOpNames[s.op], s.a[0], s.a[1], s.a[2], s.a[3]);
  return text;
}

// Operations that once ended the program, on in every run now that they are mended (the
// environment variable set to 0 keeps each out, to tell a new fault from them).
struct Switches {
  // PHX_SOAK_UNDO_REMOVALS: a removed album or group stays undoable (undo, redo, quit);
  // with 0 the soak finishes each removal at once, as a later command would.
  bool undoRemovals = soak::EnvOnUnlessOff("PHX_SOAK_UNDO_REMOVALS");
  // PHX_SOAK_REMOVE_IN_PAIR: an album (or a group with an album) shown in the window of a
  // pair that is not the current one may be removed.
  bool removeInPair = soak::EnvOnUnlessOff("PHX_SOAK_REMOVE_IN_PAIR");
};

// ---- the catalog's state ---------------------------------------------------------------

// The photo's number, from the first pixel of its file (blue, green): the folders' photos
// are written so.
int PhotoNumber(const std::string& path) {
  const std::vector<unsigned char> b = suitetest::ReadAll(path);
  if (b.size() < 57 || b[0] != 'B' || b[1] != 'M') return -1;
  return b[54] | b[55] << 8;
}

// Photos of a pane marked as a user marks them before a command that takes the marked
// ones, when none are: those the bits name, and the one chosen by `one` in any case.
void MarkPhotosUnlessSomeAre(PhxPane& pane, uint32_t bits, uint32_t one) {
  if (pane.MarkedCount() > 0 || pane.Count() == 0) return;
  for (int i = 0; i < pane.Count(); ++i) pane.Entry(i)->SetMarked(((bits >> (i % 32)) & 1) != 0);
  pane.Entry((int)(one % (uint32_t)pane.Count()))->SetMarked(true);
  pane.Reload();
}

std::string EntryText(PhxItemInfo* e) {
  std::vector<std::string> keys;
  for (int i = 0; i < e->Keywords().Count(); ++i) keys.push_back(e->Keywords().At(i));
  std::sort(keys.begin(), keys.end());
  std::string t = std::string(e->Record().name) + " memo=" + e->Memo() + " turn=" +
                  std::to_string((int)e->GetRotationDegrees()) + " keys=";
  for (const std::string& k : keys) t += k + ",";
  return t;
}

std::string GroupPath(PhxGroup* g) { return g ? g->GetPathText() : std::string("(none)"); }

void ListGroups(PhxGroup* g, std::vector<std::string>* out) {
  if (!g) return;
  for (int i = 0; i < g->ChildCount(); ++i) {
    PhxGroup* c = g->ChildGroup(i);
    // A group whose removal is still undoable is out of the tree (quitting finishes it).
    if (!c || !c->IsEnabled()) continue;
    out->push_back(GroupPath(c));
    ListGroups(c, out);
  }
}

// Whether the album's entries are in memory, so that a look at them must not read its index
// file over them and free them again: a window shows them, or the album holds some, or it
// keeps entries its index file could not take (none, when a move emptied it), which
// freeing them would hand back to the older file.
bool EntriesInMemory(PhxCategory* a, PhxSpace* space) {
  return (space && space->WindOfAlbum(a)) || a->Items().Count() > 0 || a->KeepsUnwrittenItems();
}

// The state a user sees: shown albums by id with their name, kind, group, place and
// shown entries; the groups by their paths. Albums whose entries are not loaded are read
// from their index files for the while.
std::string StateOf(PhxData& catalog, PhxSpace* space, bool withEntries = true) {
  std::vector<std::string> lines;
  ListGroups(catalog.Root(), &lines);
  for (std::string& l : lines) l = "group " + l;
  for (PhxCategory* a = catalog.Albums().First(); a; a = static_cast<PhxCategory*>(a->Next())) {
    if (!a->IsShown() || (a->GetGroup() && !a->GetGroup()->IsEnabledChain())) continue;
    std::string line = "album " + std::to_string(a->Id()) + " " + a->Name() + " kind " +
                       std::to_string(a->Kind()) + " in " + GroupPath(a->GetGroup()) + " at " + a->PathText();
    const bool loaded = EntriesInMemory(a, space);
    if (!withEntries) {
      lines.push_back(line);
      continue;
    }
    if (!loaded) a->LoadItems();
    std::vector<std::string> entries;
    for (PhxItemInfo* e = a->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (e->IsShown()) entries.push_back(EntryText(e));
    std::sort(entries.begin(), entries.end());
    if (!loaded) a->DeleteAllItems();
    for (const std::string& e : entries) line += "\n    " + e;
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The first line where two states part, for the report.
std::string StateDifference(const std::string& want, const std::string& got) {
  size_t i = 0;
  while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
  const size_t start = want.rfind('\n', i == 0 ? 0 : i - 1);
  const size_t from = start == std::string::npos ? 0 : start + 1;
  return "expected \"" + want.substr(from, want.find('\n', i) - from) + "\", found \"" +
         got.substr(from, got.find('\n', i) - from) + "\"";
}

// How often each kind of step ran and how often it changed the catalog's state, over the
// process: the script prints it, to show what the runs reached.
int gTally[kOpCount][2];

// ---- the soak ------------------------------------------------------------------------------


class Soak {
 public:
  Soak(const std::string& programFile, Switches switches) : programFile_(programFile), switches_(switches) {}

  bool Run(const std::vector<Step>& steps, int* failedAt, std::string* what) {
    *failedAt = 0;
    what->clear();
    suitetest::TempFolder dir("phxsoak");
    dir_ = dir.Path();
    CreateDirectoryA(dir.File("DOC").c_str(), nullptr);
    // The picture formats the HTML album writes (GIF) and its template's sample reads (JPEG).
    for (const char* plugIn : {"BITMAPCONV.XTD", "LZWCONV.XTD", "JPEGXTD.XTD"})
      CopyFileA((suitetest::ProgramFolder() + "\\" + plugIn).c_str(), dir.File(plugIn).c_str(), FALSE);
    CreateDirectoryA(dir.File("template").c_str(), nullptr);
    CreateDirectoryA(dir.File("template\\standard").c_str(), nullptr);
    for (const char* page : {"index.htm", "image.htm", "style.css", "__sample.jpg"})
      CopyFileA((suitetest::ProgramFolder() + "\\template\\standard\\" + page).c_str(),
                dir.File(std::string("template\\standard\\") + page).c_str(), FALSE);
    SetProgramFilePath(dir.File("PHX.EXE").c_str());
    int number = 1;
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = dir.File(kFolderNames[f]);
      CreateDirectoryA(folder.c_str(), nullptr);
      for (int i = 0; i < kPhotosPerFolder; ++i, ++number) {
        const int n = number;
        catalogtest::WriteBmp24(folder + "\\" + std::to_string(i) + ".bmp", 6, 4,
                                [n](int, int) { return (uint32_t)(0x400000 | n); });
      }
    }
    CreatePartsLibraryFile(dir.File(kPartsFile).c_str(), "部品");
    away_.clear();
    for (auto& [place, file] : blocked_) Unblock(place, file);  // of a run that broke
    blocked_.clear();
    gRetriesLeft = 3;
    // One more folder on a removable medium: the drive that reaches it is tabled as a
    // removable one, whose medium the steps take out and put back.
    FakeDrives drives;
    drives_ = &drives;
    mediumOut_ = false;
    CreateDirectoryA(dir.File("cd").c_str(), nullptr);
    medium_ = HostDrivePath(dir.File("cd"));
    if (!medium_.empty()) {
      drives.drives[medium_[0]] = FakeDrives::Drive{DRIVE_REMOVABLE, true, ERROR_NOT_READY, "写真CD", 0x1234};
      for (int i = 0; i < kPhotosPerFolder; ++i, ++number) {
        const int n = number;
        catalogtest::WriteBmp24(dir.File("cd") + "\\" + std::to_string(i) + ".bmp", 6, 4,
                                [n](int, int) { return (uint32_t)(0x400000 | n); });
      }
    }
    // The find command's conditions and settings (its scope among them) as at a first
    // start: a seed's run is the same alone and among others.
    // The bars and the tree's place as at the first run's start: the view commands of one
    // run leave nothing to the next.
    static const GeneralSettingsA firstSettings = GetGeneralSettingsA();
    GetGeneralSettingsA() = firstSettings;
    SetSearchSettingsDefaults(&GetSearchSettings());
    GetFindConditions().Clear();
    SearchHistory().Clear();
    std::string broke;
    {
      PhxLock lock;
      auto app = std::make_unique<PhxAppl>();
      app->InitInstance();
      app_ = app.get();
      for (size_t i = 0; i < steps.size() && broke.empty(); ++i) {
        soak::Trace("step " + std::to_string(i + 1) + ": " + Describe(steps[i]));
        try {
          broke = Apply(steps[i]);
        } catch (const std::exception& e) {
          broke = std::string("an exception left the step: ") + typeid(e).name() + " " + e.what();
        } catch (...) {
          broke = "an exception left the step";
        }
        Pump();
        if (broke.empty()) broke = Check();
        if (!broke.empty()) {
          *failedAt = (int)i + 1;
          soak::Trace("  broke: " + broke);  // told before the quit, which a fault may end
        }
      }
      // Quit as a user quits, then start again from the files: the same state.
      std::string before;
      if (broke.empty()) {
        if (!switches_.undoRemovals) Catalog().SetLastCommand(nullptr);
        BringAllBack();
        before = StateOf(Catalog(), Space());
      }
      SendMessageA(app->Frame()->HWindow, WM_COMMAND, CM_EXIT_PROGRAM, 0);
      Pump();
      app.reset();
      app_ = nullptr;
      if (broke.empty()) {
        PhxAppl again;
        again.InitInstance();
        app_ = &again;
        const std::string after = StateOf(Catalog(), nullptr);
        if (after != before) {
          soak::Trace("before the quit:\n" + before + "started again:\n" + after);
          broke = "at the end: started again, the catalog differs: " + StateDifference(before, after);
          *failedAt = (int)steps.size();
        }
        SendMessageA(again.Frame()->HWindow, WM_COMMAND, CM_EXIT_PROGRAM, 0);
        Pump();
        app_ = nullptr;
      }
    }
    SetProgramFilePath(nullptr);
    drives_ = nullptr;
    *what = broke;
    return broke.empty();
  }

 private:
  PhxData& Catalog() { return *GetCatalog(); }
  PhxSpace* Space() { return dynamic_cast<PhxSpace*>(app_->Frame()->GetClientWindow()); }
  PhxTreeWin* Tree() { return dynamic_cast<PhxTreeWin*>(app_->Frame()->TreePane()); }
  void Command(UINT id) {
    SendMessageA(app_->Frame()->HWindow, WM_COMMAND, id, 0);
    Pump();
  }
  std::vector<PhxCategory*> Albums(bool folderOnly = false) {
    std::vector<PhxCategory*> out;
    for (PhxCategory* a = Catalog().Albums().First(); a; a = static_cast<PhxCategory*>(a->Next()))
      // Albums of a group whose removal is still undoable are out of the tree: no user reaches them.
      if (a->IsShown() && (!a->GetGroup() || a->GetGroup()->IsEnabledChain()) &&
          (!folderOnly || a->Kind() == kFolderAlbum) && a->Kind() != kReferenceAlbum + 100)
        out.push_back(a);
    return out;
  }
  PhxCategory* Album(uint32_t a) {
    std::vector<PhxCategory*> all = Albums();
    // The fixed albums (search results and the like) are left to their own commands.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [this](PhxCategory* c) {
                               return c->Kind() != kFolderAlbum && c->Kind() != kReferenceAlbum && !IsOwnParts(c);
                             }),
              all.end());
    return all.empty() ? nullptr : all[a % all.size()];
  }
  // The parts library the run registered.
  bool IsOwnParts(PhxCategory* c) {
    return c->Kind() == kPartsAlbum && _stricmp(c->Location().Path().c_str(), (dir_ + "\\" + kPartsFile).c_str()) == 0;
  }
  std::vector<PhxGroup*> UserGroups() {
    std::vector<PhxGroup*> out;
    std::vector<PhxGroup*> pending{Catalog().Root()};
    while (!pending.empty()) {
      PhxGroup* g = pending.back();
      pending.pop_back();
      for (int i = 0; g && i < g->ChildCount(); ++i)
        // A group whose removal is still undoable is out of the tree with the groups in it.
        if (PhxGroup* c = g->ChildGroup(i); c && c->IsEnabled()) {
          pending.push_back(c);
          if (c->Id() < 0x100000 || c->Id() > 0x100005) out.push_back(c);
        }
    }
    return out;
  }
  PhxPane* CurrentPane() {
    PhxSpace* space = Space();
    return space && space->Current() ? space->Current()->Pane() : nullptr;
  }
  // The album is shown in a window that is not the current one.
  bool InOtherWindow(PhxCategory* album) {
    PhxWind* w = Space()->WindOfAlbum(album);
    return w && w != Space()->Current();
  }
  void BringAllBack() {
    for (auto& [from, to] : away_) MoveFileA(to.c_str(), from.c_str());
    away_.clear();
    SetMedium(true);
    for (auto& [place, file] : blocked_) Unblock(place, file);
    blocked_.clear();
  }
  // An index file's place writable again: the file let go, or the folder standing in the
  // place of one that was not there taken away.
  static void Unblock(const std::string& place, HANDLE file) {
    if (file != INVALID_HANDLE_VALUE)
      CloseHandle(file);
    else
      RemoveDirectoryA(place.c_str());
  }
  // The end of a command as the program's message loop has it: the messages it left, then
  // the idle time that follows them.
  void EndCommandAsTheLoopDoes() {
    PostMessageA(app_->Frame()->HWindow, WM_NULL, 0, 0);
    app_->PumpWaitingMessages();
    app_->IdleAction(0);
  }
  // The frame's decorations after a view command: each bar the display flags ask for is
  // there and no other, the album layout between them, the tree on the side chosen.
  std::string LayoutHolds() {
    PhxFrame* frame = app_->Frame();
    HWND w = frame->HWindow;
    auto in = [w](HWND c) {
      RECT r{};
      GetWindowRect(c, &r);
      MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    auto shown = [](HWND c) { return c && IsWindowVisible(c); };
    const int32_t flags = GetGeneralSettingsA().displayFlags;
    HWND pager = GetDlgItem(w, IDW_TOOLPAGER), info = GetDlgItem(w, IDW_INFOBAR);
    if (((flags & kShowToolBar) != 0) != shown(pager)) return "the tool bar does not follow its switch";
    if (((flags & kShowInfoBar) != 0) != shown(info)) return "the information bar does not follow its switch";
    const RECT album = in(frame->GetClientWindow()->HWindow), tree = in(frame->TreePane()->HWindow);
    if (album.right <= album.left || album.bottom <= album.top) return "the album layout has no room";
    if (shown(pager) && in(pager).bottom != album.top) return "the tool bar is not over the albums";
    switch (GetGeneralSettingsA().treePosition) {
      case 0: if (tree.right > album.left) return "the tree is not at the left"; break;
      case 1: if (tree.left < album.right) return "the tree is not at the right"; break;
      case 2: if (tree.bottom > album.top) return "the tree is not at the top"; break;
      default: if (tree.top < album.bottom) return "the tree is not at the bottom"; break;
    }
    return "";
  }
  // The memo of the album's photo at that path as a new start reads it from the files (a
  // reference album may hold photos of one name from two folders).
  std::string MemoOnDisk(PhxCategory* album, const std::string& path) {
    PhxData fresh(Catalog().Folders(), Catalog().Formats());
    PhxCategory* read = fresh.FindAlbum(album->Id());
    if (!read) return "(no album " + std::to_string(album->Id()) + " in the catalog file)";
    read->LoadItems();
    for (PhxItemInfo* e = read->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
      if (_stricmp(path.c_str(), e->FullPath().c_str()) == 0) return e->Memo();
    return "(no photo " + path + " in the index file)";
  }
  void SetMedium(bool in) {
    if (medium_.empty() || !drives_) return;
    drives_->drives[medium_[0]].mounted = in;
    mediumOut_ = !in;
  }
  // Whether a folder lies on the medium while it is out.
  bool OnMediumOut(const std::string& folder) const {
    return mediumOut_ && _strnicmp(folder.c_str(), medium_.c_str(), medium_.size()) == 0;
  }

  // A step that keeps an undoable command: undo gives the state before, redo the state
  // after.
  std::string UndoRedoCheck(const std::string& before, PhxCommand* keptBefore) {
    if (Catalog().LastCommand() == keptBefore || !Catalog().CanUndo()) return "";
    const std::string after = StateOf(Catalog(), Space());
    if (after == before) return "";
    Command(CM_UNDO);
    const std::string undone = StateOf(Catalog(), Space());
    if (undone != before) return "undo: " + StateDifference(before, undone);
    if (!Catalog().CanRedo()) return "undo leaves nothing to redo";
    Command(CM_REDO);
    const std::string redone = StateOf(Catalog(), Space());
    if (redone != after) return "redo: " + StateDifference(after, redone);
    return "";
  }

  std::string Apply(const Step& s) {
    gBoxes.clear();
    gDialogs.clear();
    gClashAnswer = s.a[3];
    const uint32_t* a = s.a;
    const std::string before = StateOf(Catalog(), Space());
    PhxCommand* kept = Catalog().LastCommand();
    std::string broke;
    switch (s.op) {
      case kRegisterFolder: {
        const std::string folder = dir_ + "\\" + kFolderNames[a[0] % kFolders];
        app_->RegisterPath(folder.c_str());
        // The name the folder tree offers for the new album, taken as offered, as a user does
        // before going on (the open label would otherwise rename the album when it loses the
        // keys, to the name it showed).
        EndLabelEdits();
        break;
      }
      case kNewReference: {
        Catalog().NewReferenceAlbum();
        if (PhxTreeWin* tree = Tree()) tree->Fill();
        break;
      }
      case kShowAlbum:
        if (PhxCategory* album = Album(a[0])) Space()->ShowAlbum(album);
        break;
      case kShowPair:
        // The pair command (the split in the middle), then another album into the second
        // place.
        if (PhxCategory* album = Album(a[1]); album && Space()->Current()) {
          Space()->ShowPair(a[0] % 2 != 0);
          if (Space()->CountWinds() < 2) Space()->ShowAlbum(album);
          if (PhxWind* first = Space()->FirstWind(); first && a[2] % 2) Space()->OnWindActivated(first);
        }
        break;
      case kMark:
        if (PhxPane* pane = CurrentPane()) {
          for (int i = 0; i < pane->Count(); ++i) pane->Entry(i)->SetMarked(((a[0] >> (i % 32)) & 1) != 0);
          pane->Reload();
        }
        break;
      case kMemo:
      case kKeyword:
        if (PhxPane* pane = CurrentPane(); pane && pane->Count() > 0) {
          PhxItemInfo* e = pane->Entry((int)(a[0] % (uint32_t)pane->Count()));
          const int n = PhotoNumber(e->FullPath());
          if (n < 0) break;
          // As the memo dialog and the keyword input leave them.
          if (s.op == kMemo) e->SetMemo("写真" + std::to_string(n) + "のﾒﾓ " + std::to_string(a[1] % 100));
          else e->AddKeyword(a[1] % 2 ? "k" + std::to_string(n) : std::string("旅行"));
          pane->Album()->SetChanged(true);
        }
        break;
      case kCopyToSecond:
      case kMoveToSecond:
        // The split bar's buttons, with photos of the source window marked first.
        if (Space()->CountWinds() >= 2 && Space()->FirstWind() && Space()->SecondWind()) {
          const bool fromFirst = a[0] % 2 != 0;
          PhxPane* source = (fromFirst ? Space()->FirstWind() : Space()->SecondWind())->Pane();
          if (source) MarkPhotosUnlessSomeAre(*source, a[1], a[2]);
          const UINT id = s.op == kCopyToSecond ? (fromFirst ? CM_COPY_FIRST_TO_SECOND : CM_COPY_SECOND_TO_FIRST)
                                                : (fromFirst ? CM_MOVE_FIRST_TO_SECOND : CM_MOVE_SECOND_TO_FIRST);
          SendMessageA(Space()->HWindow, WM_COMMAND, id, 0);
          Pump();
        }
        broke = UndoRedoCheck(before, kept);
        break;
      case kRenameAlbum:
        if (PhxCategory* album = Album(a[0])) {
          const char* names[] = {"表紙", "ソフト能力", "写真", "photos", "表"};
          Tree()->RenameAlbum(album, names[a[1] % 5]);
          broke = UndoRedoCheck(before, kept);
        }
        break;
      case kNewGroup:
        Command(CM_NEW_GROUP);
        EndLabelEdits();
        break;
      case kRenameGroup: {
        std::vector<PhxGroup*> groups = UserGroups();
        if (groups.empty()) break;
        const char* names[] = {"表計算", "ソ連", "家族", "予定表"};
        Tree()->RenameGroup(groups[a[0] % groups.size()], names[a[1] % 4]);
        broke = UndoRedoCheck(before, kept);
        break;
      }
      case kMoveAlbumToGroup: {
        // A drag in the album's own tree: reference albums go into the album tree's groups,
        // folder albums into the folder tree's.
        PhxCategory* album = Album(a[0]);
        std::vector<PhxGroup*> groups = UserGroups();
        groups.erase(std::remove_if(groups.begin(), groups.end(),
                                    [album](PhxGroup* g) {
                                      return album && ((g->Record().flags & kGroupAlbumTree) != 0) !=
                                                          (album->Kind() == kReferenceAlbum);
                                    }),
                     groups.end());
        if (groups.empty() || !album) break;
        Tree()->MoveAlbum(album, groups[a[1] % groups.size()], 0);
        broke = UndoRedoCheck(before, kept);
        break;
      }
      case kRemoveAlbum:
        if (PhxCategory* album = Album(a[0]); album && (switches_.removeInPair || !InOtherWindow(album))) {
          Tree()->RemoveAlbum(album);
          Pump();
          if (!switches_.undoRemovals) Catalog().SetLastCommand(nullptr);
        }
        break;
      case kRemoveGroup: {
        std::vector<PhxGroup*> groups = UserGroups();
        if (groups.empty()) break;
        PhxGroup* group = groups[a[0] % groups.size()];
        bool shown = false;
        for (PhxCategory* album : Albums())
          for (PhxGroup* g = album->GetGroup(); g && !shown; g = g->ParentGroup()) shown |= g == group && InOtherWindow(album);
        if (shown && !switches_.removeInPair) break;
        Tree()->RemoveGroup(group);
        Pump();
        if (!switches_.undoRemovals) Catalog().SetLastCommand(nullptr);
        break;
      }
      case kUndo:
        if (Catalog().CanUndo()) Command(CM_UNDO);
        break;
      case kRedo:
        if (Catalog().CanRedo()) Command(CM_REDO);
        break;
      case kTurn:
        if (PhxPane* pane = CurrentPane(); pane && pane->MarkedCount() > 0)
          SendMessageA(Space()->Current()->HWindow, WM_COMMAND, a[0] % 2 ? CM_ROTATE_RIGHT : CM_ROTATE_LEFT, 0);
        break;
      case kTakeFolderAway: {
        const std::string folder = dir_ + "\\" + kFolderNames[a[0] % kFolders];
        if (away_.count(folder)) break;
        const std::string to = folder + (a[1] % 2 ? ".外" : "_out");
        if (MoveFileA(folder.c_str(), to.c_str())) away_[folder] = to;
        break;
      }
      case kBringFolderBack:
        if (!away_.empty()) {
          auto it = away_.begin();
          std::advance(it, a[0] % away_.size());
          MoveFileA(it->second.c_str(), it->first.c_str());
          away_.erase(it);
        }
        break;
      case kRegisterMedium:
        // Only while the medium is in: a folder the drive cannot read is not offered.
        if (medium_.empty() || mediumOut_) break;
        app_->RegisterPath(medium_.c_str());
        EndLabelEdits();
        break;
      case kMediumOut:
        SetMedium(false);
        break;
      case kMediumIn:
        SetMedium(true);
        break;
      case kRefresh:
        Command(CM_REFRESH);
        break;
      case kSaveAndRead: {
        if (!blocked_.empty()) break;  // the album kept in memory is newer than any file
        // The program writes its catalog only as it ends, after the last command is finished
        // (a removal still undoable then takes its album away for good): the catalog written
        // here is the one a quit would write, and no undo reaches past it.
        Catalog().SetLastCommand(nullptr);
        Pump();
        // The albums a window shows are written as their windows close (an emptied one too).
        for (PhxCategory* album : Albums())
          if (album->IsChanged() && (album->Items().Count() > 0 || Space()->WindOfAlbum(album))) album->SaveItems();
        Catalog().SaveCatalog();
        const std::string live = StateOf(Catalog(), Space());
        PhxData fresh(Catalog().Folders(), Catalog().Formats());
        const std::string read = StateOf(fresh, nullptr);
        if (read != live) {
          broke = "the catalog read again differs: " + StateDifference(live, read);
          soak::Trace("live:\n" + live + "read:\n" + read);
        }
        break;
      }
      case kSearch: {
        // The find command with a word typed into its first row (the file name): the
        // results album takes the photos found.
        const char* words[] = {"1", "bmp", "別", "表紙"};
        const std::string word = words[a[0] % 4];
        gAnswer = [word](HWND d, const std::string& caption) {
          // The first row's text field: a plain edit, or once words were typed a combo box of
          // them (the other one is hidden and disabled).
          HWND edit = GetDlgItem(d, 10516);
          if (caption != "検索" || !(edit || GetDlgItem(d, 10515))) return false;
          TypeInto(d, edit && IsWindowEnabled(edit) ? 10516 : 10515, word);
          PostMessageA(d, WM_COMMAND, IDOK, 0);
          return true;
        };
        Command(CM_FIND);
        break;
      }
      case kCsvExport:
        broke = CsvExport(a[0] % 2);
        break;
      case kRemovePhotos:
        // 削除 (Del) in the album window in front, with photos marked first when none are: a
        // reference album's photos go undoably; a folder album's files go after the shell's
        // question, which the soak cancels.
        if (PhxPane* pane = CurrentPane(); pane && pane->Count() > 0) {
          MarkPhotosUnlessSomeAre(*pane, a[0], a[1]);
          SendMessageA(Space()->Current()->HWindow, WM_COMMAND, CM_DELETE_ENTRIES, 0);
          Pump();
          broke = UndoRedoCheck(before, kept);
        }
        break;
      case kRegisterParts:
        app_->RegisterPath((dir_ + "\\" + kPartsFile).c_str());
        EndLabelEdits();
        break;
      case kHtmlExport:
        broke = HtmlExport(a[0] % 2);
        break;
      case kDragPhotos:
        if (DragPhotos(a)) broke = UndoRedoCheck(before, kept);
        break;
      case kBatchRename:
        broke = BatchRename(a);
        break;
      case kHtmlOfGoneFolder:
        broke = HtmlOfGoneFolder();
        break;
      case kIndexUnwritable:
        broke = BlockIndexFile(a);
        break;
      case kIndexWritable:
        if (!blocked_.empty()) {
          auto it = blocked_.begin();
          std::advance(it, a[0] % blocked_.size());
          Unblock(it->first, it->second);
          blocked_.erase(it);
        }
        break;
      case kChangedFileRefresh:
        broke = RefreshChangedPhoto(a);
        break;
      case kViewCommand: {
        const UINT commands[] = {CM_TOOLBAR,     CM_COMMANDBAR,        CM_INFOBAR,          CM_TREE_LEFT, CM_TREE_RIGHT,
                                 CM_TREE_TOP,    CM_TREE_BOTTOM,       CM_TREE_SPLIT,       CM_TREE_FOLDERS_ONLY,
                                 CM_TREE_EVEN,   CM_TREE_ALBUMS_ONLY,  CM_STACKED,          CM_SIDE_BY_SIDE};
        Command(commands[a[0] % (sizeof commands / sizeof commands[0])]);
        broke = LayoutHolds();
        break;
      }
      case kShow:
        // スライド表示 or オートブラウズ of the album in front, ended at once: the dialog
        // watcher cancels the show's window as Esc does.
        if (PhxPane* pane = CurrentPane(); pane && pane->Count() > 0) {
          if (a[0] % 2)
            SendMessageA(Space()->Current()->HWindow, WM_COMMAND, CM_SLIDE_SHOW, 0);
          else
            Command(CM_AUTO_BROWSE);
          Pump();
        }
        break;
      case kMemoDialog:
        broke = MemoThroughDialog(a);
        break;
      case kForcedEnd:
        broke = EndByForce();
        break;
      default:
        break;
    }
    gAnswer = nullptr;
    gAnswered.clear();
    Pump();
    ++gTally[s.op][0];
    if (StateOf(Catalog(), Space()) != before) ++gTally[s.op][1];
    for (const std::string& d : gDialogs) soak::Trace("  dialog: " + d);
    for (const std::string& b : gBoxes) soak::Trace("  message: " + b);
    soak::Trace("  now " + std::to_string(Albums().size()) + " albums, " + std::to_string(Space()->CountWinds()) +
          " windows (" + (Space()->FirstWind() && Space()->FirstWind()->Album() ? Space()->FirstWind()->Album()->Name() : "") +
          " | " + (Space()->SecondWind() && Space()->SecondWind()->Album() ? Space()->SecondWind()->Album()->Name() : "") + "), " + std::to_string(CurrentPane() ? CurrentPane()->Count() : -1) + " photos shown, " +
          std::to_string(CurrentPane() ? CurrentPane()->MarkedCount() : -1) + " marked");
    return broke;
  }

  // The index file of the album in front made unwritable, as a write-protected card refuses
  // the write and still reads: the file held open for reading alone, which lets others read
  // it but not write, replace or delete it (where there is no file yet, a folder of its name
  // takes its place), and a memo written on one of its photos, as the memo dialog leaves it.
  std::string BlockIndexFile(const uint32_t* a) {
    PhxPane* pane = CurrentPane();
    PhxCategory* album = pane ? pane->Album() : nullptr;
    if (!album || (album->Kind() != kFolderAlbum && album->Kind() != kReferenceAlbum) || pane->Count() == 0) return "";
    const std::string place = album->GetItemFilePath();
    if (blocked_.count(place)) return "";
    HANDLE file = INVALID_HANDLE_VALUE;
    if (GetFileAttributesA(place.c_str()) != INVALID_FILE_ATTRIBUTES) {
      file = CreateFileA(place.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file == INVALID_HANDLE_VALUE) return "";
      // The imitation holds: the file can be neither opened for writing nor moved aside.
      HANDLE writer = CreateFileA(place.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
      const bool written = writer != INVALID_HANDLE_VALUE;
      if (written) CloseHandle(writer);
      const std::string aside = place + ".aside";
      const bool moved = MoveFileA(place.c_str(), aside.c_str()) != FALSE;
      if (moved) MoveFileA(aside.c_str(), place.c_str());
      if (written || moved) {
        CloseHandle(file);
        return "the index file held for reading could still be written or moved";
      }
    } else if (!CreateDirectoryA(place.c_str(), nullptr)) {
      return "";
    }
    blocked_[place] = file;
    PhxItemInfo* e = pane->Entry((int)(a[0] % (uint32_t)pane->Count()));
    const int n = PhotoNumber(e->FullPath());
    if (n >= 0) {
      e->SetMemo("写真" + std::to_string(n) + "のﾒﾓ " + std::to_string(a[1] % 100) + "欠");
      album->SetChanged(true);
    }
    return "";
  }

  // A photo of the reference album in front changed on disk and re-read by the window's
  // check for changed files: the edit to take back, which the refresh leaves in place,
  // stays offered.
  std::string RefreshChangedPhoto(const uint32_t* a) {
    PhxWind* w = Space()->Current();
    PhxPane* pane = CurrentPane();
    if (!w || !pane || pane->Count() == 0 || !pane->Album() || pane->Album()->Kind() != kReferenceAlbum) return "";
    const std::string path = pane->Entry((int)(a[0] % (uint32_t)pane->Count()))->FullPath();
    if (OnMediumOut(path) || WherePhotoIs(path) != path) return "";
    catalogtest::TouchLater(path);
    const bool couldUndo = Catalog().CanUndo();
    w->CheckForChanges();
    Pump();
    if (couldUndo && !Catalog().CanUndo()) return "the refresh of a changed photo dropped the edit to take back";
    return "";
  }

  // メモ on a photo of the album in front (marked alone, as a click leaves it), a memo typed
  // and the dialog ended with 終了 or Escape: the photo then carries the memo typed, or the
  // one it had; one ended with 終了 is in the index file once the command is over (unless
  // the file's place cannot be written).
  std::string MemoThroughDialog(const uint32_t* a) {
    PhxPane* pane = CurrentPane();
    if (!pane || pane->Count() == 0) return "";
    PhxItemInfo* e = pane->Entry((int)(a[0] % (uint32_t)pane->Count()));
    const int n = PhotoNumber(e->FullPath());
    if (n < 0) return "";
    for (int i = 0; i < pane->Count(); ++i) pane->Entry(i)->SetMarked(pane->Entry(i) == e);
    pane->Reload();
    const std::string memo = "写真" + std::to_string(n) + "のﾒﾓ " + std::to_string(a[1] % 100) + "筆";
    const bool end = a[2] % 3 != 0;
    const std::string old = e->Memo(), path = e->FullPath();
    PhxCategory* album = pane->Album();
    gAnswer = [memo, end](HWND d, const std::string&) {
      HWND edit = GetDlgItem(d, 10304);
      if (!edit) return false;
      SetWindowTextA(edit, memo.c_str());
      PostMessageA(d, WM_COMMAND, end ? IDOK : IDCANCEL, 0);
      return true;
    };
    SendMessageA(Space()->Current()->HWindow, WM_COMMAND, CM_EDIT_MEMO, 0);
    Pump();
    const std::string want = end ? memo : old;
    if (e->Memo() != want) return "the memo dialog left \"" + e->Memo() + "\", not \"" + want + "\"";
    if (!end || blocked_.count(album->GetItemFilePath()) || IsAway(album)) return "";
    EndCommandAsTheLoopDoes();
    const std::string stored = MemoOnDisk(album, path);
    if (stored != memo) return "the memo confirmed is not in the index file: \"" + stored + "\"";
    return "";
  }

  // The program ended by force once the command before it is over, and started again from
  // its files: every album and group is there as it was (nothing older than the last
  // command is lost), and each album without a window or entries in memory shows what it
  // showed.
  std::string EndByForce() {
    if (!blocked_.empty()) return "";
    EndCommandAsTheLoopDoes();
    const std::string live = StateOf(Catalog(), Space(), false);
    PhxData fresh(Catalog().Folders(), Catalog().Formats());
    const std::string read = StateOf(fresh, nullptr, false);
    if (read != live) return "started again after an end by force, the catalog differs: " + StateDifference(live, read);
    return "";
  }

  // A name label open in either tree is closed, the name as it was.
  void EndLabelEdits() {
    for (HWND tree : {Tree()->FolderTree()->HWindow, Tree()->AlbumTree()->HWindow})
      if (TreeView_GetEditControl(tree)) TreeView_EndEditLabelNow(tree, TRUE);
    Pump();
  }

  // Where the photo of a path is now: in the place its folder was taken to, when it is away.
  std::string WherePhotoIs(const std::string& path) {
    for (auto& [from, to] : away_)
      if (_strnicmp(path.c_str(), (from + "\\").c_str(), from.size() + 1) == 0) return to + path.substr(from.size());
    return path;
  }

  // Whether the album's folder is taken away.
  bool IsAway(PhxCategory* a) {
    const std::string folder = a->Location().Path();
    if (OnMediumOut(folder)) return true;
    for (auto& [from, to] : away_)
      if (_stricmp(from.c_str(), folder.c_str()) == 0 || _stricmp((from + "\\").c_str(), folder.c_str()) == 0) return true;
    return false;
  }

  // "CSV形式で保存" of the tree's current album or group, into a file named in the save
  // dialog: the catalog stays as it was, and every photo's line of the list carries that
  // photo's memo and keywords.
  std::string CsvExport(uint32_t which) {
    const std::string path = dir_ + "\\一覧" + std::to_string(which) + ".csv";
    DeleteFileA(path.c_str());
    gAnswer = [path](HWND d, const std::string& caption) {
      HWND field = GetDlgItem(d, 1152) ? GetDlgItem(d, 1152) : GetDlgItem(d, 1148);
      if (caption != "CSV形式で保存" || !field) return false;
      SendMessageA(field, WM_SETTEXT, 0, (LPARAM)path.c_str());
      PostMessageA(d, WM_COMMAND, IDOK, 0);
      return true;
    };
    const std::string before = StateOf(Catalog(), Space());
    Command(CM_SAVE_CSV);
    const std::string after = StateOf(Catalog(), Space());
    if (after != before) return "the CSV list changed the catalog: " + StateDifference(before, after);
    const std::vector<unsigned char> bytes = suitetest::ReadAll(path);
    const std::string text(bytes.begin(), bytes.end());
    soak::Trace("  CSV list of " + std::to_string(text.size()) + " bytes");
    int name = -1, place = -1, memo = -1, keys = -1;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
      const std::vector<std::string> f = CsvFields(text.substr(at, end - at));
      if (name < 0) {
        for (int i = 0; i < (int)f.size(); ++i) {
          if (f[i] == "名前＋拡張子" || f[i] == "名前") name = i;
          if (f[i] == "ファイルパス") place = i;
          if (f[i] == "メモ") memo = i;
          if (f[i] == "キーワード") keys = i;
        }
        if (name < 0 || place < 0) name = -1;
        continue;
      }
      if (std::max({name, place, memo, keys}) >= (int)f.size()) return "a line of the CSV list lacks fields: " + text.substr(at, end - at);
      std::string folder = f[place];
      if (!folder.empty() && folder.back() != '\\') folder += '\\';
      const int n = PhotoNumber(WherePhotoIs(folder + f[name]));
      if (n < 0) continue;
      const std::string tag = "写真" + std::to_string(n) + "の";
      if (memo >= 0 && !f[memo].empty() && f[memo].compare(0, tag.size(), tag) != 0)
        return "the CSV list gives photo " + std::to_string(n) + " the memo \"" + f[memo] + "\"";
      if (keys >= 0)
        for (size_t k = f[keys].find('k'); k != std::string::npos; k = f[keys].find('k', k + 1)) {
          size_t e = k + 1;
          while (e < f[keys].size() && f[keys][e] >= '0' && f[keys][e] <= '9') ++e;
          if (e > k + 1 && f[keys].substr(k + 1, e - k - 1) != std::to_string(n))
            return "the CSV list gives photo " + std::to_string(n) + " the keyword " + f[keys].substr(k, e - k);
        }
    }
    return "";
  }

  // Marked photos of the album window in front dragged with the mouse (photos marked first
  // when none are) and dropped on the other window of a pair, on an album of a tree or on
  // their own window (a new order), with no key (the volumes choose), Ctrl (copy) or Shift
  // (move): through the pane's own drag, its data object and the target's drop handling.
  // False when there was nothing to drag or nowhere to drop.
  bool DragPhotos(const uint32_t* a) {
    PhxPane* source = CurrentPane();
    if (!source || source->Count() == 0 || !source->DragDropHandler()) return false;
    MarkPhotosUnlessSomeAre(*source, a[1], a[2]);
    IDropTarget* into = nullptr;
    HWND over = nullptr;
    POINT at{};
    PhxWind* other = Space()->FirstWind() == Space()->Current() ? Space()->SecondWind() : Space()->FirstWind();
    const uint32_t where = a[0] % 3;
    if (where == 0 && other && other->Pane() && other->Pane()->HWindow) {
      // The other window's empty space or one of its photos.
      PhxPane* target = other->Pane();
      into = target->DropTarget();
      over = target->HWindow;
      RECT r;
      GetClientRect(over, &r);
      at = POINT{(r.right * (int)(1 + a[1] % 3)) / 4, (r.bottom * (int)(1 + a[2] % 3)) / 4};
    } else if (where == 2) {
      into = source->DropTarget();
      over = source->HWindow;
      RECT r;
      GetClientRect(over, &r);
      at = POINT{r.right - 2, r.bottom - 2};
      if (source->Count() > 1) {
        int x, y;
        source->Layout().CellOrigin((int)(a[1] % (uint32_t)source->Count()), x, y);
        at = POINT{x + source->Layout().cellWidth / 2, y + source->Layout().cellHeight / 2};
      }
    } else {
      // An album's node in its tree.
      PhxCategory* album = Album(a[1]);
      PhxTree* tree = album ? (album->Kind() == kReferenceAlbum ? Tree()->AlbumTree() : Tree()->FolderTree()) : nullptr;
      HTREEITEM node = tree && tree->HWindow ? tree->FindAlbumNode(album) : nullptr;
      RECT r;
      if (!node || !TreeView_GetItemRect(tree->HWindow, node, &r, TRUE)) return false;
      into = tree->DropTarget();
      over = tree->HWindow;
      at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    if (!into || !over) return false;
    ClientToScreen(over, &at);
    const DWORD keys[] = {0, MK_CONTROL, MK_SHIFT};
    const DWORD key = keys[a[3] % 3];
    const POINTL point{at.x, at.y};
    gDragSteps = [into, key, point](IDataObject* data, DWORD* effect) {
      DWORD e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
      if (into->DragEnter(data, MK_LBUTTON | key, point, &e) != S_OK) return;
      e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
      into->DragOver(MK_LBUTTON | key, point, &e);
      if ((e & (DROPEFFECT_COPY | DROPEFFECT_MOVE)) == 0) {
        into->DragLeave();
        return;
      }
      e = DROPEFFECT_COPY | DROPEFFECT_MOVE;
      into->Drop(data, key, point, &e);
      *effect = e;
    };
    source->DragDropHandler()->DragPictures();
    gDragSteps = nullptr;
    Pump();
    return true;
  }

  // "HTML形式で保存" of the album in front, into an output folder typed in its dialog; the
  // confirmation is answered "back to the program". The catalog stays as it was; with the
  // album's folder there, the pages are written, else nothing is and the album keeps its
  // entries.
  std::string HtmlExport(uint32_t which) {
    PhxPane* pane = CurrentPane();
    if (!pane || pane->Count() == 0) return "";
    PhxCategory* album = pane->Album();
    const bool away = album->Kind() == kFolderAlbum && IsAway(album);
    const std::string folder = dir_ + "\\html" + std::to_string(which);
    gAnswer = [folder](HWND d, const std::string& caption) {
      if (caption == "HTML形式で保存" && GetDlgItem(d, 15709)) {
        TypeInto(d, 15709, folder);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        return true;
      }
      // The picture writer's options, asked once an export.
      if (caption.find("保存オプション") != std::string::npos || caption.find("保存設定") != std::string::npos) {
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        return true;
      }
      return false;
    };
    const std::string before = StateOf(Catalog(), Space());
    SendMessageA(Space()->Current()->HWindow, WM_COMMAND, CM_SAVE_HTML, 0);
    Pump();
    const std::string after = StateOf(Catalog(), Space());
    if (after != before) return "the HTML album changed the catalog: " + StateDifference(before, after);
    const bool written = GetFileAttributesA((folder + "\\index.htm").c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!away && !written && gBoxes.empty())
      return "the HTML album of " + std::string(album->Name()) + " wrote no index page and said nothing";
    if (away && written) return "the HTML album of " + std::string(album->Name()) + ", its folder out, left pages behind";
    return "";
  }

  // 名前の一括変更 - ﾀｲﾄﾙ＋連番 over the marked photos of the folder album in front (photos
  // marked first when none are), the title typed into its dialog and the question answered
  // Yes: the files take the new names, and the reference albums that show them follow (the
  // check after every step finds each reference photo where its entry points).
  std::string BatchRename(const uint32_t* a) {
    PhxPane* pane = CurrentPane();
    if (!pane || pane->Count() == 0 || !pane->Album() || pane->Album()->Kind() != kFolderAlbum) return "";
    MarkPhotosUnlessSomeAre(*pane, a[0], a[1]);
    const char* titles[] = {"旅行", "表", "P", "ソ"};
    const std::string title = titles[a[2] % 4];
    gAnswer = [title](HWND d, const std::string& caption) {
      if (caption != "名前の一括変更 - ﾀｲﾄﾙ＋連番" || !GetDlgItem(d, 19001)) return false;
      TypeInto(d, 19001, title);
      PostMessageA(d, WM_COMMAND, IDOK, 0);
      return true;
    };
    Command(CM_RENAME_TITLE);
    return "";
  }

  // "HTML形式で保存" of the folder album in front after its folder was taken away, into an
  // output folder that does not exist yet: the program asks for the folder (the soak looks
  // and gives up), says that nothing was written, and leaves no output folder behind.
  std::string HtmlOfGoneFolder() {
    PhxPane* pane = CurrentPane();
    if (!pane || pane->Count() == 0 || !pane->Album() || pane->Album()->Kind() != kFolderAlbum) return "";
    PhxCategory* album = pane->Album();
    const std::string folder = album->Location().Path();
    // The medium's folder goes only with the medium.
    if (!medium_.empty() && _stricmp(WithoutBackslash(folder).c_str(), WithoutBackslash(medium_).c_str()) == 0) return "";
    if (!IsAway(album)) {
      const std::string own = WithoutBackslash(folder);
      const std::string to = own + "_gone";
      if (!MoveFileA(own.c_str(), to.c_str())) return "";
      away_[own] = to;
    }
    std::string output;
    for (int i = 0;; ++i) {
      output = dir_ + "\\ページ" + std::to_string(i);
      if (GetFileAttributesA(output.c_str()) == INVALID_FILE_ATTRIBUTES) break;
    }
    gAnswer = [output](HWND d, const std::string& caption) {
      if (caption == "HTML形式で保存" && GetDlgItem(d, 15709)) {
        TypeInto(d, 15709, output);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
        return true;
      }
      return false;
    };
    const size_t boxesBefore = gBoxes.size();
    const std::string before = StateOf(Catalog(), Space());
    SendMessageA(Space()->Current()->HWindow, WM_COMMAND, CM_SAVE_HTML, 0);
    Pump();
    const std::string after = StateOf(Catalog(), Space());
    if (after != before) return "the HTML album of a gone folder changed the catalog: " + StateDifference(before, after);
    if (GetFileAttributesA(output.c_str()) != INVALID_FILE_ATTRIBUTES)
      return "the HTML album of " + std::string(album->Name()) + ", its folder gone, left its output folder";
    if (std::find(gBoxes.begin() + boxesBefore, gBoxes.end(), "HTMLアルバムは作成されませんでした。") == gBoxes.end())
      return "the HTML album of " + std::string(album->Name()) + ", its folder gone, ended without a word";
    return "";
  }

  // Every reference album opens its photos: each entry's file is where the entry points,
  // unless its folder is taken away or on the medium that is out.
  std::string CheckReferencesOpen() {
    for (PhxCategory* a : Albums()) {
      if (a->Kind() != kReferenceAlbum) continue;
      const bool loaded = EntriesInMemory(a, Space());
      if (!loaded) a->LoadItems();
      std::string broke;
      for (PhxItemInfo* e = a->Items().First(); e && broke.empty(); e = static_cast<PhxItemInfo*>(e->Next())) {
        if (e->IsPart()) continue;
        PathInfo own;
        e->GetLocation(own, false);
        const std::string path = own.Path();
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES || OnMediumOut(path)) continue;
        bool away = false;
        for (auto& [from, to] : away_) away |= _strnicmp(path.c_str(), (from + "\\").c_str(), from.size() + 1) == 0;
        if (!away) broke = std::string("the reference album ") + a->Name() + " points at a photo that is not there: " + path;
      }
      if (!loaded) a->DeleteAllItems();
      if (!broke.empty()) return broke;
    }
    return "";
  }

  std::string Check() {
    if (std::string broke = CheckReferencesOpen(); !broke.empty()) return broke;
    // A window shows only an album the tree shows: finishing an album's removal takes it away.
    for (PhxWind* w = Space()->NextWind(nullptr); w; w = Space()->NextWind(w))
      if (w->Album() && !w->Album()->IsShown())
        return std::string("a window shows the album ") + w->Album()->Name() + ", which the tree no longer shows";
    for (PhxCategory* a : Albums()) {
      if (a->Kind() != kFolderAlbum && a->Kind() != kReferenceAlbum) continue;
      const bool loaded = EntriesInMemory(a, Space());
      if (!loaded) a->LoadItems();
      std::string broke;
      const std::string folder = a->Location().Path();
      bool out = OnMediumOut(folder);
      for (auto& [from, to] : away_) out |= _stricmp(from.c_str(), folder.c_str()) == 0 ||
                                            _stricmp((from + "\\").c_str(), folder.c_str()) == 0;
      for (PhxItemInfo* e = a->Items().First(); e && broke.empty(); e = static_cast<PhxItemInfo*>(e->Next())) {
        const std::string path = e->FullPath();
        if (a->Kind() == kFolderAlbum && _strnicmp(path.c_str(), folder.c_str(), folder.size()) != 0)
          broke = std::string("an entry of ") + a->Name() + " lies outside its folder: " + path;
        const int n = PhotoNumber(path);
        if (n < 0) continue;
        const std::string tag = "写真" + std::to_string(n) + "の";
        if (!e->Memo().empty() && e->Memo().compare(0, tag.size(), tag) != 0)
          broke = "photo " + std::to_string(n) + " carries the memo \"" + e->Memo() + "\" in " + a->Name();
        for (int k = 0; k < e->Keywords().Count() && broke.empty(); ++k) {
          const std::string& key = e->Keywords().At(k);
          if (key[0] == 'k' && key != "k" + std::to_string(n))
            broke = "photo " + std::to_string(n) + " carries the keyword " + key + " in " + a->Name();
        }
      }
      if (out && broke.empty() && GetFileAttributesA(a->GetItemFilePath().c_str()) == INVALID_FILE_ATTRIBUTES &&
          a->Items().Count() > 0)
        broke = std::string("the album ") + a->Name() + ", its folder out, lost its index file";
      if (!loaded) a->DeleteAllItems();
      if (!broke.empty()) return broke;
    }
    return "";
  }

  std::string programFile_;
  Switches switches_;
  std::string dir_;
  std::map<std::string, std::string> away_;  // folder taken away -> where it is
  std::map<std::string, HANDLE> blocked_;  // an index file's place made unwritable -> the file held, if any
  FakeDrives* drives_ = nullptr;             // the drive table of the run
  std::string medium_;                       // the folder on the removable medium
  bool mediumOut_ = false;
  PhxAppl* app_ = nullptr;
};

class PhxSoak : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { SetUnhandledExceptionFilter(soak::ReportFault); }
  void SetUp() override {
    SetMessageBoxFunction(AnswerBox);
    SetTransferQuestions(&kQuestions);
    SetDoDragDropFunction(SoakDragLoop);
    timer_ = SetTimer(nullptr, 0, 20, WatchDialogs);
  }
  void TearDown() override {
    KillTimer(nullptr, timer_);
    SetDoDragDropFunction(nullptr);
    SetTransferQuestions(nullptr);
    SetMessageBoxFunction(nullptr);
  }
  // One seed's run: empty when it held, else the report with its shortest failing prefix.
  std::string RunSeed(uint32_t seed, int count) {
    Soak soak("", Switches{});
    return soak::RunSeed<Step>(
        seed, MakeSteps(seed, count),
        [&](const std::vector<Step>& steps, int* at, std::string* what) { return soak.Run(steps, at, what); },
        Describe, gBoxes);
  }
  UINT_PTR timer_ = 0;
};

constexpr int kStepsPerRun = 40;

TEST_F(PhxSoak, FixedSeedsKeepEveryInvariant) {
  if (soak::ScriptRunAsked()) GTEST_SKIP() << "the script's run";
  // Seeds whose runs reach the search and the HTML album among the rest (the CSV list, whose
  // save dialog takes a second, comes in the next test).
  for (uint32_t seed : {1u, 2u}) EXPECT_EQ("", RunSeed(seed, kStepsPerRun));
}

// Faults the soak found, each as the shortest prefix of steps that showed it, replayed.
struct FoundCase {
  const char* what;
  std::vector<Step> steps;
};

// Each case's steps run by a soak of their own, every invariant checked after each step.
void ExpectEachCaseHolds(const std::vector<FoundCase>& cases) {
  for (const FoundCase& c : cases) {
    Soak soak("", Switches{});
    int at = 0;
    std::string what;
    EXPECT_TRUE(soak.Run(c.steps, &at, &what)) << c.what << ": step " << at << ": " << what;
  }
}

TEST_F(PhxSoak, ShortestFailingPrefixesOfMendedFaults) {
  if (soak::ScriptRunAsked()) GTEST_SKIP() << "the script's run";
  ExpectEachCaseHolds({
      // Two folders, one of them removed, the pair shown: the second window opened the
      // removed album (the catalog's first), and the move into it finished the removal,
      // which took the album away under the move (seeds 15, 109, 173, 204, 479, 587).
      {"remove an album, show the pair, move to the second",
       {{kRegisterFolder, {0, 1937152283, 2607664720, 2310832237}},
        {kRegisterFolder, {3, 454174870, 1019486401, 4177593861}},
        {kRemoveAlbum, {3286973108, 2012175435, 4170248132, 2408099773}},
        {kShowPair, {2580771922, 4154905774, 1201392465, 3511487723}},
        {kMoveToSecond, {2233134519, 3140644901, 966670280, 3577595060}}}},
      // The search results held two photos of one name, one of them the second window's
      // own, both marked and copied there with the clash answered "overwrite": the results'
      // entry for the photo written over stayed and showed the incoming photo under the old
      // memo (seed 673), or, copied onto its own file after it, gave the folder's entry the
      // old photo's keyword (seed 641); the steps that play no part taken out.
      {"search results holding both photos of a clash, copied to the second: keyword",
       {{kRegisterFolder, {3, 472519159, 1884291382, 3253947633}},
        {kRegisterFolder, {7, 2555801615, 1889963892, 3295297102}},
        {kKeyword, {3495555815, 2744082721, 2252649502, 3403909417}},
        {kRegisterFolder, {3042960713, 2199082999, 3246909032, 4226239756}},
        {kShowPair, {253873299, 2580897079, 1977199730, 983186877}},
        {kSearch, {4152000953, 2329419219, 769555895, 3360267232}},
        {kCopyToSecond, {937970571, 4061076994, 1520908643, 3537274104}},
        {kShowAlbum, {2902254087, 1848761874, 98614688, 4174517067}},
        {kShowAlbum, {3809962735, 1919823215, 1965580428, 2132149287}},
        {kCopyToSecond, {120475250, 476864050, 2930783454, 2944093917}}}},
      {"search results holding both photos of a clash, copied to the second: memo",
       {{kRegisterFolder, {3, 2959442832, 1537254549, 3631619019}},
        {kRegisterFolder, {6, 1763287879, 2789467625, 522541634}},
        {kShowPair, {3349123470, 27713836, 2059190666, 3017640068}},
        {kSearch, {3307028061, 1992827756, 3326673459, 2783900525}},
        {kMark, {2849957868, 3993768106, 49556437, 1115624619}},
        {kShowPair, {4168676181, 1817096613, 657803329, 3515480174}},
        {kMemo, {3619356727, 3452667999, 2634645607, 4055446816}},
        {kCopyToSecond, {211777471, 1388020616, 447719778, 1287164058}},
        {kCopyToSecond, {1097657780, 3966533440, 2300154354, 3341609553}}}},
  });
}

// The exports of an album whose folder is out, with a memo and a keyword written: the HTML
// album asks for the folder (the chooser is cancelled) and leaves no pages, the CSV list
// keeps every photo's memo and keywords with it, the catalog stays as it was and the album
// keeps its entries and index file; with the folder back, the HTML album is written.
TEST_F(PhxSoak, ExportsWhileTheAlbumsFolderIsOut) {
  if (soak::ScriptRunAsked()) GTEST_SKIP() << "the script's run";
  ExpectEachCaseHolds({
      {"the folder taken away",
       {{kRegisterFolder, {0, 0, 0, 0}}, {kRegisterFolder, {1, 0, 0, 0}}, {kMemo, {1, 7, 0, 0}},
        {kKeyword, {2, 1, 0, 0}}, {kTakeFolderAway, {1, 0, 0, 0}}, {kHtmlExport, {0, 0, 0, 0}},
        {kCsvExport, {0, 0, 0, 0}}, {kBringFolderBack, {0, 0, 0, 0}}, {kHtmlExport, {1, 0, 0, 0}}}},
      {"the medium taken out",
       {{kRegisterFolder, {0, 0, 0, 0}}, {kRegisterMedium, {0, 0, 0, 0}}, {kMemo, {1, 7, 0, 0}},
        {kKeyword, {2, 1, 0, 0}}, {kMediumOut, {0, 0, 0, 0}}, {kHtmlExport, {0, 0, 0, 0}},
        {kCsvExport, {0, 0, 0, 0}}, {kRefresh, {0, 0, 0, 0}}, {kMediumIn, {0, 0, 0, 0}},
        {kHtmlExport, {1, 0, 0, 0}}}},
  });
}

TEST_F(PhxSoak, ScriptRun) {
  if (!soak::ScriptRunAsked()) GTEST_SKIP() << "only run by bench/soak/run-soak.sh";
  const int failed = soak::ScriptRun(kStepsPerRun, [&](uint32_t seed, int steps) { return RunSeed(seed, steps); });
  std::printf("steps run and steps that changed the catalog's state:\n");
  for (int op = 0; op < kOpCount; ++op) std::printf("  %-20s %6d %6d\n", kOpNames[op], gTally[op][0], gTally[op][1]);
  EXPECT_EQ(0, failed);
}

}  // namespace
