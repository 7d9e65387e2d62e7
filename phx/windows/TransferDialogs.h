// The questions of photo transfers into a folder album: when a file of the same name is
// already there, CanUpdateFileDialog shows the existing file beside the incoming photo and
// asks whether to overwrite it (or all following ones), give the photo another name, skip
// it or stop; GetNewFileNameDialog asks for the other name. The transfer workers and the
// album window's file drop ask through AskOverwriteFile and AskNewFileName.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "phx/controls/PhxDialogBase.h"

class PhxItemInfo;
class PhxItemNameEdit;
class TStaticIcon;
class XTDList;
struct ImageRecord;

enum TransferDialogIds : int {
  IDD_OVERWRITE_FILE = 14400,       // several photos left
  IDD_OVERWRITE_LAST_FILE = 14401,  // the last photo: neither overwrite-all nor Cancel
  IDC_OVERWRITE_ALL = 14402,
  IDC_OVERWRITE_ICON = 14403,
  IDC_OVERWRITE_NEW = 14404,
  IDC_OVERWRITE_CURRENT = 14405,
  IDC_OVERWRITE_RENAME = 14406,
  IDD_NEW_FILE_NAME = 13800,
  IDC_NEW_FILE_NAME_LABEL = 13801,
  IDC_NEW_FILE_NAME = 13802,
  IDD_REWRITE_FILES = 14420,  // several files
  IDD_REWRITE_FILE = 14421,   // one file: neither overwrite-all nor Cancel
  IDD_REWRITE_RENAME = 14422,
  IDC_REWRITE_ALL = 14423,
  IDC_REWRITE_RENAME = 14424,
  IDC_REWRITE_ICON = 14425,
  IDC_REWRITE_TARGET_PLACE = 14426,
  IDC_REWRITE_TARGET_SIZE = 14427,
  IDC_REWRITE_TARGET_DATE = 14428,
  IDC_REWRITE_SOURCE_PLACE = 14429,
  IDC_REWRITE_SOURCE_SIZE = 14430,
  IDC_REWRITE_SOURCE_DATE = 14431,
  IDD_PARTS_REGIST = 14000,
  IDC_PARTS_REGIST_ICON = 101,
};

// Answers of the overwrite question: 6 overwrite (also after overwrite-all), 7 skip this
// photo, 2 stop the whole operation, IDC_OVERWRITE_RENAME give it another name.
class CanUpdateFileDialog : public PhxDialogBase {
 public:
  // `incoming` is the thumbnail of the photo being written (kept alive by the caller);
  // the existing file's preview is read through the formats, when given.
  CanUpdateFileDialog(TWindow* parent, ImageRecord* incoming, const char* existing, int remaining,
                      XTDList* formats);
  // The incoming picture read from a file.
  CanUpdateFileDialog(TWindow* parent, const char* incomingFile, const char* existing, int remaining,
                      XTDList* formats);
  ~CanUpdateFileDialog() override;
  void SetupWindow() override;
  void CmYes() { CloseWindow(IDYES); }
  void CmNo() { CloseWindow(IDNO); }
  void CmAll() { CloseWindow(IDC_OVERWRITE_ALL); }
  void CmRename() { CloseWindow(IDC_OVERWRITE_RENAME); }

 private:
  std::string existing_;
  TStaticIcon* current_;
  TStaticIcon* incoming_;

  DECLARE_RESPONSE_TABLE(CanUpdateFileDialog);
};

// Asks for a new base name of a file; the extension stays. OK is open only for a name that
// differs from the old one other than in letter case; a name that is taken in the folder,
// or that would not fit a path with the folder, keeps the dialog open.
class GetNewFileNameDialog : public PhxDialogBase {
 public:
  GetNewFileNameDialog(TWindow* parent, const char* path, int resourceId = IDD_NEW_FILE_NAME);
  void SetupWindow() override;
  void CmOk() override;
  void EvNameChange();
  // The folder joined with the new name, after OK.
  std::string NewPath() const { return folder_ + newName_; }
  const std::string& NewName() const { return newName_; }

 private:
  std::string folder_;   // with trailing backslash
  std::string oldName_;
  std::string newName_;  // empty while none is valid
  PhxItemNameEdit* edit_;

  DECLARE_RESPONSE_TABLE(GetNewFileNameDialog);
};

// The overwrite question for one incoming photo and an existing file; the remaining count
// is the photos not yet handled, this one included. Overwrite-all sets the flag and
// answers 6. A dialog that cannot run is reported and answers 2.
int AskOverwriteFile(PhxItemInfo& incoming, const char* existing, bool& overwriteAll, int remaining);
// The same question for a file dropped from outside: its own preview stands for the
// incoming picture.
int AskOverwriteWithFile(const char* incoming, const char* existing, bool& overwriteAll, int remaining,
                         XTDList* formats);
// Asks for another name; on OK the path carries it and the answer is 6, else 7 and the
// path stays.
int AskNewFileName(std::string& path);

// The question before a file is written over a file of the same name, with the folder,
// size and date of both: 6 write (over it, or to the new name chosen through "名前の変更"),
// 1 write this and all following without asking, 7 skip, 2 stop (several files only).
class CanRewriteFileDialog : public PhxDialogBase {
 public:
  // The target is changed when the user gives a new name.
  CanRewriteFileDialog(TWindow* parent, const char* source, std::string& target, int count);
  void SetupWindow() override;
  void CmYes() { CloseWindow(IDYES); }
  void CmNo() { CloseWindow(IDNO); }
  void CmAll() { CloseWindow(IDOK); }
  void CmRename();

 private:
  std::string source_;
  std::string& target_;

  DECLARE_RESPONSE_TABLE(CanRewriteFileDialog);
};

// The texts of one file's rows: the size "%d KB" (at least 1) and the last-write date
// "%04d/%02d/%02d %2d:%02d" in local time; empty when the file cannot be found.
std::string RewriteSizeText(uint64_t bytes);
bool RewriteRowTexts(const char* path, std::string& size, std::string& date);

// Asks about writing source over target (14420 for a count of 2 or more, else 14421);
// the dialog's answer, or 7 when it cannot run (reported).
int AskRewriteFile(const char* source, std::string& target, int count);

// The question when a picture is registered into a parts library that holds a part of the
// same name: 6 "削除して登録(&D)" (the default), 1 "そのまま登録(&T)", 2 Cancel.
class PartsRegistDialog : public PhxDialogBase {
 public:
  explicit PartsRegistDialog(TWindow* parent);
  void SetupWindow() override;
  void CmDelete() { CloseWindow(IDYES); }
  void CmOk() override { CloseWindow(IDOK); }

  DECLARE_RESPONSE_TABLE(PartsRegistDialog);
};

// Runs the parts question: false for Cancel (or a dialog that cannot run, reported);
// otherwise true with the flag telling whether the old part goes first.
bool RunPartsRegistDialog(bool& deleteFirst);
