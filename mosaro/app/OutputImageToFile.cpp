/*
 * Carries out the output command: a file is chosen, the composition is rendered strip by strip
 * into one picture in memory, and a modal dialog writes that picture to disk. Each stage starts
 * only when the one before it succeeded. Failures travel as exceptions and become a message
 * through FailureText, while a stop by the user travels as a negative progress state or as
 * ImagingCancel and stays silent. The last name and title, and the dialog now being written from,
 * are static state shared between calls.
 */
#include "mosaro/app/OutputImageToFile.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "albumpicture/ImagingError.h"
#include "mosaro/app/CMosaroDoc.h"
#include "mosaro/app/CMainFrame.h"
#include "mosaro/app/MosaroIds.h"
#include "mosaro/app/MosaroProfile.h"
#include "mosaro/app/MosaroRules.h"
#include "mosaro/app/OutputFileDialog.h"
#include "platform/Sjis.h"
#include "platform/classlib/docview/CGdi.h"

namespace mosaro {

namespace {

const char kOutputFailed[] = "出力画像を作成できませんでした。";
const UINT_PTR kWriteTimer = 999;

// The name and title of the last file chosen, offered again (empty at first).
struct LastOutputFile {
  std::string name;
  std::string title;
};
LastOutputFile& LastOutput() {
  static LastOutputFile last;
  return last;
}

// What a failure shows: a failure of the program's own with its text (at most 256 bytes,
// whole characters), anything else as the output's failure.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ImagingError& e) {
    const std::string text = e.what() ? e.what() : "";
    // An ImagingError without text leaves the try block here and ends at the general message
    // below.
    if (!text.empty()) return text.substr(0, sjis::WholeCharsLength(text.c_str(), text.size(), 256));
  } catch (...) {
  }
  return kOutputFailed;
}

void Tell(MosaroUi& ui, const std::string& text) {
  if (ui.messageBox) ui.messageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The progress window of the render, ended also when the render throws.
class RenderProgress {
 public:
  RenderProgress(CMosaroDoc& doc, SIZE size) : doc_(doc) {
    char text[256];
    std::snprintf(text, sizeof text, "%d ﾄﾞｯﾄ × %d ﾄﾞｯﾄ の大きさで", static_cast<int>(size.cx),
                  static_cast<int>(size.cy));
    doc_.BeginProgress(std::string(text) + "出力画像ファイルを作成中です。しばらくお待ちください。", kApplicationName,
                       "出力画像の作成にはしばらく時間がかかります。\n出力画像の作成を続けますか？");
  }
  ~RenderProgress() { End(); }
  RenderProgress(const RenderProgress&) = delete;
  RenderProgress& operator=(const RenderProgress&) = delete;
  // Runs twice in a normal render, once called directly and once from the destructor; shown_ lets
  // only the first call reach EndProgress.
  void End() {
    if (shown_) doc_.EndProgress();
    shown_ = false;
  }

 private:
  CMosaroDoc& doc_;
  bool shown_ = true;
};

}  // namespace

bool RenderOutputPicture(CMosaroDoc& doc, CVkompWrap& engine, const RECT& rect, int width, int shape, SIZE size,
                         ImageRecord& picture, CArray<uint32_t, uint32_t>& strips) {
  picture.width = size.cx;
  picture.height = size.cy;
  picture.bits = 24;
  picture.keyColour = 0xFFFFFF;
  AllocImage(picture);
  if (doc.ui.statusText) doc.ui.statusText("作業用メモリを調べています。");
  bool sized = true;
  try {
    // One 32-bit entry a pixel for 16 rows: a width of 1000 takes 16000 entries, 64000 bytes.
    strips.SetSize(16 * width);
  } catch (const std::bad_alloc&) {
    sized = false;
  }
  // PullOutputStrips works out the row length of a strip as GetSize() / 16, so a buffer of any
  // other size must not get past this point.
  sized = sized && width > 0 && strips.GetSize() == 16 * width;
  if (doc.ui.statusText) doc.ui.statusText(std::string());
  if (!sized) {
    Tell(doc.ui, kNoMemory);
    return false;
  }
  // The engine renders the size the output form shows (a tall frame's width is cut to whole
  // pixels, and the height derived from it would lose a row or more of the long side).
  if (engine.PrepareOutput(rect.left, rect.top, rect.right, rect.bottom, width, shape, size.cy) <= 0) return false;
  // The picture has the rows rendered.
  const int rendered = engine.Core()->outputHeight;
  // The height may only shrink. The pixels were allocated for size.cy rows, so 1499 rendered rows
  // fit in a picture made for 1500, while a larger count would run past the end. rowBytes stays
  // the same, so each row keeps its place.
  if (rendered > 0 && rendered < picture.height) {
    picture.height = rendered;
    picture.pixelBytes = picture.rowBytes * rendered;
  }
  {
    // Created after the height was corrected, so that the window names the size really rendered.
    RenderProgress progress(doc, SIZE{picture.width, picture.height});
    PullOutputStrips(picture, engine, strips);
    progress.End();
  }
  // A stop by the user lets PullOutputStrips return normally, so only the state tells a
  // half-filled picture from a finished one.
  return engine.GetProgressState() >= 0;
}

