/*
 * Turns registry entries into outside programs the user can start, and carries marked photos
 * through to them. On first use the manager reads the selected tool keys, completes and checks
 * each one, and gives the valid ones command numbers that the menu, the enabling test and the run
 * all look up. A run fits each photo to the tool's limits, decides between original, copy and
 * conversion, writes the files and the optional list, then starts the program. Failures travel as
 * exceptions to one place that undoes the written photo files. The format list is shared state and
 * has to be set before the first lookup, because tools are read only once.
 */
#include "albumbase/PhxStrings.h"
#include "phx/output/ExtensionTools.h"

#include <cstdio>
#include <cstring>

#include "phx/controls/Progress.h"
#include "phx/core/base/BackupFile.h"
#include "phx/core/base/CancelKeyWatch.h"
#include "phx/core/base/FindFile.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxIds.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/base/PhxTempFile.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "albumconverters/XTDList.h"
#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "platform/classlib/TXOwl.h"

namespace {

// Holds one number for each tool, named like the tool's own key; only the value 1 switches a tool
// on.
const char kSelectionKey[] = "SOFTWARE\\Orvanta\\Common\\SETUP\\FileGroupSelection";
const char kToolKey[] = "SOFTWARE\\Orvanta\\PHX\\4.0\\USER\\";
constexpr DWORD kTextBuffer = 2048;
// Tool 0 has the last command number for itself, so the numbers handed out to the menu tools from
// the first one upward must stay below it.
constexpr UINT kToolZeroCommand = CM_EXTENSION_LAST;
constexpr UINT kFirstMenuCommand = CM_EXTENSION_FIRST;


// Set through SetExtensionToolFormats and never deleted here, so the list has to outlive its use
// by Load and by each run. While it is null, no default extensions exist and conversions fail.
XTDList* gFormats = nullptr;

// Escape pressed while the work files were made.
std::string Formatted(unsigned id, const char* a = "", const char* b = "") {
  // Both arguments are passed even when the message uses fewer, since printf ignores surplus ones.
  // Text beyond 1199 bytes is cut off.
  const std::string format = LoadMessageText(id);
  char text[1200];
  std::snprintf(text, sizeof text, format.c_str(), a, b);
  return text;
}

[[noreturn]] void Fail(unsigned id, const char* a = "", const char* b = "") { throw PhxException(Formatted(id, a, b)); }

// On failure `out` keeps its old value, which is how FuncInfo::Read leaves defaults in place. A
// value larger than the buffer makes the query fail and so counts as absent.
bool ReadText(HKEY key, const char* name, std::string& out) {
  char buffer[kTextBuffer];
  DWORD size = sizeof buffer, type = 0;
  if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return false;
  if (size == 0) {
    out.clear();
    return true;
  }
  // Registry text need not end in a null byte, so the length is bounded by the size read as well
  // as by the first null.
  out.assign(buffer, strnlen(buffer, size));
  return true;
}

// Exactly four bytes, whatever the type; shorter or longer data counts as absent.
bool ReadNumber(HKEY key, const char* name, int32_t& out) {
  // Longer data makes the query fail with ERROR_MORE_DATA, shorter data fails the size test;
  // either way `out` is untouched and the field keeps its default.
  BYTE data[4];
  DWORD size = sizeof data, type = 0;
  if (::RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS || size != 4) return false;
  std::memcpy(&out, data, 4);
  return true;
}

// The folder as a full path without a trailing separator.
std::string FullFolder(const std::string& folder) {
  char full[MAX_PATH * 2] = {};
  if (!::GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr)) return std::string();
  // The limit of three characters keeps the separator of a drive root such as "C:\". The Shift-JIS
  // test is needed because the second byte of a double-byte character can have the same value as a
  // backslash.
  std::string f = full;
  while (f.size() > 3 && sjis::EndsWith(f.c_str(), '\\')) f.pop_back();
  return f;
}

