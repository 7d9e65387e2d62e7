/*
 * Keeps the record of what an export wrote: a text file in the output folder with one bare file
 * name per CR LF line. While writing, HtmlList appends names through AddName; while reading,
 * NextName returns them one by one from a stored offset. ListedExportFiles filters those lines
 * down to existing plain files directly in the folder, and DeleteEarlierExport deletes exactly
 * these and then the list. The list's text is not relied on, so each name is checked before it
 * becomes a path.
 */
#include "phx/output/HtmlList.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "albumbase/PhxException.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxSjis.h"

namespace {

constexpr size_t kLineBytes = 260;
constexpr char kWriteDenied[] = "書き込みが禁止されています。";

std::string ListPath(const std::string& folder) { return folder + "\\" + kHtmlListName; }

}  // namespace

// Does not return normally. Callers pass GetLastError() straight after the failed call, before
// another call can change it.
void ThrowHtmlFileError(DWORD error, bool write) {
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    if (write) throw PhxException(std::string(kWriteDenied));
    ThrowMessage(kMsgReadDenied);
  }
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ThrowMessage(kMsgNoSuchFile);
  ThrowMessage(write ? kMsgWriteFailed : kMsgReadFailed);
}

namespace {

// Windows file names ignore case, so "A.jpg" and "a.jpg" must count as one entry in the set.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return sjis::CompareNoCase(a.c_str(), b.c_str()) < 0;
  }
};

bool IsPlainFileAt(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

}  // namespace

HtmlList::HtmlList(const char* folder, bool write) : folder_(WithoutBackslash(folder ? folder : "")), write_(write) {
  const std::string path = ListPath(folder_);
  // CREATE_ALWAYS empties an existing list, so an earlier export has to be deleted before a list
  // is opened for writing. While it is open, others may read the file but not write or delete it.
  file_.Reset(write ? ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr)
                     : ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) ThrowHtmlFileError(::GetLastError(), write);
}

HtmlList::~HtmlList() { Close(); }

void HtmlList::Close() { file_.Reset(); }

void HtmlList::AddName(const char* path) {
  // Only the name is stored, never a folder, so the album can be moved and still be cleaned up.
  const std::string line = GetFileNameOf(path) + "\r\n";
  DWORD written = 0;
  if (!::WriteFile(file_.Get(), line.data(), DWORD(line.size()), &written, nullptr)) ThrowHtmlFileError(::GetLastError(), true);
  if (written != line.size()) ThrowMessage(kMsgDiskFull);
}

// False means the end of the file. True with an empty name means a line to pass over, so callers
// must not stop at an empty string.
bool HtmlList::NextName(std::string& out) {
  out.clear();
  for (;;) {
    LARGE_INTEGER at;
    at.QuadPart = offset_;
    char buffer[kLineBytes + 2];
    DWORD got = 0;
    if (!::SetFilePointerEx(file_.Get(), at, nullptr, FILE_BEGIN) || !::ReadFile(file_.Get(), buffer, kLineBytes, &got, nullptr))
      ThrowHtmlFileError(::GetLastError(), false);
    if (got == 0) return false;
    // A line end is put behind the bytes read, in the two spare bytes of the buffer. It ends a
    // last line that has none and keeps the look at end + 1 within the buffer.
    buffer[got] = '\r';
    buffer[got + 1] = '\n';
    size_t end = 0;
    // Double-byte characters are stepped over whole. For "a.jpg" and CR LF the loop stops at 5,
    // and the next call starts at offset 7.
    while (end < got && !(buffer[end] == '\r' && buffer[end + 1] == '\n'))
      end += sjis::IsLeadByte(static_cast<unsigned char>(buffer[end])) && end + 1 < got ? 2 : 1;
    if (end >= kLineBytes) {
      // No line end within the bytes a name may take: the line is not a name. Skip to the
      // next line end, which may lie much further on.
      offset_ += got;
      for (;;) {
        // Continues from where the previous read left the file pointer, so no seek is needed.
        if (!::ReadFile(file_.Get(), buffer, kLineBytes, &got, nullptr)) ThrowHtmlFileError(::GetLastError(), false);
        if (got == 0) return true;
        const char* lf = static_cast<const char*>(std::memchr(buffer, '\n', got));
        if (lf) {
          offset_ += lf - buffer + 1;
          return true;
        }
        offset_ += got;
      }
    }
    out.assign(buffer, std::min<size_t>(end, got));
    // Skips CR LF. After a last line without one the offset lies beyond the end, where the next
    // read gets 0 bytes and reports the end.
    offset_ += int64_t(end) + 2;
    return true;
  }
}

bool IsPlainListedName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.size();) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // The trail byte is not tested, because it may equal a backslash, as in 表 (95 5C), without
    // being a separator.
    if (sjis::IsLeadByte(c) && i + 1 < name.size()) {
      i += 2;
      continue;
    }
    if (c < 0x20 || IsBadFileNameChar(c)) return false;
    ++i;
  }
  return true;
}

bool ListedExportFiles(const char* folder, std::vector<std::string>& out) {
  out.clear();
  try {
    HtmlList list(folder, false);
    std::string name;
    std::set<std::string, NoCaseLess> seen;
    while (list.NextName(name)) {
      // The list does not name itself among the files; DeleteEarlierExport removes it separately.
      if (!IsPlainListedName(name) || sjis::EqualsNoCase(name.c_str(), kHtmlListName)) continue;
      const std::string path = list.Folder() + "\\" + name;
      if (!seen.insert(name).second || !IsPlainFileAt(path)) continue;
      out.push_back(path);
    }
  } catch (const std::exception&) {
    // On a read error out keeps the names gathered so far.
    return false;
  }
  return true;
}

bool HasHtmlListFile(const char* folder) {
  return IsPlainFileAt(ListPath(WithoutBackslash(folder ? folder : "")));
}

void RemoveHtmlListFile(const char* folder) {
  const std::string path = ListPath(WithoutBackslash(folder ? folder : ""));
  ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  ::DeleteFileA(path.c_str());
}

int DeleteEarlierExport(const char* folder) {
  if (!HasHtmlListFile(folder)) return 0;
  std::vector<std::string> files;
  ListedExportFiles(folder, files);
  for (const std::string& path : files) {
    ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileA(path.c_str());
  }
  // The list goes last: if the deletion is interrupted, the remaining files are still on record.
  RemoveHtmlListFile(folder);
  return 0;
}
