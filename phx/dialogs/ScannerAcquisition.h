// Scanner acquisition through the separate acquisition program "RTXTWIO2.EXE": the album
// program starts it with a switch, waits for it (answering only paint messages), takes the
// scanned pictures out of the named mappings it made, and ends it. The pictures are packed
// device-independent bitmaps that any process could have written, so each one is checked
// against the mapped view before anything of it is read or turned around.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/RDialog.h"
#include "albumpicture/ImageRecord.h"
#include "platform/Scoped.h"
#include "rtxtwio/RtxTwioProtocol.h"

class XTDProc;

enum ScannerIds : int {
  IDS_DAMAGED_DATA = 12001,
  IDS_SCANNER_NOT_SELECTED = 12250,
  IDS_SCAN_FAILED = 12251,
  IDS_SCAN_COLOURS = 12252,
};

constexpr int32_t kMaxScannedPictures = rtxtwio::kMaxPictures;

// One packed bitmap of a mapping as an album picture record. A bottom-up bitmap has its rows
// turned around in place (and back when the object ends); 4-bit pictures are widened to 8
// bits in a block of their own. A header that does not fit the bytes available raises 12001,
// 16 and 32 bits 12252, both before anything is read or changed.
class ScannedPicture {
 public:
  ScannedPicture(uint8_t* bitmap, size_t available);
  ~ScannedPicture();
  ScannedPicture(const ScannedPicture&) = delete;
  ScannedPicture& operator=(const ScannedPicture&) = delete;

  const ImageRecord& Image() const { return image_; }
  // Dots per inch (the screen's where the bitmap gives none).
  uint32_t ResolutionX() const { return dpi_[0]; }
  uint32_t ResolutionY() const { return dpi_[1]; }
  const uint32_t* Resolutions() const { return dpi_; }

 private:
  void ReverseRows();
  uint8_t* rows_ = nullptr;
  int32_t sourceRowBytes_ = 0;
  int32_t rowCount_ = 0;
  bool reversed_ = false;
  ImageRecord image_{};
  uint32_t dpi_[2] = {};
  std::vector<PaletteEntry> palette_;
  std::vector<uint8_t> pixels_;
};

// The bytes from p to the end of the mapped view (or committed region) that holds it.
size_t BytesToViewEnd(const void* p);

// A view of the whole of an existing named mapping; failures raise the class library's
// out-of-memory exception.
class FileMap {
 public:
  FileMap(const char* name, DWORD access);
  ~FileMap();
  FileMap(const FileMap&) = delete;
  FileMap& operator=(const FileMap&) = delete;
  uint8_t* View() const { return static_cast<uint8_t*>(view_.Get()); }
  size_t Size() const { return size_; }

 private:
  // The view is unmapped before the mapping is closed.
  ScopedHandle handle_;
  ScopedMappedView view_;
  size_t size_ = 0;
};

class PhxTwain32 {
 public:
  // Where the album program lives (the acquisition program lies beside it), its main
  // window and title.
  PhxTwain32(std::string programFolder, HWND mainWindow, std::string title);
  ~PhxTwain32();

  bool IsAvailable() const { return available_; }
  void SetAvailableForTesting(bool available) { available_ = available; }

  // Lets the user choose the source; with a buffer (34 bytes, zero-filled by the caller) the
  // chosen source's name comes back.
  void SelectSource(char* name = nullptr);
  // The current source's name into the 34-byte buffer.
  void GetCurrentSource(char* name);
  // Runs the acquisition; each picture goes to `save` (index, picture), whose failures are
  // collected by the caller. True when pictures were ready and handed over.
  bool Scan(const std::function<void(int index, const ScannedPicture& picture)>& save);
  // The same, asking `start` first once the picture count is known; false from it ends the
  // acquisition with nothing handed over.
  bool Scan(const std::function<bool(int32_t count)>& start,
            const std::function<void(int index, const ScannedPicture& picture)>& save);

  // The picture count of the acquisition under way.
  int32_t PictureCount() const { return count_; }

