// The output stage's command "ファイルへ出力": the file, its type and title asked for,
// the composition rendered in 16-row strips under the progress window into one 24-bit
// picture in memory, and that picture written through the chosen format under a small
// save dialog. A file of the same name is first renamed to its backup name, so that it can
// be put back when the write fails; after a successful write the backup stays beside it.
#pragma once
#include <windows.h>

#include <string>

#include "albumpicture/ImageRecord.h"
#include "mosaro/app/StepProgressDialog.h"
#include "mosaro/app/XtndHost.h"
#include "mosaro/engine/Vkomp.h"

namespace mosaro {

class CMosaroDoc;
struct MosaroUi;

// The whole command: nothing happens when the file dialog is cancelled; a render that
// fails says "出力画像を作成できませんでした。" and writes nothing, one the user stopped
// writes nothing without a word. The
// engine's progress state is 0 afterwards, whatever happened.
void OutputImageToFile(CMosaroDoc& doc, CVkompWrap& engine, const RECT& rect, int width, int shape, SIZE size);

// Steps of the command between the file dialog and the save: the picture made at the size
// (its height the rows the engine renders, which for a tall frame can be one less), the strip
// buffer sized, the output prepared and every strip pulled under the progress window. True
// when the picture is ready to be written; false when nothing is to be written (no memory
// for the strips, told; no fixed photo; stopped by the user). Throws what rendering throws.
bool RenderOutputPicture(CMosaroDoc& doc, CVkompWrap& engine, const RECT& rect, int width, int shape, SIZE size,
                         ImageRecord& picture, CArray<uint32_t, uint32_t>& strips);

// The output file dialog "ﾌｧｲﾙへ出力" owned by the window: the last name (extension in
// lower case) and title chosen in this run offered again, the type whose text first holds
// the save extension preselected. False when cancelled; else the path (extension lowered),
// its folder put first in the history and remembered with the extension.
bool AskOutputFile(HWND owner, std::string& path, std::string& title);

// Renders every strip of the picture's height into the buffer (16 rows of the output
// width) and copies its rows into the picture, three bytes a pixel from bits 16-23, 8-15
// and 0-7. A strip the engine cannot render throws the output's failure; one the user
// stopped (the progress state negative) ends the pull quietly, nothing copied.
void PullOutputStrips(ImageRecord& picture, CVkompWrap& engine, CArray<uint32_t, uint32_t>& buffer);

// Writes the picture under the save dialog; the default beep (ui.beep) once it is written.
// A failure puts back the file that was replaced and shows its text. True when written.
bool SaveImageWithProgress(MosaroUi& ui, const std::string& path, const char* title, const ImageRecord& picture);

// The file a write replaces, and where it was put aside (empty: there was none).
struct BackupRecord {
  std::string target;
  std::string backup;
};
// Renames an existing file to its backup name (an older backup of that name goes); throws
// when the file cannot be put aside, so that the write never deletes it.
void BackupExistingFile(BackupRecord& record, const std::string& path);
// After a failed write: the target replaced by the backup again (nothing without one).
void RestoreBackup(const BackupRecord& record);

// The save dialog: "画像を保存中です" with the file's name, no stop button, a bar of
// 0..1000 that only moves forward. Half a second after it opens it writes; OK and Cancel
// end it only once the write has ended (OK after success, Cancel after a failure).
class COutputSaveDialog : public CStepProgressDialog {
 public:
  enum State { kNotStarted = 0, kWriting = 1, kWritten = 2, kFailed = 3 };
  COutputSaveDialog(TWindow* parent, MosaroUi& ui, const std::string& path, const char* title,
                    const ImageRecord& picture);
  ~COutputSaveDialog() override;
  int WritingState() const { return state_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

 private:
  MosaroUi& ui_;
  std::string path_;
  std::string title_;
  const ImageRecord& picture_;
  BackupRecord backup_;
  int state_ = kNotStarted;
  // The dialog the writer's progress goes to (the callback carries no context).
  static COutputSaveDialog* writing_;
  static void XTND_CALL Progress(int32_t done, int32_t total);
  void Write();

 public:
  void EvTimer(UINT id);

  DECLARE_RESPONSE_TABLE(COutputSaveDialog);
};

}  // namespace mosaro
