/*
 * Turns the entries of a profile file into albums of a catalog. RegisterSetupEntries builds a
 * PhxSetupIni, which settles its path and counts the entries once, then asks it by number for the
 * details of an entry, read from the profile at the time of the call. Folders come first, parts
 * libraries second. A new album is put into its group before a folder album's name is compared
 * with the others there.
 */
#include "phx/app/PhxSetup.h"
#include "phx/app/PhxStartup.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "phx/core/catalog/PartsLibrary.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "phx/core/catalog/PhxGroup.h"
#include "phx/core/base/PhxLocks.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "albumbase/PhxText.h"
#include "phx/controls/SetupProgress.h"
#include "phx/imaging/PhxParts.h"

namespace {

constexpr size_t kNameLimit = 255;

std::string Key(const char* key, int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%s%d", key, n);
  return buf;
}


struct SameName {
  PhxCategory* self;
  const char* name;
};

// Returns true to let the search go on and false at an album that clashes. The album being named
// is passed over, as it would otherwise clash with itself. The comparison is by exact bytes, so
// case matters.
bool NotSameName(PhxGroup*, PhxCategory* album, void* context) {
  auto* c = static_cast<SameName*>(context);
  return album == c->self || std::strcmp(album->Name(), c->name) != 0;
}

bool NameTakenInGroup(PhxGroup* group, PhxCategory* album, const char* name) {
  SameName c{album, name};
  return group->FindAlbumIf(NotSameName, &c) != nullptr;
}

}  // namespace

PhxSetupIni::PhxSetupIni(const char* path) {
  // The path has to be set first, because Read and Count below use it.
  path_ = path && *path ? std::string(path) : GetProgramFolder() + "PHXSETUP.INI";
  iconFolder_ = Read("General", "IconFilesFolder", -1, 260);
  folders_ = Count("Folders");
  parts_ = Count("Parts");
}

// A negative n reads the key as it stands; otherwise the number is appended, so "Path" with 2
// reads "Path2". A missing key and an empty value both come back as an empty string, and a value
// too long for the buffer is cut to size - 1 bytes.
std::string PhxSetupIni::Read(const char* section, const char* key, int n, size_t size) const {
  std::string buf(size, '\0');
  const std::string name = n < 0 ? std::string(key) : Key(key, n);
  const DWORD got = GetPrivateProfileStringA(section, name.c_str(), "", &buf[0], (DWORD)size, path_.c_str());
  buf.resize(got);
  return buf;
}

int PhxSetupIni::Count(const char* section) const {
  int n = 0;
  while (!Read(section, "Path", n, 260).empty()) ++n;
  return n;
}

bool PhxSetupIni::GetEntry(const char* section, int n, std::string& path, std::string& indexFile) const {
  path = Read(section, "Path", n, 260);
  if (path.empty()) return false;
  path = WithoutBackslash(path);
  // Callers may reuse one string for several entries, so the index file of an earlier entry must
  // not linger.
  indexFile.clear();
  const std::string icon = Read(section, "IconFile", n, 260);
  if (!icon.empty() && !iconFolder_.empty()) {
    // Just the file name of the entry counts: "X:\elsewhere\PRE.QAN" becomes PRE.QAN in the icon
    // folder. Without an icon folder the index file stays empty.
    const std::string file = GetFileNameOf(icon.c_str());
    char folder[MAX_PATH] = {};
    CopyPath(folder, iconFolder_);
    AddBackslash(folder);
    indexFile = std::string(folder) + file;
  }
  return true;
}

bool PhxSetupIni::GetFolder(int n, std::string& path, std::string& name, std::string& indexFile) const {
  if (!GetEntry("Folders", n, path, indexFile)) return false;
  name = Read("Folders", "Name", n, 256);
  if (name.empty()) {
    std::string folder = path;
    // The path has lost its trailing backslash, so it is put back for the drive root test. A root
    // such as "C:\" has no last component and is named by itself.
    if (!EndsWithBackslash(folder.c_str())) folder += "\\";
    name = IsDriveRoot(folder.c_str()) ? folder : GetLastComponent(path.c_str());
  }
  return true;
}

