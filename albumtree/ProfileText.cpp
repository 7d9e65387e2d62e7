/*
 * Parses profile text into sections of lines, answers lookups and edits in memory, and writes the
 * result back whole. Load fills sections_ in file order, while index_ and each section's keys map
 * folded names to positions in those vectors. Deletions just clear a live flag, so the positions
 * held by the maps stay right; IndexSection or IndexKey then points the name at its next live
 * namesake. Bytes skips what is not live, and edits reach the disk when Save is called.
 */
#include "albumtree/ProfileText.h"

#include <windows.h>

#include <cstring>

#include "platform/Scoped.h"
#include "platform/Sjis.h"

namespace {

// The blanks the profile calls trim from names and values (^Z included, found at the end of
// old files).
bool IsBlank(char c) { return (c >= 0x09 && c <= 0x0d) || c == 0x1a || c == ' '; }

// Text made of blanks alone gives an empty string. Trimming bytewise from the end cannot split a
// double-byte character, since trail bytes in code page 932 start at 0x40, above all the blanks.
std::string Trimmed(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  return std::string(begin, end);
}

// The name as the profile calls compare it: blanks around it dropped, letters in one case.
// The second byte of a double-byte character may fall among the letters and is kept.
std::string Folded(const char* name) {
  std::string folded = Trimmed(name, name + std::strlen(name));
  for (size_t i = 0; i < folded.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(folded[i]);
    // In ア (0x83 0x41) the second byte equals 'A'; lowering it would turn the name into another
    // one. A lead byte that ends the text has no partner to skip and is kept as it is.
    if (sjis::IsLeadByte(c) && i + 1 < folded.size())
      ++i;
    else if (c >= 'A' && c <= 'Z')
      folded[i] = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// A value read back as the profile calls return it: one pair of like quotes around it is
// taken off.
std::string Unquoted(const std::string& value) {
  // The size check keeps a lone quote from counting as its own pair. "a" in double quotes gives a,
  // while text with unlike quotes at its ends stays whole.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// At most size bytes, never half a double-byte character.
std::string Cut(const std::string& text, size_t size) {
  if (text.size() <= size) return text;
  // Holds the end of the last character that fits: 表示 is 4 bytes, so a size of 3 keeps 表, 2 bytes.
  size_t whole = 0;
  for (const char* p = text.c_str(); *p;) {
    const char* next = sjis::Next(p);
    if (static_cast<size_t>(next - text.c_str()) > size) break;
    whole = static_cast<size_t>(next - text.c_str());
    p = next;
  }
  return text.substr(0, whole);
}

// Knows the UTF-8 mark and both byte orders of UTF-16; the length checks come first so that very
// short files are not read past their end.
bool StartsWithByteOrderMark(const std::string& bytes) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return true;
  return bytes.size() >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF));
}

// CREATE_ALWAYS empties an existing file before the write, so a failure here can leave it short. A
// write of fewer bytes than asked counts as a failure.
bool WriteWhole(const char* file, const std::string& bytes, DWORD share) {
  HANDLE handle = CreateFileA(file, GENERIC_WRITE, share, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  return CloseHandle(handle) && ok;  // by hand: a failed close can mean the write did not land
}

// Hands the profile calls' cached copy of the file to the disk and forgets it.
void FlushProfileCache(const char* file) { WritePrivateProfileStringA(nullptr, nullptr, nullptr, file); }

}  // namespace

// Section 0 is the unnamed one and is present after every Clear, which lets Load start with
// sections_.front().
void ProfileText::Clear() {
  sections_.clear();
  index_.clear();
  sections_.emplace_back();  // the lines before the first section header
  index_[std::string()] = 0;
  changed_ = false;
}

// Parsing starts after the last check that can fail, so a false return leaves an empty text, not
// the lines of an earlier load.
bool ProfileText::Load(const char* file) {
  Clear();
  FlushProfileCache(file);
  ScopedHandle owner(CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  const HANDLE handle = owner.Get();
  if (!owner) {
    // A missing file or folder passes as an empty text. Any other error, such as a sharing
    // conflict, returns false, so that an unreadable file is not mistaken for an empty one.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  std::string bytes;
  const DWORD size = GetFileSize(handle, nullptr);
  bool read = size != INVALID_FILE_SIZE;
  if (read && size) {
    bytes.resize(size);
    DWORD got = 0;
    read = ReadFile(handle, &bytes[0], size, &got, nullptr) && got == size;
  }
  owner.Reset();
  if (!read || StartsWithByteOrderMark(bytes)) return false;

  Section* current = &sections_.front();
  for (size_t at = 0; at < bytes.size();) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    const std::string line = Trimmed(bytes.data() + at, bytes.data() + end);
    // Skips the whole run of line ends, so CR LF counts as one break and blank lines vanish.
    at = bytes.find_first_not_of("\r\n", end);
    if (at == std::string::npos) at = bytes.size();
    if (line.empty()) continue;
    // The last ']' closes the name: "[a]b]" is section "a]b", and what follows that bracket is
    // dropped. A line with '[' but no ']' is taken as an ordinary line.
    const size_t close = line[0] == '[' ? line.rfind(']') : std::string::npos;
    if (close != std::string::npos) {
      Section section;
      section.name = Trimmed(line.data() + 1, line.data() + close);
      sections_.push_back(std::move(section));
      // Taken anew after each push_back, because growth of the vector can move the sections and
      // leave the old pointer dangling.
      current = &sections_.back();
      const std::string folded = Folded(current->name.c_str());
      // The first section of a name is the one lookups find; later ones stay in sections_ and are
      // still written out.
      if (!index_.count(folded)) index_[folded] = sections_.size() - 1;
      continue;
    }
    Line entry;
    // The first '=' splits the line, so "Path_1=a=b" has the value "a=b".
    const size_t equals = line.find('=');
    if (equals == std::string::npos) {
      entry.key = line;
      entry.hasValue = false;
    } else {
      entry.key = Trimmed(line.data(), line.data() + equals);
      entry.value = Trimmed(line.data() + equals + 1, line.data() + line.size());
    }
    AddLine(*current, std::move(entry));
  }
  return true;
}

std::string ProfileText::Bytes() const {
  std::string bytes;
  for (const Section& section : sections_) {
    if (!section.live) continue;
    if (!section.name.empty()) bytes += "[" + section.name + "]\r\n";
    for (const Line& line : section.lines) {
      if (!line.live) continue;
      bytes += line.key;
      if (line.hasValue) bytes += "=" + line.value;
      bytes += "\r\n";
    }
  }
  return bytes;
}

// Being const, it leaves changed_ as it was: Changed stays true after a successful save until the
// next Load.
bool ProfileText::Save(const char* file) const {
  const std::string bytes = Bytes();
  const std::string fresh = std::string(file) + ".new";
  FlushProfileCache(file);
  bool saved = WriteWhole(fresh.c_str(), bytes, 0);
  if (saved && !MoveFileExA(fresh.c_str(), file, MOVEFILE_REPLACE_EXISTING)) {
    // A reader holds the file open and it cannot be replaced: written over in place, as
    // the profile calls do.
    DeleteFileA(fresh.c_str());
    // Sharing must admit the handles others already hold, or this open would fail as well. The old
    // content is gone once the file is opened, so a failure from here on is not undone.
    saved = WriteWhole(file, bytes, FILE_SHARE_READ | FILE_SHARE_WRITE);
  } else if (!saved) {
    DeleteFileA(fresh.c_str());
  }
  FlushProfileCache(file);
  return saved;
}

// A missing section, a missing key and an empty value all give an empty string; Has tells them
// apart. Quotes come off before the cut, so they do not use up any of size.
std::string ProfileText::Read(const char* section, const char* key, size_t size) const {
  const Section* found = Find(section);
  if (!found) return std::string();
  const auto line = found->keys.find(Folded(key));
  if (line == found->keys.end() || !found->lines[line->second].hasValue) return std::string();
  return Cut(Unquoted(found->lines[line->second].value), size);
}

bool ProfileText::Has(const char* section, const char* key) const {
  const Section* found = Find(section);
  if (!found) return false;
  const auto line = found->keys.find(Folded(key));
  return line != found->keys.end() && found->lines[line->second].hasValue;
}

void ProfileText::Write(const char* section, const char* key, const char* value) {
  if (!value) {
    Section* found = Find(section);
    if (!found) return;
    const std::string folded = Folded(key);
    const auto line = found->keys.find(folded);
    if (line == found->keys.end()) return;
    // The line stays in the vector, since erasing it would shift the positions that keys holds for
    // later lines. The flag must be cleared before IndexKey runs, or the same line would be found
    // again.
    found->lines[line->second].live = false;
    IndexKey(*found, folded);
    changed_ = true;
    return;
  }
  while (IsBlank(*value)) ++value;
  Section& target = FindOrAdd(section);
  const auto line = target.keys.find(Folded(key));
  if (line != target.keys.end()) {
    Line& existing = target.lines[line->second];
    // Writing the value already stored does not count as a change.
    if (existing.hasValue && existing.value == value) return;
    existing.value = value;
    existing.hasValue = true;
    changed_ = true;
    return;
  }
  Line entry;
  entry.key = key;
  entry.value = value;
  AddLine(target, std::move(entry));
  changed_ = true;
}

void ProfileText::DeleteSection(const char* section) {
  Section* found = Find(section);
  if (!found) return;
  // Its lines go with it, as Bytes passes over the whole section. A later Write to the name starts
  // a new section at the end unless a live namesake remains.
  found->live = false;
  IndexSection(Folded(section));
  changed_ = true;
}

// The pointer is good until sections_ next grows.
ProfileText::Section* ProfileText::Find(const char* name) {
  const auto found = index_.find(Folded(name));
  return found == index_.end() ? nullptr : &sections_[found->second];
}

const ProfileText::Section* ProfileText::Find(const char* name) const {
  const auto found = index_.find(Folded(name));
  return found == index_.end() ? nullptr : &sections_[found->second];
}

ProfileText::Section& ProfileText::FindOrAdd(const char* name) {
  if (Section* found = Find(name)) return *found;
  Section section;
  section.name = name;
  sections_.push_back(std::move(section));
  index_[Folded(name)] = sections_.size() - 1;
  return sections_.back();
}

void ProfileText::AddLine(Section& section, Line line) {
  // Folded before the move, which takes the key out of line. A line with an empty key is kept for
  // Bytes but cannot be looked up, and a repeated key leaves the first one indexed.
  const std::string folded = Folded(line.key.c_str());
  section.lines.push_back(std::move(line));
  if (!folded.empty() && !section.keys.count(folded)) section.keys[folded] = section.lines.size() - 1;
}

// After a deletion the next section or key of the same name, if any, is the one found.
void ProfileText::IndexSection(const std::string& folded) {
  // Erased first, so a name with no live section left is simply not found.
  index_.erase(folded);
  for (size_t i = 0; i < sections_.size(); ++i)
    if (sections_[i].live && Folded(sections_[i].name.c_str()) == folded) {
      index_[folded] = i;
      return;
    }
}

// With "A=1" and "a=2" in a section, deleting A makes the next Read of it give 2.
void ProfileText::IndexKey(Section& section, const std::string& folded) {
  section.keys.erase(folded);
  for (size_t i = 0; i < section.lines.size(); ++i)
    if (section.lines[i].live && Folded(section.lines[i].key.c_str()) == folded) {
      section.keys[folded] = i;
      return;
    }
}