// Whether the folder lies inside the program's "TMP" folder (or is it).
bool IsInsideProgramTemp(const std::string& folder) {
  const std::string temp = FullFolder(GetTempFolder());
  const std::string f = FullFolder(folder);
  // An unresolved folder counts as outside, so nothing in it gets registered for deletion.
  if (temp.empty() || f.empty() || f.size() < temp.size()) return false;
  if (::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, f.c_str(), int(temp.size()), temp.c_str(),
                       int(temp.size())) != CSTR_EQUAL)
    return false;
  // The equal prefix must end at a folder boundary: with "C:\P\TMP" as the base, "C:\P\TMP\Mail"
  // is inside but "C:\P\TMP2" is not.
  return f.size() == temp.size() || f[temp.size()] == '\\';
}

// A part's name made usable as a file name: characters no file name may hold become '_'.
std::string UsableFileName(const char* name) {
  std::string out;
  for (const char* p = name; *p;) {
    const char* next = sjis::Next(p);
    // Only single-byte characters are tested; the second byte of a double-byte character may look
    // like a forbidden one and must be kept with its first byte.
    if (next - p == 1 && IsBadFileNameChar(static_cast<unsigned char>(*p))) out += '_';
    else out.append(p, next);
    p = next;
  }
  // An empty name would leave a file name of nothing but an extension, so it becomes "_".
  return out.empty() ? std::string("_") : out;
}

// EnsureFolderPath: every folder along the path, made when missing.
bool EnsureFolderPath(const std::string& folder) {
  if (FolderExists(folder.c_str())) return true;
  // Skipping the first separator avoids trying to make the drive itself. For "C:\A\B" the loop
  // makes "C:\A" and the last line makes "C:\A\B".
  const size_t first = sjis::IndexOf(folder.c_str(), '\\');
  if (first == std::string::npos) return true;
  for (const char* p = folder.c_str() + first + 1; *p; p = sjis::Next(p)) {
    if (*p != '\\') continue;
    const std::string prefix(folder.c_str(), p);
    if (!EnsureFolder(prefix.c_str())) return false;
  }
  return EnsureFolder(folder.c_str());
}

std::vector<std::string> FormatExtensions() {
  std::vector<std::string> out;
  if (!gFormats) return out;
  for (int i = 0; i < gFormats->Count(); ++i) {
    XTDProc* proc = gFormats->At(i);
    std::string ext;
    // Asks each format for extension 0, 1, 2 and so on until it answers false. The period is put
    // in front because the tools' own lists and the file extensions are compared with it included.
    for (int e = 0; proc && proc->Extension(e, ext); ++e) out.push_back("." + ext);
  }
  return out;
}

// Filled by RegisterExtensionWorkFiles and read by the removal; being a local static, it is built
// at the first call, whichever of them that is.
str_list& WorkFilePatterns() {
  static str_list patterns;
  return patterns;
}

}  // namespace

// ---- str_list -------------------------------------------------------------------------------

void str_list::AddUnique(const std::string& text) {
  // The first spelling and the order of arrival are kept; a later ".JPG" after ".jpg" is dropped.
  if (!Contains(text.c_str())) items_.push_back(text);
}

bool str_list::Contains(const char* text) const {
  if (!text) return false;
  for (const std::string& s : items_)
    if (::lstrcmpiA(s.c_str(), text) == 0) return true;
  return false;
}

std::string RotationSuffix(uint32_t entryFlags) {
  // The mask leaves four possible values, so the default case is exactly 0x18, both bits set.
  switch (entryFlags & 0x18) {
    case 0x00: return " 0";
    case 0x08: return " 90";
    case 0x10: return " 270";
    default: return " 180";
  }
}

// ---- reading and validity -----------------------------------------------------------------

