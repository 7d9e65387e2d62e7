// HtmlList: the list file "PhxHtml.txt" an HTML album leaves in its output folder, one
// line per file the export wrote (the name only, CR LF, in the order the files were made).
// A later export into the folder, a failed export and the confirmation dialog read it.
//
// The list travels with the folder, so its lines are never trusted: only a plain name
// (IsPlainListedName) of a plain file directly in the folder is counted or deleted.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Scoped.h"

constexpr char kHtmlListName[] = "PhxHtml.txt";

class HtmlList {
 public:
  // Opens the list in the folder (a trailing backslash is dropped): created or truncated
  // for writing, else for reading. Failures throw PhxException (12008/"書き込みが禁止されて
  // います。", 12007, 12001/12002).
  HtmlList(const char* folder, bool write);
  ~HtmlList();
  HtmlList(const HtmlList&) = delete;
  HtmlList& operator=(const HtmlList&) = delete;

  // Appends the path's file-name part and CR LF; 12003 on a short write.
  void AddName(const char* path);
  // The next line into out; false at the end of the list. A line of 260 bytes or more
  // is skipped whole and read as an empty name.
  bool NextName(std::string& out);
  void Close();
  const std::string& Folder() const { return folder_; }

 private:
  ScopedHandle file_;
  std::string folder_;
  int64_t offset_ = 0;
  bool write_ = false;
};

// A list line that names a file directly in the folder: no folder separator, no drive,
// no wildcard or other character a file name may not hold, not "." or "..".
bool IsPlainListedName(const std::string& name);
// The listed files that the rule above accepts and that exist in the folder as plain
// files (not folders), each once, in list order, as full paths. False when the list
// cannot be opened.
bool ListedExportFiles(const char* folder, std::vector<std::string>& out);

// The export's file failures as the user is told them: access denied (reading 12008,
// writing "書き込みが禁止されています。"), no such file 12007, else 12001 or 12002.
[[noreturn]] void ThrowHtmlFileError(DWORD error, bool write);

bool HasHtmlListFile(const char* folder);
void RemoveHtmlListFile(const char* folder);
// Removes the files an earlier export listed (read-only bits cleared first) and then the
// list; failures are ignored, and nothing outside the folder is ever touched. Answers 0.
int DeleteEarlierExport(const char* folder);
