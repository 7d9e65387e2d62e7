// What goes onto a data CD-R: the marked photos of an album window, a whole album or every
// album of a group, copied into a new staging folder that is then handed to the chosen
// writing program and deleted. Window thread only.
#pragma once
#include <functional>
#include <string>
#include <vector>

class PhxCategory;
class PhxGroup;
class PhxItemInfo;
class PhxPane;

// The questions a staging run asks when a name is taken in the staging folder; tests put
// recording answers in their place.
struct CdrStagingQuestions {
  // 6 overwrite (also after "すべて上書き", which sets overwriteAll), 7 skip, 14406
  // rename, 2 cancel everything.
  int (*askOverwrite)(PhxItemInfo& entry, const char* existing, bool& overwriteAll, int remaining);
  // 6 with the path changed to the new name, else 7.
  int (*askNewName)(std::string& path);
};
void SetCdrStagingQuestions(const CdrStagingQuestions* questions);  // none: the dialogs

// Copies the pane's marked entries (every entry when none is marked) into a new staging
// folder; its path when at least one file was copied, else empty (the folder deleted).
// Entries the writer refuses by name, unreachable ones and failed copies are listed to the
// user; the other entries are still staged.
std::string StageSelectionForCD(PhxPane& pane);

// The album window's "画像をCD-Rに保存": checks the album, the writer, stages, writes and
// deletes the staging folder.
void WriteSelectionToCdCommand(PhxPane& pane);
// Whether the command has photo files to act on: entries, not a parts album, and for a
// reference album at least one photo file among the marked entries (all when none is
// marked).
bool CanWriteSelectionToCd(const PhxPane& pane);

// ---- albums and groups --------------------------------------------------------------------

// The albums of the group and of all its child groups, in the order of their locations (the
// parts library's path, else the folder's, compared ignoring case).
std::vector<PhxCategory*> CollectGroupAlbums(PhxGroup& group);
// A folder album's sub-folder or a parts album's copy inside the staging folder, made unique
// with "(2)", "(3)", ...; empty when the path would reach 260 bytes.
std::string MakeAlbumFolderPath(const std::string& staging, PhxCategory& album);
std::string MakeLibraryCopyPath(const std::string& staging, PhxCategory& album);
// The first of path, "name(2)", "name(3)", ... ("base(2).ext" for a file) that is not taken,
// the name cut on whole characters so that it stays within 255 bytes; the result may reach
// 260 bytes, which the caller refuses.
std::string NumberedPathWhile(const std::string& path, bool file, const std::function<bool(const std::string&)>& taken);
// The name the path gets when it is taken: "name(2)" for a folder, "name(2).ext" for a file.
std::string MakeUniqueFolderPath(const std::string& path);
std::string MakeUniqueFilePath(const std::string& path);

// Stages the album, or every album of the group, into a new staging folder; its path when
// at least one album was staged, else empty (the folder deleted). Reference albums are not
// staged.
std::string StageAlbumForCD(PhxCategory& album);
std::string StageGroupForCD(PhxGroup& group);

// The album tree's "グループ・分類をCD-Rに保存" for the selected album or group.
void WriteTreeNodeToCdCommand(PhxGroup* group, PhxCategory* album);
