// ProfileText: a profile (INI) file held in memory and written back in one piece.
//
// Every WritePrivateProfileString call writes the whole file anew, so a file built key by
// key costs time in the square of its size: a thousand albums took minutes. Whoever writes
// many keys at once loads the file here, changes it with the same calls and the same
// results as the profile calls would give (names compare regardless of letter case, a new
// key goes to the end of its section, a new section to the end of the file, a value loses
// its leading blanks), and saves it once, byte for byte as the profile calls write it:
// "[section]" and "key=value" lines ended by CR LF, code page 932, no blank lines.
//
// Only plain code-page text is taken: a file that starts with a Unicode byte-order mark is
// refused by Load, and its caller goes on through the profile calls.
#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class ProfileText {
 public:
  ProfileText() { Clear(); }

  // Reads the file; a missing file is an empty text. False when the file cannot be read or
  // is not plain code-page text.
  bool Load(const char* file);
  // Writes the text to a file beside it and puts that in place of the file, so that a
  // failed write leaves the old file; while a reader holds the file open, writes over it
  // in place as the profile calls do. The profile calls' cache of the file is flushed
  // before and dropped after.
  bool Save(const char* file) const;
  // The bytes Save writes.
  std::string Bytes() const;

  // As GetPrivateProfileStringA with an empty default and a buffer of size + 1 bytes.
  std::string Read(const char* section, const char* key, size_t size) const;
  // Whether the section has the key with a value, an empty one too (where the profile calls
  // give the caller's default instead).
  bool Has(const char* section, const char* key) const;
  // As WritePrivateProfileStringA: a null value deletes the key.
  void Write(const char* section, const char* key, const char* value);
  // As WritePrivateProfileStringA with no key.
  void DeleteSection(const char* section);
  // Whether a write or deletion changed the text since it was made or loaded.
  bool Changed() const { return changed_; }

 private:
  struct Line {
    std::string key, value;
    bool hasValue = true;  // a line without '=' keeps its text as the key
    bool live = true;
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
    std::unordered_map<std::string, size_t> keys;  // folded key -> first live line
    bool live = true;
  };

  void Clear();
  Section* Find(const char* name);
  const Section* Find(const char* name) const;
  Section& FindOrAdd(const char* name);
  void AddLine(Section& section, Line line);
  void IndexSection(const std::string& folded);
  static void IndexKey(Section& section, const std::string& folded);

  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> index_;  // folded name -> first live section
  bool changed_ = false;
};
