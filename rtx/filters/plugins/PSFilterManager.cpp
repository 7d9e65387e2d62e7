/*
 * Finds plug-in filters in the enabled folders, lists them and binds their entry points when they
 * are needed. The frame's timer calls ScanPluginFoldersStep, which starts a loader thread for one
 * folder, polls it until it ends, moves to the next folder and finally sorts the list. The thread
 * only loads libraries; their resources are read in Poll, on the thread that calls it, after the
 * loader has ended, so the lists need no lock. The menu and the filter table address a plug-in by
 * its index in the sorted list, and that index holds only until the next scan.
 */
#include "rtx/filters/plugins/PSFilterManager.h"

#include <cstring>
#include <memory>

#include "rtx/core/PluginFolders.h"
#include "rtx/core/RtxFolders.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/filters/effects/FilterDriver.h"
#include "rtx/filters/effects/FilterToolWin.h"
#include "rtx/filters/effects/FilterTable.h"
#include "rtx/filters/plugins/PluginResources.h"

namespace {

// A plug-in's menu command is this number plus its index in the sorted list: index 8 has command
// 12098.
constexpr int32_t kFirstPluginCommand = 12090;
constexpr size_t kPluginMenuText = 40;

// Points into the module's own image, so it is valid only while that module stays loaded. Null
// data means the resource was not found or could not be loaded.
struct ResourceBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};

ResourceBytes FindResourceBytes(HMODULE module, LPCSTR name, LPCSTR type) {
  HRSRC found = ::FindResourceA(module, name, type);
  HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const uint8_t*>(data), (size_t)::SizeofResource(module, found)};
}

}  // namespace

PSFilterManager* ThePSFilterManager() {
  static PSFilterManager manager;
  return &manager;
}

PSFilterManager::~PSFilterManager() { StopAndClear(); }

// Answering 0 during a folder's scan shuts the other getters too, since they check their index
// against this count.
int PSFilterManager::Count() const { return scanning_ ? 0 : (int)sorted_.size(); }

const char* PSFilterManager::GetName(int i) const {
  return i >= 0 && i < Count() ? sorted_[(size_t)i]->name.c_str() : nullptr;
}
const char* PSFilterManager::GetCategory(int i) const {
  return i >= 0 && i < Count() ? sorted_[(size_t)i]->category : nullptr;
}
int32_t PSFilterManager::GetKinds(int i) const { return i >= 0 && i < Count() ? sorted_[(size_t)i]->modes : 0; }
bool PSFilterManager::MaskAware(int i) const { return i >= 0 && i < Count() && sorted_[(size_t)i]->maskAware; }

PSFilterProc* PSFilterManager::GetProc(int i) {
  if (i < 0 || i >= Count()) return nullptr;
  PSFilterProc* proc = sorted_[(size_t)i];
  // Folders are numbered from 0 in the list and from 1 in the settings, hence the + 1.
  const std::string path = sjis::JoinPath(FilterPluginFolder(proc->folder + 1), proc->file.c_str());
  // The library stays loaded while the same file is asked for again. After a failed load the path
  // matches but the module is empty, so the next call tries again.
  if (!(loadedModule_ && loadedPath_ == path)) {
    proc->entry = nullptr;
    loadedModule_.Reset();
    loadedPath_ = path;
    loadedModule_.Reset(::LoadLibraryA(path.c_str()));
  }
  // Bound anew on each call, since one file can hold several filters. The pointer is good only
  // until another file takes the library's place, so callers should come through GetProc before
  // each run.
  proc->entry = loadedModule_
                    ? reinterpret_cast<PluginEntryProc>(::GetProcAddress(loadedModule_.Get(), proc->entryName))
                    : nullptr;
  return proc;
}

