/*
 * Translates the HTML export's settings between the fixed-width fields of the preference block and
 * an HtmlSettings value, and maintains the history lists. Reading and writing share the same
 * offsets and must stay in step field by field. PushHistory changes only the array it is given, so
 * its result reaches the block through a later PutHtmlSettings.
 */
#include "phx/output/HtmlSettings.h"

#include <cstring>
#include <vector>

#include "phx/core/settings/PhxPreferences.h"
#include "albumbase/PhxSjis.h"

namespace {

constexpr size_t kTitleBytes = 256, kPathBytes = 260;
// Each field starts where the one before it ends: 4 + 256 = 260, 260 + 260 = 520, and the folder
// histories start at 780 + 9 * 256 = 3084. Saved blocks depend on these numbers.
constexpr size_t kTitleAt = 4, kTemplateAt = 260, kFolderAt = 520, kTitleHistoryAt = 780, kFolderHistoryAt = 3084;

// A text field: up to its first NUL, never past the field, ending on a whole character
// and leaving room for the terminator.
std::string Field(const uint8_t* block, size_t at, size_t size) {
  const char* p = reinterpret_cast<const char*>(block + at);
  size_t n = 0;
  while (n < size && p[n]) ++n;
  // A field with no NUL gives n = size, and the limit of size - 1 then cuts the last byte, or the
  // whole double-byte character it belongs to.
  return std::string(p, sjis::WholeCharsLength(p, n, size - 1));
}

void PutField(uint8_t* block, size_t at, size_t size, const std::string& text) {
  // Zeroing first supplies the terminator and removes the rest of a longer older text.
  std::memset(block + at, 0, size);
  std::memcpy(block + at, text.data(), sjis::WholeCharsLength(text.c_str(), text.size(), size - 1));
}

}  // namespace

HtmlSettings GetHtmlSettings() {
  const PreferenceBlocks& b = GetPreferenceBlocks();
  HtmlSettings s;
  std::memcpy(&s.format, b.html, 4);
  s.title = Field(b.html, kTitleAt, kTitleBytes);
  s.templatePath = Field(b.html, kTemplateAt, kPathBytes);
  s.outputFolder = Field(b.html, kFolderAt, kPathBytes);
  for (int i = 0; i < kHtmlHistoryEntries; ++i) {
    s.titleHistory[i] = Field(b.html, kTitleHistoryAt + i * kTitleBytes, kTitleBytes);
    s.folderHistory[i] = Field(b.html, kFolderHistoryAt + i * kPathBytes, kPathBytes);
  }
  s.limit = b.htmlFlag != 0;
  s.width = b.htmlValues[0];
  s.height = b.htmlValues[1];
  return s;
}

void PutHtmlSettings(const HtmlSettings& s) {
  PreferenceBlocks& b = GetPreferenceBlocks();
  std::memcpy(b.html, &s.format, 4);
  PutField(b.html, kTitleAt, kTitleBytes, s.title);
  PutField(b.html, kTemplateAt, kPathBytes, s.templatePath);
  PutField(b.html, kFolderAt, kPathBytes, s.outputFolder);
  for (int i = 0; i < kHtmlHistoryEntries; ++i) {
    PutField(b.html, kTitleHistoryAt + i * kTitleBytes, kTitleBytes, s.titleHistory[i]);
    PutField(b.html, kFolderHistoryAt + i * kPathBytes, kPathBytes, s.folderHistory[i]);
  }
  b.htmlFlag = s.limit ? 1 : 0;
  b.htmlValues[0] = s.width;
  b.htmlValues[1] = s.height;
}

void PushHistory(std::string (&history)[kHtmlHistoryEntries], const std::string& entry) {
  // The new order is built apart because history is both the source and the target. Pushing "b"
  // onto A, B, C gives b, A, C; an empty entry adds nothing and only closes gaps.
  std::vector<std::string> list;
  if (!entry.empty()) list.push_back(entry);
  for (const std::string& h : history)
    if (!h.empty() && !sjis::EqualsNoCase(h.c_str(), entry.c_str())) list.push_back(h);
  // With nine other entries already there, the oldest falls off the end; unused places become
  // empty.
  for (int i = 0; i < kHtmlHistoryEntries; ++i) history[i] = i < int(list.size()) ? list[i] : std::string();
}

