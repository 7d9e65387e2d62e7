// The converter list: loading plug-in libraries, arbitrating formats, matching files and
// the file-dialog filters, and one operation per command.
#include "phx/imaging/XTDList.h"

#include <cstring>

#include "phx/core/base/PhxPath.h"
#include "phx/imaging/ImagingError.h"
#include "phx/imaging/XTDImage.h"

namespace {

// The libraries looked for by name besides the "*.XTD" files.
const char* const kNamedLibraries[] = {"Riffconv.DLL", "PHXMOVIE.DLL", "PHXVIDEO.DLL"};
// A library that claims more formats than this is not answering sensibly.
constexpr int32_t kMaxFormatsPerLibrary = 256;

// Joins the two halves into one number, so that file times compare with a plain <. The high half
// is widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low
// 2 give 0x100000002.
uint64_t ToUint64(const FILETIME& t) {
  return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

}  // namespace

XTDFile::XTDFile(ScopedModule module, std::string path, uint64_t fileTime)
    : module_(std::move(module)), path_(std::move(path)), fileTime_(fileTime) {}

// Major version decides first, then minor, then the library's file time. An existing 1.9 against a
// new 2.0 gives -1 however recent the old file is; the time counts only between equal versions.
int CompareConverterVersion(const XTDProc& existing, const XTNDInfo& info, uint64_t fileTime) {
  const XTNDInfo& old = existing.Info();
  if (old.versionMajor != info.versionMajor) return old.versionMajor < info.versionMajor ? -1 : 1;
  if (old.versionMinor != info.versionMinor) return old.versionMinor < info.versionMinor ? -1 : 1;
  if (existing.FileTime() != fileTime) return existing.FileTime() < fileTime ? -1 : 1;
  return 0;
}

// A set-up run leaves the list and both filters empty. The built-in converter is registered with
// file time 0, so a plug-in of the same name and version replaces it as soon as its file has a
// later time. When both folders are the same, the second pass finds equal versions and times,
// takes nothing and drops the libraries again.
XTDList::XTDList(const XTDListSetup& setup) {
  if (setup.setupRun) return;
  try {
    if (setup.builtIn) TakeFormat(*setup.builtIn, 0);
    if (!setup.programFolder.empty()) AddFolder(setup.programFolder, "*.XTD");
    if (!setup.moduleFolder.empty()) {
      AddFolder(setup.moduleFolder, "*.XTD");
      for (const char* name : kNamedLibraries) AddFolder(setup.moduleFolder, name);
    }
    // Runs after the last library, since any later one may still replace a converter. AddFile by
    // itself does not refresh the two texts.
    BuildFilters();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the converters are
    // released ahead of their libraries here.
    Clear();
    throw;
  }
}

XTDList::~XTDList() { Clear(); }

void XTDList::Clear() {
  procs_.clear();  // command 1 to each, before their libraries go
  files_.clear();
  openFilter_.clear();
  saveFilter_.clear();
}

// A folder that is missing or has no match adds nothing. The search yields bare file names, hence
// the second join with the folder. The continue for a folder goes to the loop condition, so the
// search still moves on.
void XTDList::AddFolder(const std::string& folder, const char* pattern) {
  WIN32_FIND_DATAA data;
  ScopedFindHandle find(FindFirstFileA(JoinPath(folder.c_str(), pattern).c_str(), &data));
  if (!find) return;
  do {
    // Every file the search finds is a candidate, whatever else its attributes say
    // (hidden, compressed, not indexed ...): only folders are left out.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    AddFile(JoinPath(folder.c_str(), data.cFileName), ToUint64(data.ftLastWriteTime));
  } while (FindNextFileA(find.Get(), &data));
}

void XTDList::AddFile(const std::string& path, uint64_t fileTime) {
  // The library is owned from the moment it is loaded: a failure while its record is made
  // unloads it again.
  ScopedModule module(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return;
  // Read before the module is moved into the record, because the local owner gives up the handle
  // there.
  const HMODULE loaded = module.Get();
  auto file = std::make_unique<XTDFile>(std::move(module), path, fileTime);
  file->count = reinterpret_cast<XTNDCountProc>(
      reinterpret_cast<void*>(GetProcAddress(loaded, XTND_EXPORT_COUNT)));
  file->getInfo = reinterpret_cast<XTNDGetInfoProc>(
      reinterpret_cast<void*>(GetProcAddress(loaded, XTND_EXPORT_GET_INFO)));
  // Without both exports this is no plug-in; returning destroys the record and so unloads the
  // library.
  if (!file->count || !file->getInfo) return;
  // The library joins the list before its formats do, so that it outlives every converter
  // taken from it whatever goes wrong later.
  files_.push_back(std::move(file));
  // Passed by reference, so that a true set before an exception survives it and the library stays
  // loaded for the converters already taken.
  bool taken = false;
  try {
    RegisterConverters(*files_.back(), taken);
  } catch (...) {
    // Whatever fails while a library's formats are taken drops the rest of that library
    // silently; converters taken before keep it loaded.
  }
  // The library pushed above is still the last element. One whose formats were all refused is
  // unloaded here, while one whose converters are replaced later stays loaded until the list is
  // cleared.
  if (!taken) files_.pop_back();
}

// The library's count is forced into 0 to 256 before it drives the loop: -1 becomes 0 and 1000
// becomes 256.
void XTDList::RegisterConverters(XTDFile& file, bool& taken) {
  int32_t n = file.count();
  if (n < 0) n = 0;
  if (n > kMaxFormatsPerLibrary) n = kMaxFormatsPerLibrary;
  for (int32_t i = 0; i < n; ++i) {
    XTNDInfo info;
    // A record the library leaves unfilled then has a null entry and is skipped below.
    std::memset(&info, 0, sizeof info);
    file.getInfo(i, &info);
    if (!info.entry) continue;  // no request entry: nothing can be asked of this format
    // Both texts come from the plug-in and may lack a terminator. Ending them here also limits the
    // format name to three characters.
    info.description[sizeof info.description - 1] = 0;
    info.formatName[3] = 0;
    if (TakeFormat(info, file.FileTime())) taken = true;
  }
}

// Keeps one converter per format name; an equal version does not replace the existing one. The new
// converter is made and stored before the old one is erased, so a failure in between leaves the
// old one in place. The replacement stands at the end of the list, which changes indexes and the
// order in which files are matched.
bool XTDList::TakeFormat(const XTNDInfo& info, uint64_t fileTime) {
  XTDProc* existing = FindByName(info.formatName);
  if (existing && CompareConverterVersion(*existing, info, fileTime) >= 0) return false;
  auto proc = std::make_unique<XTDProc>(this, info, fileTime);
  procs_.push_back(std::move(proc));
  if (existing) {
    // Searched afresh, as push_back may have moved the vector's storage. The pointer itself stays
    // valid, since the vector holds only owners of the converters.
    for (auto it = procs_.begin(); it != procs_.end(); ++it)
      if (it->get() == existing) {
        procs_.erase(it);
        break;
      }
  }
  return true;
}

XTDProc* XTDList::At(int i) const {
  return i < 0 || i >= Count() ? nullptr : procs_[size_t(i)].get();
}

// Only the first three characters count, in either case: "jpeg" looks for "jpe". The zeroed fourth
// byte ends the copy.
XTDProc* XTDList::FindByName(const char* formatName) const {
  char wanted[4] = {};
  std::strncpy(wanted, formatName, 3);
  for (const auto& p : procs_)
    if (EqualIgnoringCase(p->FormatName(), wanted)) return p.get();
  return nullptr;
}

// The first converter in list order that both handles the file and supports the command wins; one
// that lacks the command does not end the search.
XTDProc* XTDList::FindForFile(const char* path, uint16_t command) const {
  for (const auto& p : procs_)
    if (p->HandlesFile(path) && p->Supports(command)) return p.get();
  return nullptr;
}

// Looks at the file name alone, so it may answer a different converter than FindForFile does for a
// given command.
int XTDList::IndexOfFile(const char* path) const {
  for (int i = 0; i < Count(); ++i)
    if (procs_[size_t(i)]->HandlesFile(path)) return i;
  return -1;
}

const char* XTDList::Description(int i) const {
  XTDProc* p = At(i);
  return p ? p->Description() : nullptr;
}

std::string XTDList::FormatTextOfFile(const char* path) const {
  int i = IndexOfFile(path);
  return i < 0 ? std::string("（不明）") : std::string(Description(i));
}

uint32_t XTDList::FileTypeFlags(const char* path) const {
  int i = IndexOfFile(path);
  return i < 0 ? 0 : At(i)->FileTypeFlags(path);
}

std::string XTDList::FilterEntry(int i) const {
  XTDProc* p = At(i);
  return p ? p->FilterText() : std::string();
}

// Lists every extension of every converter, whether it reads or writes. Extensions ".bmp" and
// ".jpg" give "全種類|*.bmp;*.jpg|".
std::string XTDList::AllFormatsFilter() const {
  std::string list;
  for (const auto& p : procs_)
    for (const std::string& e : p->Extensions()) {
      if (!list.empty()) list += ";";
      list += "*" + e;
    }
  return "全種類|" + list + "|";
}

bool XTDList::CanRead(const char* path) const { return FindForFile(path, XTND_CMD_READ); }
bool XTDList::CanWrite(const char* path) const { return FindForFile(path, XTND_CMD_WRITE); }
bool XTDList::CanReadMetafile(const char* path) const {
  return FindForFile(path, XTND_CMD_READ_METAFILE);
}

// Uses the format name as the extension. A format "BMP" described as "Bitmap" gives the entry
// "Bitmap (*.BMP)|*.BMP|", added to the open filter if it reads and to the save filter if it
// writes.
void XTDList::BuildFilters() {
  openFilter_.clear();
  saveFilter_.clear();
  if (procs_.empty()) return;
  std::string all, readers, writers;
  for (const auto& p : procs_) {
    const std::string name = p->FormatName();
    const std::string entry =
        std::string(p->Description()) + " (*." + name + ")|*." + name + "|";
    if (p->Supports(XTND_CMD_READ)) {
      all += (all.empty() ? "*." : ";*.") + name;
      readers += entry;
    }
    if (p->Supports(XTND_CMD_WRITE)) writers += entry;
  }
  openFilter_ = "全種類|" + all + "|" + readers;
  saveFilter_ = writers;
}

// Throws instead of answering null, which is why the operations below use the result unchecked.
XTDProc* XTDList::Require(const char* path, uint16_t command) const {
  XTDProc* p = FindForFile(path, command);
  if (!p) throw ImagingError(kMsgNotThisFormat);
  return p;
}

// For callers with no interest in the options: they start at 0 and whatever the converter puts
// there is dropped.
void XTDList::Read(const char* path, char* title, XTDImage& image, int32_t option,
                   XTNDProgressProc progress, HWND owner) {
  uint32_t options = 0;
  ReadEx(path, title, image, &options, option, progress, owner);
}

void XTDList::ReadEx(const char* path, char* title, XTDImage& image, uint32_t* options,
                     int32_t option, XTNDProgressProc progress, HWND owner) {
  // Gives the converter a buffer to work with when the caller wants no title.
  char ownTitle[64] = {};
  Require(path, XTND_CMD_READ)
      ->Read(path, title ? title : ownTitle, image, options, option, owner, progress);
}

void XTDList::Write(const char* path, char* title, XTDImage& image, int32_t option,
                    XTNDProgressProc progress, HWND owner) {
  uint32_t options = 0;
  WriteImage(path, title, image, &options, option, progress, owner);
}

void XTDList::WriteImage(const char* path, char* title, XTDImage& image, uint32_t* options,
                         int32_t option, XTNDProgressProc progress, HWND owner) {
  char emptyTitle[64] = {};
  Require(path, XTND_CMD_WRITE)
      ->Write(path, title ? title : emptyTitle, image, options, option, owner, progress);
}

void XTDList::ReadInfoRaw(const char* path, char* title256) {
  Require(path, XTND_CMD_INFORMATION)->ReadInfoRaw(path, title256);
}

void XTDList::ReadInfo(const char* path, XTNDPicture* info) {
  Require(path, XTND_CMD_INFORMATION)->ReadInfo(path, info);
}

void XTDList::ReadPreview(const char* path, XTDImage& image) {
  Require(path, XTND_CMD_INFORMATION)->ReadPreview(path, image);
}

HENHMETAFILE XTDList::ReadMetafile(const char* path, char* title, uint32_t* options,
                                   int32_t option, XTNDProgressProc progress, HWND owner) {
  char ownTitle[64] = {};
  return Require(path, XTND_CMD_READ_METAFILE)
      ->ReadMetafile(path, title ? title : ownTitle, options, option, owner, progress);
}

void XTDList::ReadWithOption(const char* path, char* title, XTDImage& image, uint32_t option,
                             XTNDProgressProc progress) {
  Require(path, XTND_CMD_READ_WITH_OPTION)->ReadWithOption(path, title, image, option, progress);
}

void XTDList::WriteWithOption(const char* path, char* title, XTDImage& image, uint32_t option,
                              XTNDProgressProc progress) {
  Require(path, XTND_CMD_WRITE_WITH_OPTION)
      ->WriteWithOption(path, title, image, option, progress);
}

void XTDList::ReadExifInfo(const char* path, ExifInfo& info) {
  Require(path, XTND_CMD_EXIF)->ReadExifInfo(path, info);
}

// Chosen by list index, not by file; an index out of range answers false without showing a dialog.
bool XTDList::ReadOptionsDialog(int i, uint32_t* options, HWND owner) {
  XTDProc* p = At(i);
  return p && p->ReadOptionsDialog(options, owner);
}

bool XTDList::WriteOptionsDialog(int i, uint32_t* options, HWND owner) {
  XTDProc* p = At(i);
  return p && p->WriteOptionsDialog(options, owner);
}
