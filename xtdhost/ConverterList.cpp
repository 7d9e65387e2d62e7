// The converter list: loading plug-in libraries, arbitrating formats, matching files and
// the file-dialog filters, and one operation per command.
#include "xtdhost/ConverterList.h"

#include <cstring>
#include <stdexcept>

#include "platform/Sjis.h"
#include "xtdhost/XtndExchange.h"

namespace {

// A library that claims more formats than this is not answering sensibly.
constexpr int32_t kMaxFormatsPerLibrary = 256;

// FILETIME holds 100-nanosecond units in two 32-bit halves. With the high half on top, plain
// integer comparison orders the times. The widening must come before the shift, since shifting a
// 32-bit value by 32 is undefined. High 1 and low 5 give 4294967301.
uint64_t ToUint64(const FILETIME& t) {
  return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

}  // namespace

// Takes ownership of the loaded module. The two entry pointers stay null until AddFile looks them
// up, and they point into the module, so they are valid only while this object lives.
XTDFile::XTDFile(ScopedModule module, std::string path, uint64_t fileTime)
    : module_(std::move(module)), path_(std::move(path)), fileTime_(fileTime) {}

// The major version decides first, then the minor, and the file time only when both are equal. An
// existing 2.1 against a new 2.0 from a later file gives +1, so the date cannot beat the version.
int CompareConverterVersion(const XTDProc& existing, const XTNDInfo& info, uint64_t fileTime) {
  const XTNDInfo& old = existing.Info();
  if (old.versionMajor != info.versionMajor) return old.versionMajor < info.versionMajor ? -1 : 1;
  if (old.versionMinor != info.versionMinor) return old.versionMinor < info.versionMinor ? -1 : 1;
  if (existing.FileTime() != fileTime) return existing.FileTime() < fileTime ? -1 : 1;
  return 0;
}

ConverterList::ConverterList(const XTDListSetup& setup, ConverterErrorRaiser raiser)
    : raiser_(raiser) {
  // In a set-up run the list stays empty: lookups find nothing, both filters are empty, and
  // operations that need a converter raise kNoConverterForFile.
  if (setup.setupRun) return;
  try {
    // The built-in record has no file, so it gets time 0. A plug-in with the same name and version
    // but a real file time therefore counts as newer and replaces it.
    if (setup.builtIn) TakeFormat(*setup.builtIn, 0);
    if (!setup.programFolder.empty()) AddFolder(setup.programFolder, "*.XTD");
    if (!setup.moduleFolder.empty()) {
      // If both folders are the same, each library is met twice. The second pass finds equal
      // versions and times, takes no format and drops its extra module reference again.
      AddFolder(setup.moduleFolder, "*.XTD");
      for (const std::string& name : setup.namedLibraries)
        AddFolder(setup.moduleFolder, name.c_str());
    }
    BuildFilters();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the clean-up order is
    // applied here before the exception goes on.
    Clear();
    throw;
  }
}

ConverterList::~ConverterList() { Clear(); }

void ConverterList::Clear() {
  procs_.clear();  // command 1 to each, before their libraries go
  files_.clear();
  openFilter_.clear();
  saveFilter_.clear();
}

void ConverterList::AddFolder(const std::string& folder, const char* pattern) {
  WIN32_FIND_DATAA data;
  ScopedFindHandle find(FindFirstFileA(sjis::JoinPath(folder, pattern).c_str(), &data));
  // A missing folder, or a named library that is not there, simply adds nothing.
  if (!find) return;
  do {
    // A plug-in is an ordinary file: folders and hidden, system or temporary files are
    // passed over (read-only, archive, compressed, not indexed ... are taken).
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_TEMPORARY))
      continue;
    AddFile(sjis::JoinPath(folder, data.cFileName), ToUint64(data.ftLastWriteTime));
  } while (FindNextFileA(find.Get(), &data));
}

// The load flag makes Windows look for the plug-in's own dependent DLLs in the plug-in's folder,
// which is why a full path is wanted here. A file that does not load is skipped without an error.
void ConverterList::AddFile(const std::string& path, uint64_t fileTime) {
  // The library is owned from the moment it is loaded: a failure while its record is made
  // unloads it again.
  ScopedModule module(LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) return;
  // The handle is read before the move, because afterwards the local owner no longer holds it.
  const HMODULE loaded = module.Get();
  auto file = std::make_unique<XTDFile>(std::move(module), path, fileTime);
  file->count = reinterpret_cast<XTNDCountProc>(
      reinterpret_cast<void*>(GetProcAddress(loaded, XTND_EXPORT_COUNT)));
  file->getInfo = reinterpret_cast<XTNDGetInfoProc>(
      reinterpret_cast<void*>(GetProcAddress(loaded, XTND_EXPORT_GET_INFO)));
  // Without both exports the file is no plug-in; returning destroys the record, which unloads the
  // library.
  if (!file->count || !file->getInfo) return;
  // The library joins the list before its formats do, so that it outlives every converter
  // taken from it whatever goes wrong later.
  files_.push_back(std::move(file));
  // This is passed by reference rather than returned, so it survives an exception: if the third
  // format fails after the first was taken, it is still true and the library stays loaded.
  bool taken = false;
  try {
    RegisterConverters(*files_.back(), taken);
  } catch (...) {
    // Whatever fails while a library's formats are taken drops the rest of that library
    // silently; converters taken before keep it loaded.
  }
  if (!taken) files_.pop_back();
}