void FuncInfo::Read(const char* name, const std::vector<std::string>& formatExtensions) {
  // Starts from the defaults, so a missing value keeps its default and a missing key leaves an
  // empty menu and program name, which IsValid rejects.
  Clear();
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kToolKey) + name).c_str(), 0, KEY_QUERY_VALUE, &key) !=
      ERROR_SUCCESS)
    return;
  ScopedRegKey keyOwner(key);
  std::string accept;
  if (ReadText(key, "AcceptExts", accept)) {
    size_t at = 0;
    // Splits at semicolons and drops empty parts: ".jpg;;.bmp;" gives ".jpg" and ".bmp". `at` can
    // equal the length after a final semicolon; the search then finds no further one and the loop
    // ends.
    while (at <= accept.size()) {
      const size_t end = accept.find(';', at);
      const std::string part = accept.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (!part.empty()) extensions.AddUnique(part);
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  ReadText(key, "Menu", menu);
  ReadText(key, "ExePath", exePath);
  ReadText(key, "ExeName", exeName);
  ReadText(key, "DefArg", defArg);
  ReadText(key, "ImageFolder", imageFolder);
  ReadText(key, "ConvertExt", convertExt);
  ReadText(key, "ListName", listName);
  ReadText(key, "ListNameEx", listNameEx);
  ReadText(key, "ListFolder", listFolder);
  ReadNumber(key, "OriginalFile", originalFile);
  ReadNumber(key, "CopySupportedFiles", copySupportedFiles);
  ReadNumber(key, "MinWidth", minWidth);
  ReadNumber(key, "MinHeight", minHeight);
  ReadNumber(key, "MaxWidth", maxWidth);
  ReadNumber(key, "MaxHeight", maxHeight);
  ReadNumber(key, "EqualSize", equalSize);
  ReadNumber(key, "MinFiles", minFiles);
  ReadNumber(key, "MaxFiles", maxFiles);
  ReadNumber(key, "AutoDelete", autoDelete);
  keyOwner.Reset();
  // Registration waits for Normalise because it needs the default folders filled in and a tool
  // known to be valid. An invalid tool is emptied so that no half-read settings remain.
  if (Normalise(formatExtensions)) {
    if (autoDelete == 1) RegisterExtensionWorkFiles(*this);
  } else {
    Clear();
  }
}

bool FuncInfo::Normalise(const std::vector<std::string>& formatExtensions) {
  // A tool that names no extensions takes those of the formats. If there are none either, the list
  // stays empty and IsValid refuses the tool.
  if (extensions.Empty())
    for (const std::string& e : formatExtensions) extensions.AddUnique(e);
  if (listFolder.empty()) listFolder = GetTempFolder() + menu;
  if (imageFolder.empty()) imageFolder = GetTempFolder() + menu;
  // A leading backslash means that exePath is a key under HKEY_LOCAL_MACHINE and exeName a value
  // in it holding the program's full path. With "\SOFTWARE\App" and "Path", a value of
  // "C:\App\run.exe" gives exePath "C:\App" and exeName "run.exe".
  if (!exePath.empty() && !exeName.empty() && exePath[0] == '\\') {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, exePath.c_str() + 1, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
      Clear();
      return false;
    }
    std::string program;
    // exeName is still the value's name here, so this read must come before it is overwritten
    // below. The temporary owner closes the key at the end of the statement.
    const bool found = ReadText(ScopedRegKey(key).Get(), exeName.c_str(), program);
    const char* last = sjis::FindLast(program.c_str(), '\\');
    if (!found || !last) {
      Clear();
      return false;
    }
    // `last` points into `program`, a separate string, so it stays valid while both fields are
    // replaced.
    exePath.assign(program.c_str(), last);
    exeName = last + 1;
  }
  return IsValid();
}

bool FuncInfo::IsValid() const {
  auto flag = [](int32_t v) { return v == 0 || v == 1; };
  // Flags must be exactly 0 or 1, and each minimum may not exceed its maximum. A tool that does
  // not insist on original files must name convertExt, since PrepareArg may need it for any photo.
  return !extensions.Empty() && !menu.empty() && !exeName.empty() && flag(originalFile) && flag(copySupportedFiles) &&
         flag(equalSize) && flag(autoDelete) && (originalFile != 0 || !convertExt.empty()) && minWidth >= 0 &&
         minHeight >= 0 && maxWidth >= 0 && maxHeight >= 0 && minFiles >= 0 && maxFiles >= 0 &&
         maxFiles >= minFiles && maxWidth >= minWidth && maxHeight >= minHeight;
}

// With the default limits of 1 and 1, a tool takes exactly one photo.
bool FuncInfo::AcceptsCount(int count) const { return IsValid() && minFiles <= count && count <= maxFiles; }

// Without a folder only the name is returned, and CreateProcess then looks for it along its usual
// search path.
std::string FuncInfo::ProgramPath() const { return exePath.empty() ? exeName : exePath + "\\" + exeName; }

