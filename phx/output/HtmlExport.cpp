/*
 * Turns an album pane into a folder of HTML pages and picture files by expanding each file of a
 * template folder. RunHtmlExport gets the user's choices from the dialog, stores them, then passes
 * one picture source and one list file to a ConvertHtml per template file. Each template file is
 * handled twice, first to count steps and then to write. A failure after the dialog ends in one
 * catch block, which shows errors and removes output. The outcome is a confirmation for the index
 * page, or a CD-R.
 */
#include "phx/output/HtmlExport.h"

#include <shellapi.h>

#include <vector>

#include "phx/controls/PhxErrorLog.h"
#include "phx/controls/Progress.h"
#include "albumbase/PhxAppLink.h"
#include "albumbase/PhxFileSystem.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumpicture/ImagingError.h"
#include "phx/output/CdrWriting.h"
#include "phx/output/ConvertHtml.h"
#include "phx/output/HtmlConfirmDialog.h"
#include "phx/output/HtmlDialog.h"
#include "phx/output/HtmlList.h"
#include "phx/output/HtmlPaneSource.h"
#include "phx/output/HtmlSettings.h"
#include "phx/windows/PhxPane.h"
#include "platform/Scoped.h"

namespace {

constexpr char kNothingWritten[] = "HTMLアルバムは作成されませんでした。";

void ShellOpen(const char* path) { ::ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWNORMAL); }

// The template's files in the order the file system gives them: no folders, not the sample.
std::vector<std::string> TemplateFiles(const std::string& folder) {
  std::vector<std::string> files;
  // An empty folder would make the pattern "\*.*", which searches the root of the current drive.
  if (folder.empty()) return files;
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(::FindFirstFileA((folder + "\\*.*").c_str(), &found));
  if (!find) return files;
  do {
    // This also drops the "." and ".." entries.
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (IsSampleFileName(found.cFileName)) continue;
    files.push_back(folder + "\\" + found.cFileName);
  } while (::FindNextFileA(find.Get(), &found));
  return files;
}

}  // namespace

void OpenHtmlIndex(const std::string& folder, int x, int y) {
  const std::string path = WithoutBackslash(folder) + "\\index.htm";
  if (ConfirmHtmlExport(path.c_str(), x, y)) ShellOpen(path.c_str());
}

void RunHtmlExport(PhxPane& pane) {
  PhxErrorLog missing(false, false);
  missing.SetCaption("以下のﾌｧｲﾙが見つかりませんでした。");
  missing.SetColumnTitles("ﾌｧｲﾙ名", "");
  if (pane.Count() == 0) return;
  PhxCategory* album = pane.Album();
  PhxData* catalog = album ? album->Catalog() : nullptr;
  XTDList* formats = catalog ? catalog->Formats() : nullptr;
  if (!album || !formats) return;

  HtmlSettings settings = GetHtmlSettings();
  settings.title = album->Name();
  POINT centre{0, 0};
  bool forCd = false, madeFolder = false;
  // Saved before the dialog runs, because a CD-R export comes back with its staging folder in
  // settings.outputFolder.
  const std::string keptOutput = settings.outputFolder;
  if (!RunHtmlDialog(settings, centre, formats, catalog->ScreenPalette(), &forCd, &madeFolder)) return;
  const std::string folder = WithoutBackslash(settings.outputFolder);
  // A CD-R export writes into its staging folder; the user's output folder stays stored.
  if (forCd) settings.outputFolder = keptOutput;
  // Stored before anything is written, so the user's choices survive a failed or cancelled export.
  PutHtmlSettings(settings);

  PhxInputLock input;
  // Set only once the list file has been created anew. If opening it fails, an earlier export's
  // list may still be there, and cleaning up by it would delete that earlier album.
  bool started = false;
  try {
    HtmlList list(folder.c_str(), true);
    started = true;
    if (album->Kind() != kReferenceAlbum && !album->CheckReachable(true)) {
      ShowMessage(kNothingWritten, GetMainWindowHandle());
      // The user has just been told, so the cancel exception is used to reach the cleanup without
      // a second message.
      throw PhxCancel();
    }
    std::vector<std::string> unreachable;
    const bool all = HtmlAllPictures(pane, &unreachable);
    for (const std::string& path : unreachable) missing.Add(path.c_str(), -1);
    HtmlPaneSource source(pane, *formats, settings.format, all, settings.limit, settings.width, settings.height);
    const std::vector<std::string> files = TemplateFiles(settings.templatePath);
    {
      Progress progress("HTML作成中", 0);
      int total = 0;
      for (const std::string& file : files)
        total += ConvertHtml(source, file, folder, settings.format, settings.title, list).CountSteps();
      // The total must be known before the first Expand, hence two full passes over the files.
      source.SetProgress(total);
      for (const std::string& file : files)
        ConvertHtml(source, file, folder, settings.format, settings.title, list).Expand();
    }
    list.Close();
  } catch (...) {
    // Rethrowing sorts the exception by type: a cancel stays silent, anything else is shown. By
    // now the list has gone out of scope and its handle is closed, so the cleanup can read and
    // delete the file.
    try {
      throw;
    } catch (const PhxCancel&) {
    } catch (...) {
      ShowCaughtException();
    }
    // A staging folder goes whole. In the user's folder only listed files go, and RemoveDirectoryA
    // leaves a folder that still holds anything else.
    if (forCd) {
      DeleteFolderTree(folder.c_str());
    } else {
      if (started) DeleteEarlierExport(folder.c_str());
      // A folder the command made itself goes with what it held.
      if (madeFolder) ::RemoveDirectoryA(folder.c_str());
    }
    return;
  }
  if (missing.HasSomethingToShow()) missing.Show();
  if (forCd) {
    WriteFolderToCD(folder);
    DeleteFolderTree(folder.c_str());
    return;
  }
  OpenHtmlIndex(folder, centre.x, centre.y);
}