void ConverterList::RegisterConverters(XTDFile& file, bool& taken) {
  // The count comes from foreign code, so it is forced into range: -1 becomes 0 and 1000 becomes
  // 256.
  int32_t n = file.count();
  if (n < 0) n = 0;
  if (n > kMaxFormatsPerLibrary) n = kMaxFormatsPerLibrary;
  for (int32_t i = 0; i < n; ++i) {
    XTNDInfo info;
    // Zeroed for every format, so a plug-in that leaves the record unfilled shows a null entry and
    // is skipped instead of repeating the previous format's data.
    std::memset(&info, 0, sizeof info);
    file.getInfo(i, &info);
    if (!info.entry) continue;  // no request entry: nothing can be asked of this format
    // The plug-in may have filled both texts to the last byte. Ending them here keeps later string
    // reads inside the record and limits the format name to three characters.
    info.description[sizeof info.description - 1] = 0;
    info.formatName[3] = 0;
    if (TakeFormat(info, file.FileTime())) taken = true;
  }
}

// Returns true only when the record joins the list. On an equal version and time the converter
// already present stays, so registration order settles ties.
bool ConverterList::TakeFormat(const XTNDInfo& info, uint64_t fileTime) {
  XTDProc* existing = FindByName(info.formatName);
  if (existing && CompareConverterVersion(*existing, info, fileTime) >= 0) return false;
  // The replacement is made and stored before the old converter is removed, so a failure here
  // leaves the old one in service. The vector may reallocate, but existing points to the converter
  // itself and stays valid. A replacement lands at the end of the list, which shifts indexes and
  // search order.
  auto proc = std::make_unique<XTDProc>(this, info, fileTime);
  procs_.push_back(std::move(proc));
  if (existing) {
    for (auto it = procs_.begin(); it != procs_.end(); ++it)
      if (it->get() == existing) {
        procs_.erase(it);
        break;
      }
  }
  return true;
}

XTDProc* ConverterList::At(int i) const {
  return i < 0 || i >= Count() ? nullptr : procs_[size_t(i)].get();
}

XTDProc* ConverterList::FindByName(const char* formatName) const {
  // Only three characters are compared, matching the cut made at registration: a search for "JPEG"
  // looks for "JPE". The zeroed fourth byte ends the text.
  char wanted[4] = {};
  std::strncpy(wanted, formatName, 3);
  for (const auto& p : procs_)
    if (EqualIgnoringCase(p->FormatName(), wanted)) return p.get();
  return nullptr;
}

// List order decides between converters sharing an extension, and one that lacks the command is
// passed over in favour of a later one.
XTDProc* ConverterList::FindForFile(const char* path, uint16_t command,
                                    uint16_t orCommand) const {
  for (const auto& p : procs_)
    if (p->HandlesFile(path) &&
        (p->Supports(command) || (orCommand != 0 && p->Supports(orCommand))))
      return p.get();
  return nullptr;
}

// Goes by extension alone, whatever commands the converter supports, so it can name a different
// converter than FindForFile does.
int ConverterList::IndexOfFile(const char* path) const {
  for (int i = 0; i < Count(); ++i)
    if (procs_[size_t(i)]->HandlesFile(path)) return i;
  return -1;
}

const char* ConverterList::Description(int i) const {
  XTDProc* p = At(i);
  return p ? p->Description() : nullptr;
}

std::string ConverterList::FormatTextOfFile(const char* path) const {
  int i = IndexOfFile(path);
  // The index is tested first because Description gives null for a bad one, and a std::string must
  // not be built from null.
  return i < 0 ? std::string("（不明）") : std::string(Description(i));
}

uint32_t ConverterList::FileTypeFlags(const char* path) const {
  int i = IndexOfFile(path);
  return i < 0 ? 0 : At(i)->FileTypeFlags(path);
}

std::string ConverterList::FilterEntry(int i) const {
  XTDProc* p = At(i);
  return p ? p->FilterText() : std::string();
}

// Joins every extension of every converter, whereas BuildFilters uses one pattern per format name.
// The extensions bring their own dot: ".JPG" and ".JPE" become "*.JPG;*.JPE".
std::string ConverterList::AllFormatsFilter() const {
  std::string list;
  for (const auto& p : procs_)
    for (const std::string& e : p->Extensions()) {
      if (!list.empty()) list += ";";
      list += "*" + e;
    }
  return "全種類|" + list + "|";
}