std::string FuncInfo::ListFilePath() const {
  // listNameEx wins when both names are given, matching WriteListFile, which adds rotations
  // whenever it is set. An empty result means that the photos go on the command line instead.
  if (!listNameEx.empty()) return listFolder + "\\" + listNameEx;
  if (!listName.empty()) return listFolder + "\\" + listName;
  return std::string();
}

// ---- the manager and the menu --------------------------------------------------------------

void ExFuncManager::Load() {
  if (loaded_) return;
  // Set before reading, so a missing selection key is not tried again until Reset.
  loaded_ = true;
  const std::vector<std::string> formats = FormatExtensions();
  for (FuncInfo& t : tools_) t.Clear();
  HKEY selection = nullptr;
  if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSelectionKey, 0, KEY_QUERY_VALUE, &selection) == ERROR_SUCCESS) {
    ScopedRegKey selectionOwner(selection);
    for (int i = 0; i < kTools; ++i) {
      char name[8];
      std::snprintf(name, sizeof name, "1153%d", i);
      int32_t selected = 0;
      if (ReadNumber(selection, name, selected) && selected == 1) tools_[i].Read(name, formats);
    }
  }
  ids_[0] = tools_[0].IsValid() ? int(kToolZeroCommand) : -1;
  int next = kFirstMenuCommand;
  // Numbers are given without gaps: if only tools 2 and 5 are valid, they get the first and second
  // menu commands. The number therefore does not tell the tool, and Find has to search ids_.
  for (int i = 1; i < kTools; ++i) ids_[i] = tools_[i].IsValid() ? next++ : -1;
}

// The pointer refers to the manager's own array, so callers must not delete it, and its contents
// change if the tools are read again after Reset.
const FuncInfo* ExFuncManager::Find(UINT command) {
  Load();
  for (int i = 0; i < kTools; ++i)
    if (ids_[i] == int(command)) return &tools_[i];
  return nullptr;
}

bool ExFuncManager::AppendMenu(HMENU menu) {
  Load();
  HMENU popup = ::CreatePopupMenu();
  int items = 0;
  for (int i = 1; i < kTools; ++i)
    if (ids_[i] >= 0 && ::AppendMenuA(popup, MF_STRING, ids_[i], tools_[i].menu.c_str())) ++items;
  // With no usable tool the menu is left untouched, without even a separator. Once attached, the
  // popup belongs to `menu` and is destroyed with it.
  if (items == 0) {
    ::DestroyMenu(popup);
    return false;
  }
  ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), "拡張機能");
  return true;
}

ExFuncManager& GetExFuncManager() {
  static ExFuncManager manager;
  return manager;
}

void SetExtensionToolFormats(XTDList* formats) { gFormats = formats; }

void ExtensionMenuBuild(HMENU menu) { GetExFuncManager().AppendMenu(menu); }

// The lowest valid tool from 1 upward receives the first menu number, so finding that one command
// is enough to know that any exists.
int ExtensionFirstCommand() { return GetExFuncManager().Find(kFirstMenuCommand) ? int(kFirstMenuCommand) : -1; }

bool IsExtensionFunctionEnabled(UINT command, const PhxPane* pane) {
  if (!pane) return false;
  const FuncInfo* tool = GetExFuncManager().Find(command);
  return tool && tool->AcceptsCount(pane->MarkedCount());
}

// ---- running a tool -------------------------------------------------------------------------

bool FuncInfo::FitSize(int32_t& width, int32_t& height) const {
  // Width is fitted first, then height, keeping the ratio. For 1600 x 1200 with maxima of 1024 x
  // 600, the width step gives 1024 x 768, and the height step then gives 800 x 600. The arguments
  // change only on success.
  const int64_t w = width, h = height;
  // A recorded size of 0 has no ratio to fit by.
  if (w <= 0 || h <= 0) return false;
  int64_t W = w, H = h;
  if (w < minWidth) {
    H = h * minWidth / w;
    // Enlarging to the least width already makes the picture too high, and shrinking it again
    // would break the width limit, so no size fits.
    if (H > maxHeight) return false;
    W = minWidth;
  } else if (w > maxWidth) {
    H = h * maxWidth / w;
    if (H < minHeight) return false;
    W = maxWidth;
  }
  if (H < minHeight) {
    // Computed from the recorded size rather than from the result of the width step, so the
    // rounding of that step is not carried on.
    W = w * minHeight / h;
    if (W > maxWidth) return false;
    H = minHeight;
  } else if (H > maxHeight) {
    W = w * maxHeight / h;
    if (W < minWidth) return false;
    H = maxHeight;
  }
  width = static_cast<int32_t>(W);
  height = static_cast<int32_t>(H);
  return true;
}