  // The acquisition program's window while it runs (brought to the front on activation).
  static HWND ProgramWindow();

 private:
  bool Run(const char* switchText, const std::function<void(int, const ScannedPicture&)>* save);
  bool TakePictures(const std::function<void(int, const ScannedPicture&)>& save);
  const std::function<bool(int32_t)>* start_ = nullptr;

  std::string folder_;
  HWND main_;
  std::string title_;
  bool available_;
  char driverName_[34] = {};
  bool driverMapping_ = false;
  int32_t count_ = 0;
};

// Keeps the running acquisition program in front when the album program is activated.
void BringScannerProgramToFront();

// The application's one acquisition object (none until the application makes it).
void SetApplicationTwain(PhxTwain32* twain);
PhxTwain32* ApplicationTwain();

class PhxCategory;
class XTDList;
class TWindow;

// True for the albums a scan can go into: folder albums and parts albums of the suite's
// own libraries.
bool CanScanIntoAlbum(const PhxCategory& album);

// What the save dialog gives a scan into a folder album.
struct ScanSaveChoice {
  char saveType[256];  // extension without the dot
  char title[64];
  uint32_t option;
};

// The save dialog "取り込み画像の保存": the format (every converter writing with an option
// word, one entry per extension), a title for the formats that store one, and the format's
// own options. OK takes the chosen extension as the save type and keeps the option word for
// the rest of the run.
class TwainSaveDialog : public RDialog {
 public:
  TwainSaveDialog(TWindow* parent, XTDList& formats, const char* saveType);
  void SetupWindow() override;
  void CmOk() override;
  void CmDetails();
  void CmHelp();
  void CleanupWindow() override;
  void FormatChanged();

  const char* SaveType() const { return saveType_; }
  const char* Title() const { return title_; }
  uint32_t Option() const { return option_; }
  // The option word last accepted in this run (0 at start).
  static uint32_t LastOption();
  static void SetLastOptionForTesting(uint32_t option);

 private:
  XTDProc* Selected(int* position = nullptr) const;
  void UpdateControls();

  XTDList& formats_;
  char saveType_[256] = {};
  uint32_t option_;
  char title_[64] = {};
  int selected_ = -1;
  std::vector<std::string> extensions_;  // in combo order, without the dot
  bool helpShown_ = false;
  DECLARE_RESPONSE_TABLE(TwainSaveDialog);
};

enum TwainSaveDialogIds : int {
  IDD_TWAIN_SAVE = 14200,
  IDC_TS_FORMAT = 14202,
  IDC_TS_TITLE_LABEL = 14203,
  IDC_TS_TITLE = 14204,
  IDC_TS_DETAILS = 14205,
};

// Runs the save dialog over the choice (the save type in, the chosen type, title and option
// word out); false on Cancel.
bool RunTwainSaveDialog(TWindow* parent, XTDList& formats, ScanSaveChoice& choice);

// Scans into a folder album or a parts album of the suite's own libraries.
// Folder album: once the pictures are ready, `ask` chooses the format (the save dialog);
// Cancel saves nothing. Each picture becomes a new file "PHOTO%03d.<type>" of the album's
// folder (numbers rising over existing names, without leading zeros from 1000), written by
// the type's converter with the picture's resolution, title and option word, and is added
// to the album.
// Parts album: each picture becomes a new part "PHOTO%03d" (numbers rising over the
// library's names) with its entry in the album.
// A picture that cannot be saved is listed and the others go on. True when the acquisition
// handed pictures over. `saveType` (256 bytes) takes the type chosen.
bool ScanIntoAlbum(PhxTwain32& twain, PhxCategory& album, XTDList& formats, char* saveType,
                   const std::function<bool(ScanSaveChoice& choice)>& ask, const std::function<void()>& reload);

// The parts name "PHOTO%03d" (from 1000 on without leading zeros) for the first number from
// `number` on that `taken` does not hold; `number` is left at the one taken.
std::string NextPartName(int& number, const std::function<bool(const char* name)>& taken);