void OutputImageToFile(CMosaroDoc& doc, CVkompWrap& engine, const RECT& rect, int width, int shape, SIZE size) {
  std::string path, title;
  if (!AskOutputFile(doc.ui.owner ? doc.ui.owner() : nullptr, path, title)) return;
  CWaitCursor wait;
  engine.SetProgressState(2);
  // Declared outside the try block and released at the end of the function: the save dialog only
  // refers to the picture and needs it for its whole run.
  ScopedImage held;
  CArray<uint32_t, uint32_t> strips;
  try {
    ImageRecord& picture = held.Get();
    // The order of the tests matters: a render that returned false never opens the save dialog,
    // and only a written file is remembered.
    if (RenderOutputPicture(doc, engine, rect, width, shape, size, picture, strips) &&
        SaveImageWithProgress(doc.ui, path, title.empty() ? nullptr : title.c_str(), picture))
      MosaroProfile::Program().RememberWrittenOutput(path);
  } catch (...) {
    Tell(doc.ui, FailureText(std::current_exception()));
  }
  // Reached from the normal path and after the catch-all alike, which is why no exception may
  // leave the block above.
  engine.SetProgressState(0);
}

bool AskOutputFile(HWND owner, std::string& path, std::string& title) {
  MosaroProfile& profile = MosaroProfile::Program();
  std::vector<std::string>& history = profile.History();
  const std::string filter = XtndGetSaveFilter();
  const std::string ext = profile.GetSaveExt();
  LastOutputFile& last = LastOutput();
  COutputFileDialog dialog(TWindow::GetWindowPtr(owner), ext, last.name, filter, profile.GetSavePath(),
                           SaveFilterIndexOf(filter, ext), history,
                           [](HWND helpOwner) { OpenHelp(helpOwner, 9169, "PROC1"); });
  dialog.SetTitle(last.title);
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName();
  // Only the part from the dot on is lowered: "Photo.JPG" becomes "Photo.jpg". The history, the
  // profile and the next offer below all get this form.
  if (const char* dot = sjis::ExtensionDot(path.c_str())) {
    const size_t at = static_cast<size_t>(dot - path.c_str());
    CharLowerBuffA(&path[at], static_cast<DWORD>(path.size() - at));
  }
  // The dialog holds a reference to this same vector, so it is changed only after DoModal has
  // returned.
  MosaroProfile::AddFolderToHistory(history, path);
  profile.RememberSaveFile(path);
  title = dialog.Title();
  last.title = title;
  last.name = FileNameOf(path);
  return true;
}

