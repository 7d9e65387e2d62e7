// The editable document behind every normal image window: on top of the image document it
// numbers untitled pictures ("画像1", "画像2", ...), keeps the automatic-backup file and the
// stored masks, decides whether it may close (saving or asking on the way), answers the OLE
// 1 server's questions and calls, and opens its mask in a window of its own. Window thread
// only.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "rtx/core/AutoBackup.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/MaskList.h"

class VDefMaskData;

enum : unsigned {
  kStrAlbumUpdate = 20003,       // "更新(&U)"
  kStrAlbumCloseBack = 20005,    // "閉じて戻る(&C)\tCtrl+F4"
};

// OLE answers of the served document.
enum : int {
  kOleOk = 0,
  kOleLoadFailed = 4,
  kOleBadFormat = 12,
  kOleNoMemory = 13,
  kOleNotSaved = 19,
  kOleNoPictureShow = 39,
  kOleNoPictureVerb = 40,
};

class VDefEditData : public VDefData, public BackupDocument {
 public:
  VDefEditData(RDocAppl* application, bool albumEdit = false, const char* albumTitle = nullptr);
  ~VDefEditData() override;

  bool IsModified() override;
  void SetPath(const char* path) override;
  bool CanClose(bool closing) override;
  void GetTitle(char* out) override;
  void UpdateFileMenu() override;
  ole1::Status OleSave() override;
  ole1::Status Show(bool takeFocus) override;
  ole1::Status DoVerb(UINT verb, bool show, bool takeFocus) override;
  ole1::Status OleGetData(ole1::ClipFormat format, HANDLE* out) override;
  ole1::Status OleSetData(ole1::ClipFormat format, HANDLE data) override;
  ole1::ClipFormat OleEnumFormats(ole1::ClipFormat previous) override;

  // Clears the modified state of the picture, of the layer list and of the mask list.
  void ClearModified() override;
  // Undo goes, layers are trimmed to their opaque pixels and the composite is made with a
  // hidden background layer in the background colour; afterwards the views show the
  // checkerboard again.
  void BeforeSave() override;
  void AfterSave() override;
  // An album-edit document that changed is written to its own file; the modified state is
  // cleared only when it was written. Others tell the container and clear it.
  void SaveAndNotify();
  // Writes the document to its own path when it has one and MayWriteFile agrees; true when
  // written.
  bool SaveUnderCurrentName();
  bool IsPristine();
  // Puts the composite picture with its mask on the clipboard, named by the title without
  // the clip document's mark; false without memory.
  bool CopyToClipboard();
  // After the picture changed its planes: the layer list has its background layer and no
  // change, and the first stored mask adopts a mask plane.
  void Activate();

  int32_t UntitledNumber() const { return untitledNumber_; }
  bool IsAlbumEdit() const { return albumEdit_; }
  VDefMaskList* Masks() const { return masks_.get(); }
  VDefMaskData* MaskWindow() const { return maskWindow_; }
  void SetMaskWindow(VDefMaskData* window);
  AutoBackupFile* Backup() const { return backup_.get(); }
  // A picture read back from an automatic backup keeps the name its backup was written
  // under (the file name without folder and extension), unless that was only an untitled
  // number, which the picture gets anew.
  void TakeNameOfBackup(const char* backupPath);
  // The picture's only copy is in memory (recovered, scanned): it counts as changed.
  void MarkChangedInMemory();

  // BackupDocument
  bool ChangedSinceBackup() override;
  void ClearChangedSinceBackup() override;
  std::string BackupBaseName() override;
  bool WriteBackupTo(const char* path) override;

 private:
  bool albumEdit_;
  std::string albumTitle_;
  int32_t untitledNumber_ = 0;
  std::string recoveredName_;
  // Whether a backup holds changes made since the last save (the picture counts as
  // changed then, though the marks of those changes were taken off at the backup).
  bool backupHoldsChanges_ = false;
  VDefMaskData* maskWindow_ = nullptr;
  std::unique_ptr<AutoBackupFile> backup_;
  std::unique_ptr<VDefMaskList> masks_;
};

// The window document that shows an editable document's mask plane as a picture of its own
// (8-bit grey for an 8-bit mask, else 1-bit) and writes it back when it closes.
class VDefMaskData : public VDefData {
 public:
  explicit VDefMaskData(VDefEditData* owner);
  ~VDefMaskData() override;
  bool CanClose(bool closing) override;
  void GetTitle(char* out) override;
  bool IsModified() override;
  VDefEditData* Owner() const { return owner_; }
  // Unlinks from a dying owner.
  void Detach() { owner_ = nullptr; }

