#include "mosaro/app/MosaroRules.h"

#include <algorithm>
#include <cstring>

#include "platform/Sjis.h"

namespace mosaro {

namespace {

// Index of the last occurrence of c outside double-byte characters, or npos.
size_t LastSingleByte(const std::string& s, char c) {
  size_t found = std::string::npos;
  for (size_t i = 0; i < s.size();) {
    if (s[i] == c) found = i;
    i += sjis::IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  }
  return found;
}

}  // namespace

int ParseRotationSuffix(const std::string& parameter, std::string& path) {
  size_t backslash = LastSingleByte(parameter, '\\');
  size_t slash = LastSingleByte(parameter, '/');
  if (slash == std::string::npos || (backslash != std::string::npos && slash < backslash)) {
    path = parameter;
    return 0;
  }
  path = parameter.substr(0, slash);
  const std::string suffix = parameter.substr(slash);
  if (suffix.compare(0, 3, "/90") == 0) return 3;
  if (suffix.compare(0, 4, "/180") == 0) return 2;
  if (suffix.compare(0, 4, "/270") == 0) return 1;
  return 0;
}

bool SameAspect(long w1, long h1, long w2, long h2) {
  return static_cast<long long>(std::max(w1, h1)) * std::min(w2, h2) ==
         static_cast<long long>(std::min(w1, h1)) * std::max(w2, h2);
}

SIZE RegisteredPhotoSize(SIZE ref, SIZE cur) {
  if (!SameAspect(ref.cx, ref.cy, cur.cx, cur.cy)) return cur;
  long lo = std::min(ref.cx, ref.cy), hi = std::max(ref.cx, ref.cy);
  return cur.cx < cur.cy ? SIZE{lo, hi} : SIZE{hi, lo};
}

std::string ProfilePathFor(const std::string& programPath) {
  size_t cut = LastSingleByte(programPath, '\\');
  const char* doc = "DOC\\";
  if (cut == std::string::npos) {
    cut = LastSingleByte(programPath, '/');
    doc = "DOC/";
  }
  if (cut == std::string::npos) return std::string();
  std::string name = programPath.substr(cut + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return programPath.substr(0, cut + 1) + doc + name + ".ini";
}

std::string FolderOf(const std::string& path) {
  size_t cut;
  size_t back = LastSingleByte(path, '\\'), fwd = LastSingleByte(path, '/');
  if (back != std::string::npos && fwd != std::string::npos) cut = std::max(back, fwd);
  else cut = back != std::string::npos ? back : fwd;
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::string FileNameOf(const std::string& path) { return path.substr(FolderOf(path).size()); }

int AutoAnswer(char letter, UINT boxType) {
  const UINT kind = boxType & 0xF;
  if (letter == 'Y') {
    static const int yes[6] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};
    return kind < 6 ? yes[kind] : IDOK;
  }
  if (letter == 'N') {
    static const int no[6] = {IDOK, IDCANCEL, 0, IDNO, IDNO, IDCANCEL};
    return kind < 6 ? no[kind] : IDOK;
  }
  return IDOK;
}

int ParseMessagePrefix(const char* text, UINT boxType, int* answer) {
  if (!text || std::strlen(text) < 3 || text[0] != '@' || text[1] != '@') return 1;
  if (text[2] == '@') return 0;
  if (text[2] == 'H') return 2;
  if (answer) *answer = AutoAnswer(text[2], boxType);
  return 0;
}

std::string FormatMessageText(const std::string& format, const std::string& a1, const std::string& a2) {
  std::string out;
  int used = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(format[i]);
    if (sjis::IsLeadByte(c) && i + 1 < format.size()) {
      out += format.substr(i, 2);
      ++i;
    } else if (c == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      out += used == 0 ? a1 : used == 1 ? a2 : std::string();
      ++used;
      ++i;
    } else if (c == '%' && i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

std::string BackupNameFor(const std::string& target) {
  std::string name = FileNameOf(target);
  size_t dot = LastSingleByte(name, '.');
  std::string stem = target.substr(0, target.size() - name.size()) +
                     (dot == std::string::npos ? name : name.substr(0, dot));
  std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
  std::string backup;
  if (ext.size() < 2) {
    backup = stem + ".$";
  } else {
    // The first character after the dot, a double-byte one whole.
    size_t first = sjis::IsLeadByte(static_cast<unsigned char>(ext[1])) && ext.size() > 2 ? 2 : 1;
    backup = stem + ".$" + ext.substr(1 + first);
  }
  while (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, backup.c_str(), -1, target.c_str(), -1) ==
         CSTR_EQUAL)
    backup.insert(stem.size() + 1, "$");
  return backup;
}

}  // namespace mosaro