void PullOutputStrips(ImageRecord& picture, CVkompWrap& engine, CArray<uint32_t, uint32_t>& buffer) {
  // Rounds up so that a last, partial strip counts: 40 rows give (40 + 15) / 16 = 3 strips.
  const int n = (picture.height + 15) / 16;
  const int stripWidth = buffer.GetSize() / 16;
  // stripWidth is the step from row to row in the buffer; the smaller width is what gets copied,
  // so neither the buffer row nor the picture row is overrun.
  const int width = std::min(stripWidth, static_cast<int>(picture.width));
  for (int k = 0; k < n; ++k) {
    if (engine.RenderStrip(k, buffer) < 0) {
      // Stopped by the user: no picture, and nothing to tell.
      if (engine.GetProgressState() < 0) return;
      throw CStringException(std::string(kOutputFailed));
    }
    // A strip that came back after the state turned negative is not copied. The loop goes on, and
    // RenderOutputPicture rejects the picture at the end.
    if (engine.GetProgressState() < 0) continue;
    const uint32_t* strip = buffer.GetData();
    // The second test cuts the last strip: with 40 rows, strip 2 stops after r = 7, which is row
    // 39.
    for (int r = 0; r < 16 && 16 * k + r < picture.height; ++r) {
      uint8_t* row = picture.pixels + static_cast<size_t>(16 * k + r) * picture.rowBytes;
      const uint32_t* entries = strip + static_cast<size_t>(r) * stripWidth;
      for (int x = 0; x < width; ++x) {
        // An entry of 0x00112233 is stored as the bytes 11, 22, 33.
        row[3 * x] = static_cast<uint8_t>(entries[x] >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(entries[x] >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(entries[x]);
      }
    }
  }
}

bool SaveImageWithProgress(MosaroUi& ui, const std::string& path, const char* title, const ImageRecord& picture) {
  TWindow* owner = TWindow::GetWindowPtr(ui.owner ? ui.owner() : nullptr);
  COutputSaveDialog dialog(owner, ui, path, title, picture);
  const bool written = dialog.DoModal() == IDOK;
  if (written && ui.beep) ui.beep();
  return written;
}

void BackupExistingFile(BackupRecord& record, const std::string& path) {
  record.target = path;
  // Cleared first, so that a throw below leaves a record for which RestoreBackup does nothing.
  record.backup.clear();
  if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const std::string aside = BackupNameFor(path);
  // MoveFileA does not replace an existing file, so an older backup has to go before the rename.
  DeleteFileA(aside.c_str());
  // Counted only once the rename succeeded: a failure never deletes the file it keeps.
  if (!MoveFileA(path.c_str(), aside.c_str())) throw CStringException(std::string(kOutputFailed));
  record.backup = aside;
}

void RestoreBackup(const BackupRecord& record) {
  if (record.backup.empty()) return;
  // What the failed write left under the name would make the rename below fail.
  if (GetFileAttributesA(record.target.c_str()) != INVALID_FILE_ATTRIBUTES) DeleteFileA(record.target.c_str());
  MoveFileA(record.backup.c_str(), record.target.c_str());
}

// ---- the save dialog ------------------------------------------------------------------

COutputSaveDialog* COutputSaveDialog::writing_ = nullptr;

DEFINE_RESPONSE_TABLE1(COutputSaveDialog, CStepProgressDialog)
  EV_WM_TIMER,
END_RESPONSE_TABLE;

// The ui and the picture are kept by reference and must outlive the dialog; a null title becomes
// an empty one.
COutputSaveDialog::COutputSaveDialog(TWindow* parent, MosaroUi& ui, const std::string& path, const char* title,
                                     const ImageRecord& picture)
    : TWindow(parent, nullptr, nullptr),
      CStepProgressDialog(parent),
      ui_(ui),
      path_(path),
      title_(title ? title : ""),
      picture_(picture) {
  SetCaption("画像を保存中です");
  SetRange(0, 1000);
  HideStopButton();
}

COutputSaveDialog::~COutputSaveDialog() {
  // The callback is static and would otherwise keep pointing at a destroyed dialog.
  if (writing_ == this) writing_ = nullptr;
}

bool COutputSaveDialog::OnInitDialog() {
  SetText(FileNameOf(path_) + " の画像を保存中です。");
  SetPosition(0);
  CStepProgressDialog::OnInitDialog();
  // The write blocks this thread, so it waits for a timer and the dialog can appear first.
  SetTimer(kWriteTimer, 500);
  return true;
}

void COutputSaveDialog::OnOK() {
  // OK on a write that failed (pressed while the failure is told) ends it as failed.
  if (state_ == kWritten || state_ == kFailed) EndDialog(state_ == kWritten ? IDOK : IDCANCEL);
}

void COutputSaveDialog::OnCancel() {
  if (state_ == kWritten || state_ == kFailed) EndDialog(IDCANCEL);
}

void COutputSaveDialog::EvTimer(UINT id) {
  if (id != kWriteTimer) return;
  // A window timer repeats. Stopping it, together with the state test, keeps a tick pumped during
  // the write from starting a second one.
  KillTimer(kWriteTimer);
  if (state_ == kNotStarted) Write();
}

void COutputSaveDialog::Write() {
  try {
    // If this throws, the existing file is still in its place and backup_ is empty, so the
    // handlers below leave it alone.
    BackupExistingFile(backup_, path_);
    state_ = kWriting;
    writing_ = this;
    // The plug-in's options dialog, when it has one, over this one.
    XtndWriteImage(path_, title_, picture_, 1, &Progress, HWindow);
    writing_ = nullptr;
    state_ = kWritten;
    // Posted, not ended directly: OnOK runs after Write has returned and finds kWritten, which
    // must therefore be set first.
    PostMessage(WM_COMMAND, IDOK);
  } catch (const ImagingCancel&) {
    // The writer's options cancelled: the file as it was, nothing to tell.
    writing_ = nullptr;
    state_ = kFailed;
    RestoreBackup(backup_);
    PostMessage(WM_COMMAND, IDCANCEL);
  } catch (...) {
    writing_ = nullptr;
    // Set before the message is shown, because the message box runs its own message loop and a key
    // press arriving there must find the write ended.
    state_ = kFailed;
    RestoreBackup(backup_);
    Tell(ui_, FailureText(std::current_exception()));
    PostMessage(WM_COMMAND, IDCANCEL);
  }
}

void XTND_CALL COutputSaveDialog::Progress(int32_t done, int32_t total) {
  if (!writing_) return;
  writing_->PumpAndCheckStop();
  // Read again, because the messages just pumped may have ended the write or destroyed the dialog.
  COutputSaveDialog* dialog = writing_;
  if (!dialog || !dialog->HWindow || !::GetDlgItem(dialog->HWindow, IDC_STEP_PROGRESS_BAR)) return;
  // Done 1 of 3 gives 333. The product is 64-bit because done * 1000 leaves the 32-bit range above
  // 2147483; a total of zero or less counts as finished and avoids the division.
  const int position = done >= total || total <= 0 ? 1000 : static_cast<int>(std::min<int64_t>(1000, int64_t{done} * 1000 / total));
  if (position > dialog->Position()) dialog->SetPosition(position);
}

}  // namespace mosaro
