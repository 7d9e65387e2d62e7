/*
 * Reads and writes the program's settings through the Windows private-profile calls and keeps the
 * last used folders, extensions and folder history in memory. Values pass from the ini file
 * through ReadString to the const getters, which put in the defaults, and on into the members held
 * by the Get... methods. The Remember... methods change those members without touching the file,
 * so SavePathSettings has to run after the last of them for a choice to be stored. An empty path_
 * turns reads into defaults and writes into failures. The window placement bypasses the members
 * and goes straight to and from the file.
 */
#include "mosaro/app/MosaroProfile.h"

#include <algorithm>
#include <cstdio>

#include "mosaro/app/MosaroRules.h"

namespace mosaro {

namespace {
const char kSection[] = "Version1.0";

std::string LowerSingleBytes(std::string s) {
  CharLowerBuffA(&s[0], static_cast<DWORD>(s.size()));
  return s;
}
}  // namespace

MosaroProfile::MosaroProfile(const std::string& programPath) : path_(ProfilePathFor(programPath)) {
  // FolderOf leaves the separator at the end, so it is dropped here. A path without a folder
  // leaves folder_ empty, and pop_back on an empty string would be undefined.
  folder_ = FolderOf(programPath);
  if (!folder_.empty()) folder_.pop_back();
}

MosaroProfile& MosaroProfile::Program() {
  static MosaroProfile profile([] {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return std::string(path);
  }());
  return profile;
}

int MosaroProfile::ReadInt(const char* key, int fallback) const {
  if (path_.empty()) return fallback;
  return static_cast<int>(GetPrivateProfileIntA(kSection, key, fallback, path_.c_str()));
}

bool MosaroProfile::WriteInt(const char* key, int value) const {
  return WriteString(key, std::to_string(value));
}

std::string MosaroProfile::ReadString(const char* key, const char* fallback) const {
  // Building a std::string from a null pointer is undefined, so null becomes an empty text before
  // the early return can use it.
  if (!fallback) fallback = "";
  if (path_.empty()) return fallback;
  std::vector<char> buffer(4096);
  GetPrivateProfileStringA(kSection, key, fallback, buffer.data(), static_cast<DWORD>(buffer.size()), path_.c_str());
  return buffer.data();
}

bool MosaroProfile::WriteString(const char* key, const std::string& text) const {
  if (path_.empty()) return false;
  // The write below creates a missing file but not a missing folder. The result is ignored because
  // the call also fails when the folder exists already; a real failure shows in the write's own
  // result.
  CreateDirectoryA(FolderOf(path_).c_str(), nullptr);
  return WritePrivateProfileStringA(kSection, key, text.c_str(), path_.c_str()) != 0;
}

std::string MosaroProfile::SavePath() const {
  std::string s = ReadString("SavePath", "");
  // Never written to before: beside the photos registered in this run, when there are any.
  if (s.empty()) return loadPath_.empty() ? folder_ : loadPath_;
  return s;
}
std::string MosaroProfile::SaveExt() const {
  std::string s = ReadString("SaveExt", "");
  return LowerSingleBytes(s.empty() ? "jpg" : s);
}
std::string MosaroProfile::LoadPath() const {
  std::string s = ReadString("LoadPath", "");
  return s.empty() ? folder_ : s;
}
std::string MosaroProfile::LoadExt() const {
  std::string s = ReadString("LoadExt", "");
  return s.empty() ? "jpg" : s;
}

namespace {
// The drive and folder of a path without its last separator; its extension without the dot.
std::string FolderWithoutSeparator(const std::string& path) {
  std::string folder = FolderOf(path);
  if (!folder.empty()) folder.pop_back();
  return folder;
}
std::string ExtensionOf(const std::string& path) {
  const char* dot = sjis::ExtensionDot(path.c_str());
  return dot ? dot + 1 : "";
}
}  // namespace

std::string MosaroProfile::GetSavePath() {
  if (savePath_.empty()) savePath_ = SavePath();
  return savePath_;
}
std::string MosaroProfile::GetSaveExt() {
  if (saveExt_.empty()) saveExt_ = SaveExt();
  return saveExt_;
}
std::string MosaroProfile::GetLoadPath() {
  if (loadPath_.empty()) loadPath_ = LoadPath();
  return loadPath_;
}
std::string MosaroProfile::GetLoadExt() {
  if (loadExt_.empty()) loadExt_ = LoadExt();
  return loadExt_;
}

void MosaroProfile::RememberSaveFile(const std::string& path) {
  savePath_ = FolderWithoutSeparator(path);
  // A path without an extension leaves saveExt_ empty, so the next GetSaveExt goes back to the
  // stored value or "jpg".
  saveExt_ = LowerSingleBytes(ExtensionOf(path));
}

void MosaroProfile::RememberWrittenOutput(const std::string& path) {
  saveChosen_ = true;
  writtenPath_ = FolderWithoutSeparator(path);
}

void MosaroProfile::RememberLoadFile(const std::string& path) {
  loadPath_ = FolderWithoutSeparator(path);
  loadExt_ = ExtensionOf(path);
}

std::vector<std::string>& MosaroProfile::History() {
  // A flag records the load, since an empty history is a valid result and testing for emptiness
  // would read the file again on later calls.
  if (!historyLoaded_) {
    history_ = ReadHistory();
    historyLoaded_ = true;
  }
  return history_;
}

void MosaroProfile::SavePathSettings() {
  // The output folder is stored once an output was written there: the photos' folder it
  // stands for until then, and a folder chosen for an output that failed, belong to this
  // run alone (a folder stored before stays).
  if (saveChosen_) WriteString("SavePath", writtenPath_);
  // The getters fill a member that is still empty, so a run that chose nothing writes back the
  // stored value or the default.
  WriteString("SaveExt", GetSaveExt());
  WriteString("LoadPath", GetLoadPath());
  WriteString("LoadExt", GetLoadExt());
  WriteHistory(History());
}

std::vector<std::string> MosaroProfile::ReadHistory() const {
  std::vector<std::string> history;
  // Slot 5 is read first: AddFolderToHistory inserts at the front, so slot 1, the most recent,
  // ends up first.
  for (int i = 5; i >= 1; --i) {
    std::string key = "PathHistory" + std::to_string(i);
    std::string s = ReadString(key.c_str(), "-");
    if (!s.empty() && s != "-") AddFolderToHistory(history, s);
  }
  return history;
}

void MosaroProfile::AddFolderToHistory(std::vector<std::string>& history, const std::string& path) {
  // Text without a folder part is taken whole. Lower case lets the erase below find a folder
  // spelled in another case: "C:\Out\a.jpg" becomes "c:\out\".
  std::string folder = LowerSingleBytes(FolderOf(path).empty() ? path : FolderOf(path));
  history.erase(std::remove(history.begin(), history.end(), folder), history.end());
  history.insert(history.begin(), folder);
  if (history.size() > 10) history.resize(10);
}

void MosaroProfile::WriteHistory(const std::vector<std::string>& history) const {
  // Writes all five slots even for a shorter history, so that older entries in the file are
  // overwritten with "-".
  for (int i = 0; i < 5; ++i) {
    std::string key = "PathHistory" + std::to_string(i + 1);
    WriteString(key.c_str(), i < static_cast<int>(history.size()) ? history[i] : "-");
  }
}

bool MosaroProfile::ReadPlacement(WINDOWPLACEMENT& wp) const {
  std::string s = ReadString("WindowPlacement", "");
  int v[6];
  if (std::sscanf(s.c_str(), "%d:%d:%d:%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) return false;
  wp.length = sizeof wp;
  wp.flags = v[0];
  wp.showCmd = v[1];
  wp.rcNormalPosition = RECT{v[2], v[3], v[4], v[5]};
  // An empty or inverted rectangle is refused as well, but wp has been filled by then, so its
  // contents count only when the result is true.
  return v[4] > v[2] && v[5] > v[3];
}

void MosaroProfile::WritePlacement(const WINDOWPLACEMENT& wp) const {
  char text[96];
  std::snprintf(text, sizeof text, "%d:%d:%d:%d:%d:%d", static_cast<int>(wp.flags), static_cast<int>(wp.showCmd),
                static_cast<int>(wp.rcNormalPosition.left), static_cast<int>(wp.rcNormalPosition.top),
                static_cast<int>(wp.rcNormalPosition.right), static_cast<int>(wp.rcNormalPosition.bottom));
  WriteString("WindowPlacement", text);
}

void KeepOnWorkArea(RECT& r) {
  HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi = {};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoA(monitor, &mi)) return;
  const RECT& work = mi.rcWork;
  RECT cut;
  // Enough of the window on the work area to be grabbed: leave it where it is.
  if (IntersectRect(&cut, &r, &work) && cut.right - cut.left >= 100 && cut.bottom - cut.top >= 50) return;
  // Cutting the size to the work area first keeps clamp's upper bound from falling below its lower
  // one. With a work area from 0 to 1920, a window from 3000 to 3800 moves to 1120 to 1920.
  const long w = std::min(r.right - r.left, work.right - work.left);
  const long h = std::min(r.bottom - r.top, work.bottom - work.top);
  const long x = std::clamp(r.left, work.left, work.right - w);
  const long y = std::clamp(r.top, work.top, work.bottom - h);
  r = RECT{x, y, x + w, y + h};
}

}  // namespace mosaro