bool ConverterList::CanRead(const char* path) const { return FindForFile(path, XTND_CMD_READ); }
bool ConverterList::CanWrite(const char* path) const { return FindForFile(path, XTND_CMD_WRITE); }
bool ConverterList::ReadsConcurrently(const char* path) const {
  const int i = IndexOfFile(path);
  return i >= 0 && At(i)->ReadsConcurrently();
}

bool ConverterList::CanReadMetafile(const char* path) const {
  return FindForFile(path, XTND_CMD_READ_METAFILE);
}

// A format named BMP described as "Bitmap" gives "Bitmap (*.BMP)|*.BMP|". Only readable formats
// enter the combined first entry of the open filter; the save filter has no combined entry.
void ConverterList::BuildFilters() {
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

// Never returns null, since Raise does not return; the operations below rely on this and call
// straight through the result.
XTDProc* ConverterList::Require(const char* path, uint16_t command) const {
  XTDProc* p = FindForFile(path, command);
  if (!p) Raise(kNoConverterForFile, nullptr);
  return p;
}

void ConverterList::Raise(uint16_t code, const char* ownText) const {
  if (raiser_) raiser_(code, ownText);
  // A raiser must throw; a list made without one fails plainly rather than go on.
  throw std::runtime_error(ownText ? ownText : "format converter error");
}

void ConverterList::Read(const char* path, char* title, XtndExchange& image, int32_t option,
                   XTNDProgressProc progress, HWND owner) {
  // For callers without interest in the options: they start at 0 and whatever the converter leaves
  // in them is discarded.
  uint32_t options = 0;
  ReadEx(path, title, image, &options, option, progress, owner);
}

void ConverterList::ReadEx(const char* path, char* title, XtndExchange& image, uint32_t* options,
                     int32_t option, XTNDProgressProc progress, HWND owner) {
  // A null title is replaced by a scratch buffer, so the converter gets a writable one and its
  // text is dropped.
  char ownTitle[64] = {};
  Require(path, XTND_CMD_READ)
      ->Read(path, title ? title : ownTitle, image, options, option, owner, progress);
}

void ConverterList::Write(const char* path, char* title, XtndExchange& image, int32_t option,
                    XTNDProgressProc progress, HWND owner) {
  uint32_t options = 0;
  WriteImage(path, title, image, &options, option, progress, owner);
}

void ConverterList::WriteImage(const char* path, char* title, XtndExchange& image, uint32_t* options,
                         int32_t option, XTNDProgressProc progress, HWND owner) {
  char emptyTitle[64] = {};
  Require(path, XTND_CMD_WRITE)
      ->Write(path, title ? title : emptyTitle, image, options, option, owner, progress);
}

void ConverterList::ReadInfoRaw(const char* path, char* title256) {
  Require(path, XTND_CMD_INFORMATION)->ReadInfoRaw(path, title256);
}

void ConverterList::ReadInfo(const char* path, XTNDPicture* info) {
  Require(path, XTND_CMD_INFORMATION)->ReadInfo(path, info);
}

void ConverterList::ReadPreview(const char* path, XtndExchange& image) {
  Require(path, XTND_CMD_INFORMATION)->ReadPreview(path, image);
}

HENHMETAFILE ConverterList::ReadMetafile(const char* path, char* title, uint32_t* options,
                                   int32_t option, XTNDProgressProc progress, HWND owner) {
  char ownTitle[64] = {};
  return Require(path, XTND_CMD_READ_METAFILE)
      ->ReadMetafile(path, title ? title : ownTitle, options, option, owner, progress);
}

void ConverterList::ReadWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                             XTNDProgressProc progress) {
  // Unlike in Read, the title is handed on as it is, even when null.
  Require(path, XTND_CMD_READ_WITH_OPTION)->ReadWithOption(path, title, image, option, progress);
}

void ConverterList::WriteWithOption(const char* path, char* title, XtndExchange& image, uint32_t option,
                              XTNDProgressProc progress) {
  Require(path, XTND_CMD_WRITE_WITH_OPTION)
      ->WriteWithOption(path, title, image, option, progress);
}

void ConverterList::ReadExifRecord(const char* path, ExifInfoRecord& info) {
  Require(path, XTND_CMD_EXIF)->ReadExifRecord(path, info);
}

// Works by list index, not by path. An index out of range gives false rather than raising an
// error.
bool ConverterList::ReadOptionsDialog(int i, uint32_t* options, HWND owner) {
  XTDProc* p = At(i);
  return p && p->ReadOptionsDialog(options, owner);
}

bool ConverterList::WriteOptionsDialog(int i, uint32_t* options, HWND owner) {
  XTDProc* p = At(i);
  return p && p->WriteOptionsDialog(options, owner);
}