bool FuncInfo::PrepareArg(PictArg& arg, PhxItemInfo& photo, XTDList* formats) const {
  // Sets up a plan without writing anything. The path starts as the photo's own and stays so when
  // neither `convert` nor `copy` is set; in that case the tool works on the user's file.
  arg.entry = &photo;
  arg.convert = arg.copy = false;
  arg.backup.reset();
  int32_t w = 0, h = 0;
  photo.GetPixelSize(w, h);
  arg.width = w;
  arg.height = h;
  arg.path = photo.GetFullPath();
  if (!FitSize(arg.width, arg.height)) return false;
  const bool resized = arg.width != w || arg.height != h;
  const std::string ext = sjis::ExtensionOf(arg.path);
  const bool accepted = !ext.empty() && extensions.Contains(ext.c_str());
  // Such a tool gets the file itself or nothing: a part, a photo that would need resizing, or an
  // extension it does not accept makes the run fail.
  if (originalFile == 1) return !photo.IsPart() && !resized && accepted;
  const std::string name = GetFileNameOf(arg.path.c_str());
  const std::string base = name.substr(0, name.size() - sjis::ExtensionOf(name).size());
  if (photo.IsPart()) {
    arg.convert = true;
    // A part is named after its record, which need not be a valid file name, and is always
    // converted.
    arg.path = sjis::JoinPath(imageFolder, UsableFileName(photo.Record().name) + convertExt);
  } else if (accepted) {
    if (resized) {
      arg.convert = true;
      // Asked with the original path, before it is replaced. A resized photo keeps its own format
      // if that can be written, otherwise it takes convertExt.
      const bool writable = formats && formats->CanWrite(arg.path.c_str());
      arg.path = sjis::JoinPath(imageFolder, base + (writable ? ext : convertExt));
    } else if (copySupportedFiles == 1) {
      arg.copy = true;
      arg.path = sjis::JoinPath(imageFolder, base + ext);
    }
  } else {
    arg.convert = true;
    arg.path = sjis::JoinPath(imageFolder, base + convertExt);
  }
  return true;
}

void FuncInfo::MakeFiles(std::vector<PictArg>& args, XTDList* formats) const {
  int n = 0;
  for (const PictArg& a : args) n += (a.convert || a.copy) ? 1 : 0;
  // Returns before any progress display or key watch is started when all photos go out as they
  // are.
  if (n == 0) return;
  Progress progress("", 0);
  StartCancelKeyWatch(VK_ESCAPE);
  // Ends the key watch on every way out, including a cancellation or a failed file.
  struct WatchEnd {
    ~WatchEnd() { StopCancelKeyWatch(); }
  } watchEnd;
  int done = 0;
  for (PictArg& a : args) {
    // Checked between files, so a file being written is finished first. The exception reaches Run,
    // which removes what was made so far.
    if (CancelKeyPressed()) throw PhxCancel();
    if (!a.convert && !a.copy) continue;
    const std::string shown = "準備中(ESCｷｰで中止):" + GetFileNameOf(a.path.c_str());
    Progress::SetMessage(shown.c_str(), 0);
    Progress::Step(done, n);
    const char* name = a.entry->Record().name;
    // Must be made before the write: it keeps what was at the path, and its presence tells Run
    // that this path has to be undone.
    a.backup = std::make_unique<BackupFile>(a.path.c_str());
    if (a.copy) {
      // FALSE lets the copy replace an existing file, which the backup above covers.
      if (!::CopyFileA(a.entry->GetFullPath().c_str(), a.path.c_str(), FALSE)) Fail(kMsgNotCopied, name, menu.c_str());
    } else {
      try {
        if (!formats) Fail(kMsgNotConverted, name, menu.c_str());
        ScopedImage picture;
        a.entry->LoadPictureSized(*picture, a.width, a.height, 0);
        WriteImageFile(*formats, a.path.c_str(), nullptr, *picture, 0, nullptr, nullptr);
      } catch (const PhxCancel&) {
        // Passed on unchanged, because the handler below would turn a cancellation into an error
        // message.
        throw;
      } catch (...) {
        Fail(kMsgNotConverted, name, menu.c_str());
      }
    }
    ++done;
  }
  Progress::Step(n, n);
  ::Sleep(400);
}