void PSFilterManager::LoadRegisteredHostSupport() {
  if (supportState_) return;
  // Set before the first attempt, so that a failure on the way is remembered and not tried again.
  supportState_ = 1;
  const std::string tmp = TempFolderPath();
  if (tmp.empty()) return;
  ::CreateDirectoryA(tmp.c_str(), nullptr);
  // A name nobody uses: CREATE_NEW never opens a file that is there.
  std::string lookup;
  ScopedHandle file;
  for (int n = 0; n < 100 && !file; ++n) {
    lookup = tmp + "_dummy" + std::to_string(n) + "_.psd";
    file.Reset(::CreateFileA(lookup.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  }
  if (!file) return;
  // FindExecutableA needs a file that exists. These four bytes are the signature a ".psd" file
  // starts with.
  DWORD written = 0;
  ::WriteFile(file.Get(), "8BPS", 4, &written, nullptr);
  file.Reset();  // closed before the file is looked up and deleted
  char program[MAX_PATH] = {};
  const INT_PTR found = (INT_PTR)::FindExecutableA(lookup.c_str(), nullptr, program);
  ::DeleteFileA(lookup.c_str());
  // FindExecutableA reports success with a value above 32; smaller values are error codes.
  if (found <= 32 || !program[0]) return;
  // State 2 means that a program was found. The module below can still be null if its library does
  // not load.
  supportState_ = 2;
  supportFolder_ = sjis::FolderOf(program);
  supportModule_ = ::LoadLibraryA(sjis::JoinPath(supportFolder_.c_str(), "PLUGIN.DLL").c_str());
}

bool PSFilterManager::StartFolder(int n, const char* path) {
  // There is one loader at a time: loader_ and thread_ must be free before a new job is made.
  StopLoader();
  LoadRegisteredHostSupport();
  folder_ = n;
  auto job = std::make_unique<Loader>();
  job->folder = path;
  WIN32_FIND_DATAA found{};
  ScopedFindHandle search(::FindFirstFileA(sjis::JoinPath(path, "*.8BF").c_str(), &found));
  if (search) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) job->files.push_back(Pending{found.cFileName, {}});
    } while (::FindNextFileA(search.Get(), &found));
  }
  // The job still belongs to the unique_ptr here, so leaving frees it.
  if (job->files.empty()) return false;
  scanning_ = true;
  // From here FreeLoader owns the job. The thread gets the bare pointer, so the job must outlive
  // the thread.
  loader_ = job.release();
  thread_.Reset(::CreateThread(nullptr, 0, LoaderThread, loader_, 0, nullptr));
  if (!thread_) {
    scanning_ = false;
    FreeLoader();
    return false;
  }
  return true;
}

// Loads the pending files one by one; a stop request is honoured between two files, never
// inside a load (a thread ended inside LoadLibrary would leave the loader lock held).
DWORD WINAPI PSFilterManager::LoaderThread(void* param) {
  auto* job = static_cast<Loader*>(param);
  for (Pending& file : job->files) {
    if (job->stop.load()) break;
    // Each result goes into an element that already exists; the vector is not resized while the
    // thread runs. A library that fails to load leaves its module empty, and Poll skips it.
    file.module.Reset(::LoadLibraryA(sjis::JoinPath(job->folder.c_str(), file.name.c_str()).c_str()));
  }
  return 0;
}

bool PSFilterManager::Poll() {
  if (!thread_) return false;
  // A wait of at most 10 ms keeps the timer step short. Once the thread has ended, its modules may
  // be read here without a lock.
  if (::WaitForSingleObject(thread_.Get(), 10) == WAIT_TIMEOUT) return true;
  for (Pending& file : loader_->files) {
    if (!file.module) continue;
    // Add copies this name into each filter the module describes, so it must be set before the
    // resources are read.
    currentFile_ = file.name;
    ReadPluginResources(file.module.Get());
    file.module.Reset();
  }
  FreeLoader();
  scanning_ = false;
  return false;
}

void PSFilterManager::StopLoader() {
  if (!thread_) return;
  loader_->stop.store(true);
  // The file being loaded is waited for; what was loaded is unloaded.
  ::WaitForSingleObject(thread_.Get(), INFINITE);
  FreeLoader();
  scanning_ = false;
}

// Call it only when the thread has ended or was never started, because the thread works on the job
// deleted here.
void PSFilterManager::FreeLoader() {
  thread_.Reset();
  delete loader_;  // what was loaded and not read goes with it
  loader_ = nullptr;
}

