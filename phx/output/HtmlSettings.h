// HtmlSettings: the HTML export's choices that outlive a run, kept in the preferences file
// as one packed block of 5,433 bytes (format, title, template path, output folder, the two
// histories of nine entries, the size limit). GetHtmlSettings decodes the block with each
// text cut within its field, so a damaged file never gives an unterminated text;
// PutHtmlSettings encodes it back, the texts zero-filled.
#pragma once
#include <cstdint>
#include <string>

constexpr int kHtmlHistoryEntries = 9;

struct HtmlSettings {
  int32_t format = 1;  // 1 GIF, 2 JPEG
  std::string title;
  std::string templatePath;
  std::string outputFolder;
  std::string titleHistory[kHtmlHistoryEntries];
  std::string folderHistory[kHtmlHistoryEntries];
  bool limit = false;
  int32_t width = -1, height = -1;  // -1: not chosen yet, the screen's size is offered
};

// Adds an entry at the top of a history: an equal one (any case) moves up; nine at most.
void PushHistory(std::string (&history)[kHtmlHistoryEntries], const std::string& entry);

HtmlSettings GetHtmlSettings();
void PutHtmlSettings(const HtmlSettings& settings);