bool FuncInfo::WriteListFile(const std::vector<PictArg>& args) const {
  const std::string path = ListFilePath();
  // Having no list to write counts as success, as the photos then travel on the command line.
  if (args.empty() || path.empty()) return true;
  std::string text;
  for (const PictArg& a : args) {
    text += a.path;
    // Only the extended list carries rotations, giving lines such as "C:\T\a.jpg 90".
    if (!listNameEx.empty()) text += RotationSuffix(a.entry->Record().flags);
    text += "\r\n";
  }
  try {
    BackupFile backup(path.c_str());
    ScopedHandle file(
        ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
      backup.Restore();
      return false;
    }
    DWORD written = 0;
    // A short write counts as failure, since the tool would read a list with photos missing. The
    // flush comes before the tool is started.
    const bool ok = ::WriteFile(file.Get(), text.data(), DWORD(text.size()), &written, nullptr) &&
                    written == text.size() && ::FlushFileBuffers(file.Get());
    // Closed before the file is deleted or the backup is dropped.
    file.Reset();
    if (!ok) {
      ::DeleteFileA(path.c_str());
      backup.Restore();
      return false;
    }
    // Reached only with the whole list written; each failure above puts the earlier list back
    // instead.
    backup.Commit();
    return true;
  } catch (...) {
    return false;
  }
}

std::string FuncInfo::BuildArguments(const std::vector<PictArg>& args) const {
  std::string arguments = defArg;
  const std::string list = ListFilePath();
  // With a list, the tool gets only the list's path after defArg. Otherwise "/v" and two photos
  // give: /v "C:\a.jpg" "C:\b.jpg".
  if (!list.empty()) return arguments + " \"" + list + "\"";
  for (const PictArg& a : args) arguments += " \"" + a.path + "\"";
  return arguments;
}

bool FuncInfo::Launch(const std::string& arguments) const {
  // No separate program name is passed, so CreateProcess takes it from the first quoted part; the
  // quotes keep a path with spaces together.
  std::string commandLine = "\"" + ProgramPath() + "\" " + arguments;
  // CreateProcess asks for a writable command line, hence the copy with its own closing null.
  std::vector<char> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return false;
  // Closing these handles does not end the program. True means that it was started, not that it
  // has finished with the files.
  ScopedHandle thread(process.hThread), child(process.hProcess);
  ::WaitForInputIdle(child.Get(), 1000);
  return true;
}

void FuncInfo::Run(const std::vector<PhxItemInfo*>& photos, XTDList* formats) const {
  // Folders come first, then the plan for all photos, then the size check, and only then files. An
  // unsuitable photo thus stops the run before any picture is written.
  std::vector<PictArg> args(photos.size());
  try {
    if (UsesImageFolder() && !EnsureFolderPath(imageFolder)) Fail(kMsgWorkFolderNotMade, menu.c_str(), imageFolder.c_str());
    if (!ListFilePath().empty() && !EnsureFolderPath(listFolder)) Fail(kMsgWorkFolderNotMade, menu.c_str(), listFolder.c_str());
    for (size_t i = 0; i < photos.size(); ++i)
      if (!PrepareArg(args[i], *photos[i], formats)) Fail(kMsgNotUsableWith, photos[i]->Record().name, menu.c_str());
    // Compares the sizes after fitting, so photos of different sizes pass if the limits bring them
    // to the same one. With no photos the loop does not run and args[0] is not touched.
    if (equalSize == 1)
      for (const PictArg& a : args)
        if (a.width != args[0].width || a.height != args[0].height) Fail(kMsgSizesDiffer);
    MakeFiles(args, formats);
    if (!WriteListFile(args)) Fail(kMsgListNotMade, ListFilePath().c_str());
    if (!Launch(BuildArguments(args))) Fail(kMsgNotStarted, exeName.c_str());
  } catch (...) {
    // What the run made at the photos' paths goes; the files it replaced come back.
    for (PictArg& a : args) {
      // Without a backup the run never wrote at this path, which may be the user's own photo, so
      // it must not be deleted.
      if (!a.backup) continue;
      ::DeleteFileA(a.path.c_str());
      a.backup->Restore();
      a.backup.reset();
    }
    throw;
  }
  for (PictArg& a : args)
    if (a.backup) a.backup->Commit();
}

