// The filter plug-ins of the five plug-in folders: found by a scan that loads each folder's
// ".8BF" libraries on a loader thread (the window thread stays responsive while their
// start-up code runs), reads their descriptions on the window thread, and keeps the
// filters sorted by category and name. They are the filters 58 and up, group 4 of the
// palette, and the submenus of the image menu's item "互換フィルタ(&5)".
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/Scoped.h"

// The entry point of a plug-in filter.
using PluginEntryProc = void(__cdecl*)(int16_t selector, void* filterRecord, intptr_t* data, int16_t* result);

struct PSFilterProc {
  std::string file;              // the name within its folder
  const char* category = "";     // interned
  const char* entryName = "";    // interned
  std::string name;
  int32_t modes = 0;             // 2 grey, 8 RGB
  PluginEntryProc entry = nullptr;
  intptr_t data = 0;             // the plug-in's own data word, kept between runs
  int32_t folder = 0;            // 0 .. 4
  bool maskAware = false;
};

class PSFilterManager {
 public:
  PSFilterManager() = default;
  ~PSFilterManager();
  PSFilterManager(const PSFilterManager&) = delete;
  PSFilterManager& operator=(const PSFilterManager&) = delete;

  // 0 while scanning.
  int Count() const;
  const char* GetName(int i) const;
  const char* GetCategory(int i) const;
  int32_t GetKinds(int i) const;
  // The filter handles a selection mask itself.
  bool MaskAware(int i) const;
  // Entry i with its entry point bound (null entry when its file or entry cannot be had),
  // or null without entry i. One plug-in file is loaded at a time.
  PSFilterProc* GetProc(int i);

  // Starts loading folder n's ".8BF" files; false when there is nothing to load.
  bool StartFolder(int n, const char* path);
  // true while the loader still works (waits at most 10 ms); then reads what it loaded.
  bool Poll();
  void Finish();
  // Stops the loader, unloads everything and forgets every plug-in.
  void StopAndClear();

  // The descriptions of one loaded library (its PiPL resources, else its PiMI ones).
  void ReadPluginResources(HMODULE module);
  // Once per manager: the support library "PLUGIN.DLL" of the program registered for
  // ".psd" files, loaded for the rest of the run (plug-ins made for that program find it
  // in the process). The lookup file is made in TMP under a name not in use.
  void LoadRegisteredHostSupport();
  HMODULE SupportLibrary() const { return supportModule_; }
  // 0 not tried, 1 tried and failed, 2 found.
  int32_t SupportState() const { return supportState_; }

 private:
  struct Pending {
    std::string name;
    ScopedModule module;  // loaded by the loader thread, read and freed after it ended
  };
  struct Loader {
    std::string folder;
    std::vector<Pending> files;
    std::atomic<bool> stop{false};
  };
  static DWORD WINAPI LoaderThread(void* job);
  void StopLoader();
  void FreeLoader();
  const char* Intern(std::set<std::string>& texts, const std::string& text);
  void Add(const struct PluginDescription& d, bool maskAware);
  static BOOL CALLBACK EnumPiPL(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR self);
  static BOOL CALLBACK EnumPiMI(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR self);

  std::set<std::string> categories_, entryNames_;
  ScopedModule loadedModule_;
  std::string loadedPath_;
  std::vector<PSFilterProc*> sorted_;
  std::vector<PSFilterProc*> all_;  // newest last
  bool scanning_ = false;
  bool found_ = false;
  int32_t folder_ = 0;
  std::string currentFile_;
  Loader* loader_ = nullptr;
  ScopedHandle thread_;
  int32_t supportState_ = 0;
  std::string supportFolder_;
  HMODULE supportModule_ = nullptr;
};

PSFilterManager* ThePSFilterManager();

// The scan as the frame's timer drives it.
void RestartPluginScan();
void StopPluginScan();
// One step: true while work remains.
bool ScanPluginFoldersStep();
bool PluginScanInProgress();
// The plug-in submenus under the item at position; false (the item left as it is) when no
// plug-in is known.
bool BuildPluginMenu(HMENU menu, int position);
void ClearPluginMenu(HMENU menu, int position);

// The plug-ins become filters 58 and up of the filter table.
void InstallPluginFilters();
