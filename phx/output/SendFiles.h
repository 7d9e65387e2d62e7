// SendFiles: the files a send hands to its target, prepared from the photos of a pane or one
// photo. Four kinds: one list picture of thumbnails (0), the photos' own files (1), the
// photos written anew as JPEG files no larger than a maximum size (2, 3), and the pane as
// it draws its marked cells (4). Files written for a send go to the staging folder
// "Tmp\PhxSend\" beside the program; they are temporary and may be deleted, a photo's own
// file never is. Failures while preparing are collected and shown once at the end; the
// entry that failed is left out and the others are sent.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/controls/PhxErrorLog.h"

class PhxItemInfo;
class PhxPane;
class SelectedItems;
struct ImageRecord;
struct SendTarget;

enum SendKind : int {
  kSendThumbnails = 0,
  kSendFiles = 1,
  kSendSmallPictures = 2,
  kSendLargePictures = 3,
  kSendWindowImage = 4,
};

// The answer of the confirmation: 6 go on, 7 nothing is sent, 14502 choose again, 4 the
// caller's own repetition.
using SendConfirmAsk = int (*)(HWND owner, int count, uint32_t kilobytes, int mode);

// The staging folder: its path with a trailing backslash, made on first use; when it cannot
// be made the program folder serves and is never cleaned.
namespace SendFolder {
// Notes the time from which files count as this run's, and the folder's path.
void Start();
// The folder, made now when it is not there yet.
const std::string& Path();
// Whether the staging folder could be made (false: the program folder serves).
bool Owned();
// Deletes the folder's files written more than an hour before and before this run began.
void End();
// A test's own folder instead of "Tmp\PhxSend\" below the program folder; empty: back.
void SetBaseForTesting(const std::string& folder);
}  // namespace SendFolder

// A staged file's name: the first choice, and "name2.ext", "name3.ext"... after it.
class StagedPath {
 public:
  // The staging folder and the name.
  void Set(const std::string& fileName);
  void FromName(const std::string& name, const char* extension) { Set(name + extension); }
  void Next();
  const std::string& Current() const { return count_ == 0 ? path_ : alternative_; }
  std::string FileName() const;

 private:
  std::string path_, alternative_;
  int count_ = 0;
};

// A file name that any folder takes: characters not allowed in names become '_',
// half-width katakana full-width, at most 255 bytes never ending inside a character.
std::string MakeSafeFileName(const std::string& name);
// The size a picture of w x h gets inside maxW x maxH, keeping its shape, never below 1.
void FitWithin(int32_t w, int32_t h, int32_t maxW, int32_t maxH, int32_t& outW, int32_t& outH);
// One sheet of thumbnails, 6 to a row of 96-pixel cells on a 576-pixel white sheet, written
// as a picture file; more than 624 entries refuse with 16011.
void WriteThumbnailSheet(const char* path, const SelectedItems& selection, int sheetWidth = 576,
                         int sheetHeight = 9999, int cellWidth = 96, int cellHeight = 96);

class SendFiles {
 public:
  struct Element {
    std::string path;
    bool temporary;
  };

  SendFiles();
  virtual ~SendFiles();
  SendFiles(const SendFiles&) = delete;
  SendFiles& operator=(const SendFiles&) = delete;

  // The pane's marked photos (all of them when none is marked): true when at least one file
  // is prepared and Esc was not pressed.
  virtual bool Run(PhxPane& pane);
  // One photo: true when it was handled.
  virtual bool AddItem(PhxItemInfo* entry);

  // 6 to go on; at 300 KB or more the answer of the question; any other answer deletes
  // the temporary files.
  int Confirm(HWND owner, int mode, SendConfirmAsk ask);
  // Hands the files to the target (SendToTarget.cpp).
  void Deliver(const SendTarget& target, HWND owner);

  bool AddFile(const std::string& path, bool temporary);
  void LogFailure(const char* name, const char* text = nullptr);
  void ShowFailures();

  const std::vector<Element>& Files() const { return files_; }
  bool Contains(const std::string& path) const;
  void DeleteTemporaries();
  uint32_t TotalSizeInKB() const;
  // One file as it is (or its short form); several as short forms joined by spaces.
  std::string JoinPaths(bool shortForm) const;
  // Every path followed by a NUL, then one more NUL.
  std::string MakeDoubleNulList() const;

 protected:
  size_t NextUsableItem(const SelectedItems& items, size_t start);
  void MakeUnique(StagedPath& staged) const;
  // The entry's picture written to the path by the converter of its extension.
  bool WritePicture(const std::string& path, PhxItemInfo* entry);
  bool WriteRecord(const std::string& path, PhxItemInfo* entry, const ImageRecord& image);

  PhxErrorLog errors_;
  std::vector<Element> files_;
};

// Where the list of failures goes instead of its dialog (tests); none: the dialog.
void SetSendFailureSink(void (*sink)(PhxErrorLog& failures));

// Kinds 0 to 4 (maximum sizes for 2 and 3); none for any other kind.
std::unique_ptr<SendFiles> CreateSendFiles(int kind, int32_t maxWidth, int32_t maxHeight);
// The name a photo is staged under: a part's name, else the file's without its extension,
// made safe, with the extension.
void MakeSendTempPath(StagedPath& staged, PhxItemInfo* entry, const char* extension);