 private:
  void WriteBack();
  VDefEditData* owner_;
};

// The last untitled number handed out (0 when none is held).
int32_t LastUntitledNumber();
// The editable document that holds the untitled number, or null.
VDefEditData* FindEditDocumentByNumber(int32_t number);
// The editable document whose picture this is; null for another picture.
VDefEditData* EditDocumentOfPicture(const vdatadef* picture);

// Asks Yes/No/Cancel about the document with the string (its "%s" the document's title):
// 6 Yes, 7 No, 2 Cancel. A box that cannot be shown counts as Cancel, so that nothing is
// discarded unasked.
int AskAboutDocument(VDefData* document, unsigned stringId);

// Writes the document to path (its converter by the extension) under the progress "書き込み中...";
// the old file is put back when the write fails. true when written: the modified state is
// cleared, the path taken over and, with readOnly, the file and the picture made read-only.
// A message of a failure is shown and gives false; a cancel gives false silently.
bool SaveDocumentAs(VDefData* document, const char* path, const char* formatName, bool readOnly);

// Whether an open document has exactly this path.
bool IsPathOpen(const char* path);
// The first free "name(n).ext" beside path (n from 2) that neither an open document nor a
// file or folder uses; the name is cut at whole characters to keep name and suffix within
// 255 bytes. Empty when none is found.
std::string NextFreeCopyName(const char* path);
// A document made from another one's picture: when the source has a path the target takes
// its next free copy name and its format, is not modified and keeps the source's converter
// option.
void DeriveCopyName(VDefData* target, VDefData* source);

// Builds the document's picture from an image of 1, 8 or 24 bits (a 4-bit image becomes an
// 8-bit picture of 16 colours): colourParameter's sign bit asks for grey, its other bits
// are the colour count (0: 1 << bits); dpi 0 takes the new-image resolution. The image's
// mask (opposite values to a picture's mask) is inverted and, when its depth differs from
// the picture's mask depth, converted (bits to 0/255, bytes to bits by MaskThreshold).
// Throws 10202 for a side above 9999 pixels, 6134 without memory, 6131 for another depth.
void LoadPictureFromImage(VDefData* document, const Colorpctldef& image, int32_t xDpi, int32_t yDpi,
                          uint32_t colourParameter, const PalletDef* palette);

// A new editable document in a window of its own from an image (as LoadPictureFromImage
// takes it); clip marks it as a clip document, fileName (or null) becomes its path. A
// failure shows its message (a cancel shows nothing), removes what was made and gives null.
VDefData* OpenImageAsNewDocument(const Colorpctldef& image, int32_t xDpi, int32_t yDpi, uint32_t colourParameter,
                                 const PalletDef* palette, const char* fileName, bool clip);

// How Save As and the close question ask for a file (tests replace it; null restores the
// default, which runs the image save dialog). 1 with path (MAX_PATH) and title (64) set.
using SaveDialogRunner = int (*)(char* path, char* title);
void SetSaveDialogRunner(SaveDialogRunner runner);
int RunSaveDialog(char* path, char* title);
// Where a written file enters the program's recent-file list (the application sets it).
using RecentFileAdder = void (*)(const char* path);
void SetRecentFileAdder(RecentFileAdder adder);

// Save As of the active document: the save dialog with the proposed name, then
// MayWriteFile and SaveDocumentAs. true when written.
bool SaveDocumentWithDialog(VDefData* document);
// The drawing settings a picture takes when its document is activated: the two gradations
// (full-colour pictures), the pen option bytes (the soft and fade bits only where the
// picture's colours allow them), and the printer's default page settings when it has none.
void ApplyDrawingSettings(vdatadef& picture);
// The name Save As proposes: "RTXIMAGE.QRP" for a picture the album program handed over;
// else, for a one-layer picture without a mask plane once a file was saved under an
// extension (LastSaveExtension), the path (that extension added when it has none) or the
// title with that extension; otherwise the path, or the title with ".qrp".
std::string ProposedSaveName(VDefData* document);
// The extension with its dot of the last file Save As wrote; empty at start.
extern std::string LastSaveExtension;

// The Mask menu's commands 177 (edit in its own window), 178 (new), 184 (duplicate); the
// failures show their messages. false when the command is not enabled.
bool RunMaskCommand(VDefEditData* document, unsigned command);
// The album-edit form of a File menu: in the submenu holding Exit, when it holds Close and
// Save, Close reads "閉じて戻る" and Save becomes "更新" (command 10005).
void AdaptAlbumFileMenu(HMENU menu, HINSTANCE strings);