bool PhxSetupIni::GetParts(int n, std::string& path, std::string& name, std::string& indexFile) const {
  if (!GetEntry("Parts", n, path, indexFile)) return false;
  name = Read("Parts", "Name", n, 256);
  if (name.empty()) {
    // A file that is no parts library gives an empty title.
    char title[260];
    PartsLibraryTitle(path.c_str(), title);
    name = PartsAlbumName(path.c_str(), title);
  }
  return true;
}

std::string PhxSetupIni::GetGroup(bool folder, int n) const {
  return Read(folder ? "Folders" : "Parts", "Group", n, 2048);
}

void MakeAlbumNameUnique(PhxCategory* album) {
  PhxGroup* group = album ? album->GetGroup() : nullptr;
  if (!group) return;
  const std::string current = album->Name();
  if (!NameTakenInGroup(group, album, current.c_str())) return;
  for (int n = 2;; ++n) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "(%d)", n);
    // Room shrinks as the number grows: "(2)" leaves 252 bytes and "(10)" 251. With double-byte
    // characters that keeps 126 of them, then 125, as the loop steps by whole characters and never
    // splits one.
    const size_t room = kNameLimit - std::strlen(suffix);
    size_t keep = 0;
    for (const char* p = current.c_str(); *p;) {
      const char* next = sjis::Next(p);
      if ((size_t)(next - current.c_str()) > room) break;
      keep = next - current.c_str();
      p = next;
    }
    const std::string name = current.substr(0, keep) + suffix;
    if (!NameTakenInGroup(group, album, name.c_str())) {
      if (name != current) album->SetName(name.c_str());
      return;
    }
  }
}

std::vector<PhxCategory*> RegisterSetupEntries(PhxData& catalog, const char* setupFile, bool mi) {
  std::vector<PhxCategory*> made;
  if (IsSwitch(setupFile)) setupFile = nullptr;
  PhxSetupIni ini(setupFile);
  const int entries = ini.FolderCount() + ini.PartsCount();
  if (entries == 0) return made;
  // A run that will later register the program's own "DOC" folder counts that step too, so
  // the bar never quite reaches its end before the run does.
  const bool docStep = !mi && !catalog.FindAlbumByPath(WithoutBackslash(GetDocFolder()).c_str());
  const int total = entries + (docStep ? 1 : 0);
  // Holds the input lock while the entries are registered.
  PhxSetupIndicator indicator;
  int done = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const bool folders = pass == 0;
    const int count = folders ? ini.FolderCount() : ini.PartsCount();
    // The gauge moves in the loop header, so entries left by "continue" or ended by an exception
    // count as done too. Two folders plus the "DOC" step give 1 of 3, then 2 of 3.
    for (int n = 0; n < count; ++n, indicator.SetGauge(++done, total)) {
      std::string path, name, indexFile;
      if (!(folders ? ini.GetFolder(n, path, name, indexFile) : ini.GetParts(n, path, name, indexFile))) continue;
      indicator.SetText(" 登録中：%s ", name.c_str());
      if (!mi && catalog.FindAlbumByPath(path.c_str())) continue;
      PhxCategory* album = nullptr;
      try {
        album = catalog.NewAlbumForSetup(folders ? 0 : 2, path.c_str(), name.c_str(),
                                         indexFile.empty() ? nullptr : indexFile.c_str());
        const std::string groupPath = ini.GetGroup(folders, n);
        PhxGroup* group = groupPath.empty() ? catalog.GetDefaultGroup(*album) : catalog.GetOrAddGroupPath(groupPath.c_str());
        // The group must be set before the name check, which looks for clashes in the album's
        // current group.
        album->SetGroupId(group->Id());
        if (folders) MakeAlbumNameUnique(album);
        made.push_back(album);
      } catch (...) {
        // Takes a half-registered album out of the catalog again. Adding to "made" is the last
        // step of the try block, so the returned list holds no album removed here.
        if (album) catalog.RemoveAlbum(album);
        ShowCaughtException();
      }
    }
  }
  // An album that is already active stays so. Otherwise the first one made is chosen, which is a
  // folder album if any folder was registered.
  if (!catalog.ActiveAlbum() && !made.empty()) {
    catalog.SetActiveAlbum(made.front());
    made.front()->Record().showState = 1;
  }
  return made;
}
