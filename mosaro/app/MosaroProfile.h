// The program's settings file "DOC\<program name>.ini" beside the program, section
// "Version1.0": window placement, pane width, the output and photo folders with their
// extensions, and the history of output folders.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace mosaro {

class MosaroProfile {
 public:
  // The profile of a program file (an empty path: reads give defaults, writes nothing).
  explicit MosaroProfile(const std::string& programPath);
  // The profile of the running program.
  static MosaroProfile& Program();

  const std::string& Path() const { return path_; }
  const std::string& ProgramFolder() const { return folder_; }  // no trailing separator
  int ReadInt(const char* key, int fallback) const;
  bool WriteInt(const char* key, int value) const;
  std::string ReadString(const char* key, const char* fallback) const;
  bool WriteString(const char* key, const std::string& text) const;

  // Output and photo folders and extensions: an empty stored value reads as the default
  // (the program's folder, "jpg"); the output extension in lower case.
  std::string SavePath() const;
  std::string SaveExt() const;
  std::string LoadPath() const;
  std::string LoadExt() const;

  // Folder history, most recent first, at most 10 in memory and 5 in the file ("-" marks
  // an empty slot).
  std::vector<std::string> ReadHistory() const;
  static void AddFolderToHistory(std::vector<std::string>& history, const std::string& path);
  void WriteHistory(const std::vector<std::string>& history) const;

  // The folders and extensions used last, kept in memory from the first use on (read from
  // the file whenever empty) and written only by SavePathSettings, when the main window
  // closes: the output's folder and lower-case extension, the photos' folder and extension.
  // Until an output has been written, its folder is the photos' folder of this run (photos
  // registered by any route), else the program's; that folder is not stored, nor is one
  // chosen for an output that was not written.
  std::string GetSavePath();
  std::string GetSaveExt();
  std::string GetLoadPath();
  std::string GetLoadExt();
  // The output file chosen: its folder and extension are offered next in this run.
  void RememberSaveFile(const std::string& path);
  // An output written to the path: its folder is the one stored at closing.
  void RememberWrittenOutput(const std::string& path);
  void RememberLoadFile(const std::string& path);
  // The folder history in memory (read once from the file).
  std::vector<std::string>& History();
  void SavePathSettings();

  // "flags:show:left:top:right:bottom"; false when absent or malformed.
  bool ReadPlacement(WINDOWPLACEMENT& wp) const;
  void WritePlacement(const WINDOWPLACEMENT& wp) const;

 private:
  std::string path_;
  std::string folder_;
  std::string savePath_, saveExt_, loadPath_, loadExt_;
  std::vector<std::string> history_;
  bool historyLoaded_ = false;
  bool saveChosen_ = false;  // an output was written in this run
  std::string writtenPath_;  // the folder of the last output written
};

// A placement whose normal rectangle lies off every work area moved onto the nearest one.
void KeepOnWorkArea(RECT& r);

}  // namespace mosaro
