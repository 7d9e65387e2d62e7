/*
 * Repairs and tests file names, handles paths, and gives the outputs' dialogs and pictures a few
 * shared helpers. The functions keep no state between calls. Text is walked by whole code page 932
 * characters, because a second byte can have the value of '\' or another refused character.
 * AddTrailingBackslash and StemOfName both build on FindLastChar and its answer for a missing
 * character.
 */
#include "phx/output/OutputShared.h"

#include <cstring>

#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxSjis.h"
#include "albumpicture/ImageRecord.h"
#include "phx/output/HtmlPaneSource.h"
#include "platform/Scoped.h"

namespace {

bool IsLead(char c) { return sjis::IsLeadByte(static_cast<unsigned char>(c)); }

// Falls back step by step: the long form needs an existing path, so for a missing file the full
// path comes back, and the text as given when even that fails.
std::string LongFullPath(const char* path) {
  char full[MAX_PATH * 2] = {};
  if (!::GetFullPathNameA(path, sizeof full, full, nullptr)) return path;
  char longName[MAX_PATH * 2] = {};
  if (::GetLongPathNameA(full, longName, sizeof longName)) return longName;
  return full;
}

}  // namespace

void SanitizeFileName(std::string& text) {
  if (!text.empty() && text[0] == '.') text[0] = '_';
  for (size_t i = 0; i < text.size();) {
    if (IsLead(text[i]) && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (IsBadFileNameChar(static_cast<unsigned char>(text[i]))) text[i] = '_';
    ++i;
  }
  // A dot is never the second byte of a double-byte character.
  while (!text.empty() && text.back() == '.') text.pop_back();
}

bool IsPlainFileName(const char* name) {
  if (!name || !name[0]) return false;
  if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) return false;
  for (const char* p = name; *p;) {
    if (IsLead(*p) && p[1]) {
      p += 2;
      continue;
    }
    if (IsBadFileNameChar(static_cast<unsigned char>(*p))) return false;
    ++p;
  }
  return true;
}

void AddTrailingBackslash(std::string& path) {
  // With no backslash the position is the length, so the sum differs from the size and one is
  // added. "C:\" gives 2 + 1 = 3, its size, and stays.
  if (path.empty() || FindLastChar(path.c_str(), '\\') + 1 != path.size()) path += '\\';
}

size_t FindLastChar(const char* text, char c) {
  const char* found = sjis::FindLast(text, c);
  return found ? static_cast<size_t>(found - text) : std::strlen(text);
}

// "a.b.jpg" gives "a.b"; a name without a dot comes back whole.
std::string StemOfName(const std::string& name) { return name.substr(0, FindLastChar(name.c_str(), '.')); }

std::string DialogItemText(HWND dialog, int id) {
  char text[1024] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

void CenterOnParent(HWND window) {
  HWND parent = ::GetParent(window);
  if (!parent) return;
  RECT w, p;
  ::GetWindowRect(window, &w);
  ::GetWindowRect(parent, &p);
  const int x = p.left + ((p.right - p.left) - (w.right - w.left)) / 2;
  const int y = p.top + ((p.bottom - p.top) - (w.bottom - w.top)) / 2;
  ::SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ResizeImageTo(ImageRecord& image, int32_t width, int32_t height) {
  try {
    ResizeImage(image, width, height);
  } catch (...) {
    FreeImage(image);
    ClearImage(image);
    throw;
  }
}

void FitSizeInto(int32_t& width, int32_t& height, int32_t maxWidth, int32_t maxHeight) {
  HtmlLimitedSize(width, height, maxWidth, maxHeight);
}

bool IsSameExistingFile(const char* a, const char* b) {
  if (sjis::EqualsNoCase(LongFullPath(a).c_str(), LongFullPath(b).c_str())) return true;
  auto identity = [](const char* path, BY_HANDLE_FILE_INFORMATION& info) {
    // Access 0 asks for attributes alone and full sharing lets a file in use be opened; the backup
    // flag is what allows a folder to be opened.
    ScopedHandle h(::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return h && ::GetFileInformationByHandle(h.Get(), &info) != 0;
  };
  BY_HANDLE_FILE_INFORMATION ia{}, ib{};
  if (!identity(a, ia) || !identity(b, ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}