// Elements of a std::set do not move on later inserts, so the pointer lasts until the set is
// cleared. Equal texts give the same pointer, which lets BuildPluginMenu compare categories by
// address.
const char* PSFilterManager::Intern(std::set<std::string>& texts, const std::string& text) {
  return texts.insert(text).first->c_str();
}

void PSFilterManager::Add(const PluginDescription& d, bool maskAware) {
  auto* proc = new PSFilterProc;
  proc->file = currentFile_;
  proc->category = Intern(categories_, d.category);
  proc->entryName = Intern(entryNames_, d.entry);
  proc->name = d.name;
  proc->modes = d.modes;
  proc->folder = folder_;
  proc->maskAware = maskAware;
  // all_ owns the filters; sorted_ only borrows the pointers.
  all_.push_back(proc);
  found_ = true;
}

BOOL CALLBACK PSFilterManager::EnumPiPL(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR self) {
  auto* manager = reinterpret_cast<PSFilterManager*>(self);
  const ResourceBytes r = FindResourceBytes(module, name, type);
  PluginDescription d;
  if (r.data && ParsePiPL(r.data, r.size, &d)) manager->Add(d, d.maskAware);
  // TRUE continues the enumeration, so a resource that cannot be parsed does not hide those after
  // it.
  return TRUE;
}

BOOL CALLBACK PSFilterManager::EnumPiMI(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR self) {
  auto* manager = reinterpret_cast<PSFilterManager*>(self);
  const ResourceBytes pimi = FindResourceBytes(module, name, type);
  // The older form needs a second resource of the same name for its title; without both there is
  // no filter. A numeric name is passed on as a number, since it is not a pointer to text.
  const ResourceBytes title = FindResourceBytes(module, name, "_8BFM");
  const bool numeric = IS_INTRESOURCE(name);
  PluginDescription d;
  if (pimi.data && title.data &&
      ParsePiMI(pimi.data, pimi.size, title.data, title.size, numeric ? nullptr : name, numeric,
                numeric ? (int)(uintptr_t)name : 0, &d))
    manager->Add(d, false);
  return TRUE;
}

void PSFilterManager::ReadPluginResources(HMODULE module) {
  // Add sets this flag, so the PiMI resources are read only if no PiPL resource gave a filter.
  found_ = false;
  ::EnumResourceNamesA(module, "PiPL", EnumPiPL, (LONG_PTR)this);
  if (!found_) ::EnumResourceNamesA(module, "PiMI", EnumPiMI, (LONG_PTR)this);
}

void PSFilterManager::Finish() {
  // Newest first, as found; then by category and name (equal ones both kept).
  sorted_.assign(all_.rbegin(), all_.rend());
  auto greater = [](const PSFilterProc* a, const PSFilterProc* b) {
    const int c = ::lstrcmpA(a->category, b->category);
    return c > 0 || (c == 0 && ::lstrcmpA(a->name.c_str(), b->name.c_str()) > 0);
  };
  // Selection sort: each pass swaps the smallest remaining filter into place i. With B, A, C the
  // first pass swaps B and A, and the later ones change nothing.
  for (size_t i = 0; i < sorted_.size(); ++i) {
    size_t smallest = i;
    for (size_t j = i + 1; j < sorted_.size(); ++j)
      if (greater(sorted_[smallest], sorted_[j])) smallest = j;
    std::swap(sorted_[i], sorted_[smallest]);
  }
}

void PSFilterManager::StopAndClear() {
  loadedModule_.Reset();
  loadedPath_.clear();
  StopLoader();
  // The filters go before the interned texts they point to.
  for (PSFilterProc* proc : all_) delete proc;
  all_.clear();
  sorted_.clear();
  categories_.clear();
  entryNames_.clear();
}

// ---- the scan as the frame's timer drives it ----

namespace {

// The folder the next step works on, from 0; -1 when no scan runs.
int32_t gNextFolder = -1;
// True when the next step must start the folder, false when it must poll the loader already
// started.
bool gStartFolder = false;

}  // namespace