bool RunExtensionTool(UINT command, const std::vector<PhxItemInfo*>& photos) {
  const FuncInfo* tool = GetExFuncManager().Find(command);
  // The count is tested again here because unreachable photos may have been dropped since the
  // command was enabled.
  if (!tool || !tool->AcceptsCount(int(photos.size()))) return false;
  try {
    tool->Run(photos, gFormats);
    return true;
  } catch (const PhxCancel&) {
  } catch (...) {
    // Cancellation is caught separately above and ends quietly; any other failure is shown to the
    // user. Both return false.
    ShowCaughtException(GetMainWindowHandle());
  }
  return false;
}

bool RunExtensionFunction(UINT command, PhxPane* pane) {
  if (!pane) return false;
  PhxMonitoringLock monitoring;
  PhxCategory* album = pane->Album();
  if (!album) return false;
  const bool reference = album->Kind() == kReferenceAlbum;
  // An ordinary album is checked once as a whole, while a reference album has each marked photo
  // checked below.
  if (!reference && !album->CheckReachable(true)) return false;
  if (PhxData* catalog = album->Catalog()) catalog->SetLastCommand(nullptr);
  std::vector<PhxItemInfo*> photos;
  pane->MarkedItems(photos);
  // Goes from the back so that erasing one photo does not shift those still to be checked. If too
  // few remain, RunExtensionTool returns false without starting anything.
  if (reference)
    for (size_t i = photos.size(); i-- > 0;)
      if (!photos[i]->CheckReachable(true)) photos.erase(photos.begin() + long(i));
  return RunExtensionTool(command, photos);
}

// ---- work files ------------------------------------------------------------------------------

void RegisterExtensionWorkFiles(const FuncInfo& tool) {
  PhxTempFile::MarkFirstUse();
  // Only inside the program's own "TMP" folder: a tool whose folder names a photo folder
  // would otherwise cost the user photos at every exit.
  if (tool.UsesImageFolder() && IsInsideProgramTemp(tool.imageFolder))
    for (size_t i = 0; i < tool.extensions.Count(); ++i)
      WorkFilePatterns().AddUnique(FullFolder(tool.imageFolder) + "\\*" + tool.extensions.At(i));
  // GetFileNameOf drops any folder part in the list name, so the pattern names a file directly in
  // the folder that was checked.
  const std::string list = tool.ListFilePath();
  if (!list.empty() && IsInsideProgramTemp(tool.listFolder))
    WorkFilePatterns().AddUnique(FullFolder(tool.listFolder) + "\\" + GetFileNameOf(list.c_str()));
}

std::vector<std::string> ExtensionWorkFilePatterns() {
  std::vector<std::string> out;
  for (size_t i = 0; i < WorkFilePatterns().Count(); ++i) out.push_back(WorkFilePatterns().At(i));
  return out;
}

void RemoveOldExtensionWorkFiles() {
  // Patterns come from registering tools, which happens as Load reads them; a run that never
  // registered one removes nothing.
  for (size_t i = 0; i < WorkFilePatterns().Count(); ++i) {
    const std::string pattern = WorkFilePatterns().At(i);
    std::vector<std::string> found;
    FindFile f(pattern.c_str(), FindFile::kPlainFiles);
    while (f.Next()) found.push_back(f.Path());
    // The search has reached its end before the first file goes, so deleting cannot disturb it.
    for (const std::string& path : found) PhxTempFile::CleanUp(path.c_str());
  }
}
