/*
 * Writes a slide show's data file and, when wanted, copies the player's files beside it and makes
 * a web page from a template. WriteAlbumPackage takes the settings from the album window and hands
 * WritePackage a callback that writes the data. WritePackage then runs in a fixed order: backup,
 * data file, player's files, page, and last the commit of the backup. A throw before that commit
 * goes through one handler, which undoes the data file or removes the CD folder and passes the
 * exception on.
 */
#include "phx/slideshow/SlidePackage.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "phx/core/base/BackupFile.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/current_dir.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/windows/PhxWind.h"
#include "slidefiles/SqvWriter.h"
#include "phx/slideshow/SlideDataFile.h"

namespace {

const char kTermsFile[] = "ご使用条件.TXT";
const char kDefaultDataName[] = "phxslide.sqv";

// The result has no trailing backslash, so callers put "\\" between it and a file name.
std::string PackageFolder(const PackageRequest& r) { return WithoutBackslash(GetFolderOf(r.path.c_str())); }

// A size of zero or less returns an empty string before the file is opened; WritePlayerWebPage
// takes that as having no template.
std::string ReadWhole(const std::string& path) {
  const int64_t size = FileSizeOf(path.c_str());
  if (size <= 0) return std::string();
  ifile in(path.c_str());
  std::string text((size_t)size, '\0');
  in.Read(&text[0], text.size());
  return text;
}

}  // namespace

// The search resumes after the inserted text because a replacement may contain the searched text:
// "<applet" at 0 replaced by "x\r\n<applet" (10 characters) goes on from 10, where a restart at 0
// would never end. An empty search text matches everywhere, so it is refused.
bool ReplaceAllIn(std::string& text, const std::string& find, const std::string& replacement) {
  if (find.empty()) return false;
  bool replaced = false;
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, at + replacement.size())) {
    text.replace(at, find.size(), replacement);
    replaced = true;
  }
  return replaced;
}

void CopyProgramFile(const PackageRequest& r, const char* name, bool replace, const char* target) {
  const std::string source = r.programFolder + name;
  const std::string to = PackageFolder(r) + "\\" + (target ? target : name);
  // Saving into the program folder makes source and target the same file. The comparison ignores
  // case, as Windows file names do.
  if (lstrcmpiA(source.c_str(), to.c_str()) == 0) return;
  if (!replace && FileSizeOf(to.c_str()) >= 0) return;
  CopyFileWithProgress(source.c_str(), to.c_str(), [&](int64_t done, int64_t total) {
    // The null text keeps the caption on display. Bytes become a percentage, 512 of 2048 giving
    // 25, and a total of 0 counts as 100, which also avoids dividing by zero.
    if (r.progress) r.progress(nullptr, total ? done * 100 / total : 100, 100);
  });
  CopyFileTimes(source.c_str(), to.c_str());
}

void WritePlayerWebPage(const PackageRequest& r, const SlideSettings& s) {
  const std::string source = r.programFolder + "playsqv.htm";
  const PathParts data = SplitPath(r.path.c_str());
  const std::string target = PackageFolder(r) + "\\" + (r.forCd ? std::string("playsqv.htm") : data.name + ".htm");
  if (lstrcmpiA(source.c_str(), target.c_str()) == 0) return;
  std::string embed;
  if (s.soundSource == 1) {
    // The name is read up to the field's size, since it may fill the array without a terminating
    // zero. "C:\Music\Theme.wav" becomes "Theme.wav", or "sound.wav" for a CD.
    const PathParts sound = SplitPath(std::string(s.soundFile, strnlen(s.soundFile, sizeof s.soundFile)).c_str());
    const std::string name = (r.forCd ? std::string("sound") : sound.name) + sound.ext;
    char line[600];
    // The line ends with "<applet" because it later replaces that very text, so the tag has to be
    // put back.
    std::snprintf(line, sizeof line, "<embed src=\"%s\"  loop=\"%s\" hidden=\"true\" autostart=\"true\">\r\n<applet",
                  name.c_str(), s.repeatSound ? "true" : "false");
    embed = line;
  }
  std::string text = ReadWhole(source);
  if (text.empty()) return;
  const std::string dataName = data.name + data.ext;
  // The data file's name goes in before the embed line, so a sound name that happens to contain
  // the default data name is left alone.
  if (lstrcmpiA(dataName.c_str(), kDefaultDataName) != 0) ReplaceAllIn(text, kDefaultDataName, dataName);
  if (!embed.empty()) ReplaceAllIn(text, "<applet", embed);
  ofile out(target.c_str());
  out.Write(text.data(), text.size());
  out.Flush();
}

void WritePackage(const PackageRequest& r, const SlideSettings& settings, const std::function<void(ofile&)>& writeData) {
  const std::string folder = PackageFolder(r);
  // A backup that cannot be made (a stale read-only one in the way) throws before anything
  // is written: the existing package stays as it is and is not cleaned up below.
  std::unique_ptr<BackupFile> backup;
  if (!r.forCd) backup.reset(new BackupFile(r.path.c_str(), BackupFile::kShortExtension));
  try {
    {
      // The stream and the current folder end before any clean-up below: a file still
      // open could not be deleted, and a current folder could not be removed.
      ofile out(r.path.c_str());
      current_dir here(folder.c_str());
      writeData(out);
      out.Flush();
    }
    if (r.copyPlayer || r.forCd) {
      if (r.progress) r.progress(" 再生ｴﾝｼﾞﾝを保存中です...", 0, 100);
      CopyProgramFile(r, "SQV.EXE", false);
      CopyProgramFile(r, "Autorun.inf", true);
      CopyProgramFile(r, kTermsFile, true, r.forCd ? "LICENSE.TXT" : nullptr);
      CopyProgramFile(r, "playsqv.jar", true);
      WritePlayerWebPage(r, settings);
    }
    if (r.progress) r.progress(nullptr, 100, 100);
    // The commit comes last: until then a failed copy or page can still bring the earlier data
    // file back.
    if (backup) backup->Commit();
  } catch (...) {
    if (r.forCd) {
      DeleteFolderTree(folder.c_str());
    } else if (backup && !backup->BackupPath().empty()) {
      // The earlier data file comes back; when the new one cannot be deleted the backup
      // stays where it is rather than going with it.
      backup->Restore();
    } else {
      DeleteFileA(r.path.c_str());
    }
    throw;
  }
}

// Without an album the exception leaves before WritePackage is entered, so no backup is made and
// no file is touched.
void WriteAlbumPackage(const PackageRequest& r, PhxWind& album) {
  PhxCategory* category = album.Album();
  if (!category) throw SqvWriteCancelled();
  WritePackage(r, category->Slide(), [&](ofile& out) { WriteSlideDataFile(out, album, r.forCd, r.progress); });
}