void StopPluginScan() { ThePSFilterManager()->StopAndClear(); }

void RestartPluginScan() {
  StopPluginScan();
  gNextFolder = 0;
  gStartFolder = true;
  // The list is empty by now, so the tool window does not keep filters that were just deleted.
  RefreshFilterToolWin();
}

bool PluginScanInProgress() { return gNextFolder >= 0; }

bool ScanPluginFoldersStep() {
  if (gNextFolder < 0) return false;
  PSFilterManager* manager = ThePSFilterManager();
  const int32_t n = gNextFolder;
  const char* path = FilterPluginFolder(n + 1);
  bool working = false;
  // Bit n enables folder n: the value 5 (binary 101) enables folders 0 and 2.
  if ((PluginFolderEnable.Get() >> n & 1) && path && *path) {
    if (gStartFolder) {
      gStartFolder = false;
      working = manager->StartFolder(n, path);
    } else {
      working = manager->Poll();
    }
  }
  if (working) return true;
  // Reached when the folder is disabled, has nothing to load or has been read. One step moves on
  // by one folder only, so the timer gets control back in between.
  gNextFolder = n + 1;
  gStartFolder = true;
  if (gNextFolder < kPluginFolderSlots) return true;
  gNextFolder = -1;
  manager->Finish();
  RefreshFilterToolWinAfterScan();
  return false;
}

namespace {

std::string MenuText(const char* text) {
  std::string s = text ? text : "";
  CutFilterText(s, kPluginMenuText);
  return s;
}

}  // namespace

bool BuildPluginMenu(HMENU menu, int position) {
  PSFilterManager* manager = ThePSFilterManager();
  const int count = manager->Count();
  if (count == 0 || !menu) return false;
  HMENU popup = ::CreatePopupMenu();
  HMENU group = nullptr;
  const char* category = nullptr;
  for (int i = 0; i < count; ++i) {
    // The list is sorted by category, so a new pointer starts a new submenu.
    if (!group || manager->GetCategory(i) != category) {
      category = manager->GetCategory(i);
      group = ::CreatePopupMenu();
      ::AppendMenuA(popup, MF_POPUP | MF_STRING, (UINT_PTR)group, MenuText(category).c_str());
    }
    ::AppendMenuA(group, MF_STRING, (UINT_PTR)(kFirstPluginCommand + i), MenuText(manager->GetName(i)).c_str());
  }
  // ModifyMenuA replaces the whole item, so its text is read first and put back with the new
  // popup.
  char text[kPluginMenuText + 1] = {};
  ::GetMenuStringA(menu, (UINT)position, text, sizeof text, MF_BYPOSITION);
  HMENU old = ::GetSubMenu(menu, position);
  ::ModifyMenuA(menu, (UINT)position, MF_BYPOSITION | MF_POPUP | MF_STRING, (UINT_PTR)popup, text);
  if (old && old != popup) ::DestroyMenu(old);
  return true;
}

void ClearPluginMenu(HMENU menu, int position) {
  HMENU sub = menu ? ::GetSubMenu(menu, position) : nullptr;
  if (!sub) return;
  // RemoveMenu only detaches a submenu, so each is destroyed separately. The loop ends when the
  // first item has no submenu, and the popup itself stays.
  while (HMENU first = ::GetSubMenu(sub, 0)) {
    ::RemoveMenu(sub, 0, MF_BYPOSITION);
    ::DestroyMenu(first);
  }
}

namespace {

int32_t ListCount() { return ThePSFilterManager()->Count(); }
bool ListDescribe(int32_t i, const char** name, const char** category, int32_t* modes) {
  PSFilterManager* m = ThePSFilterManager();
  if (i < 0 || i >= m->Count()) return false;
  *name = m->GetName(i);
  *category = m->GetCategory(i);
  *modes = m->GetKinds(i);
  return true;
}
// The table is handed over by address, so it has static storage.
const PluginFilterList kList = {ListCount, ListDescribe, PluginScanInProgress};

}  // namespace

void InstallPluginFilters() { SetPluginFilterList(&kList); }
