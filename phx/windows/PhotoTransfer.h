// Photo transfer between albums: the marked photos of one album window's pane copied or
// moved into the album of another pane (the split bar's copy and move buttons), by the
// worker for the target album's kind: files into a folder album (asking before a file of
// the same name is written over), entries into a reference album, pictures as parts into
// a parts album. Every worker runs under a progress display and shows one list of the
// photos that failed at its end; a user's Cancel ends a run after the photos done so far.
#pragma once
#include <windows.h>

#include <string>

class EntryPane;
class PhxCategory;
class PhxItemInfo;
class PhxPane;
struct ImageRecord;
struct SelectedPicturesBlock;

// Whether the split bar's copy (move) button may act from source to target.
bool CanCopyPhotos(PhxPane* source, PhxPane* target);
bool CanMovePhotos(PhxPane* source, PhxPane* target);
// The commands themselves: nothing when the matching test fails.
void CopyPhotosToPane(PhxPane* source, PhxPane* target);
void MovePhotosToPane(PhxPane* source, PhxPane* target);

// The workers, called with a locked block of the source pane's marks. The pane is the one
// showing the target album; none when the album is not shown (its entries are then read
// and written back by the worker).
void CopyToFolderAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane);
void MoveToFolderAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane);
void CopyToReferenceAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane);
void MoveToReferenceAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane);
// Pictures stored as parts of a parts album's library, each with a new entry. A copy's
// photo files give their parts a mask only when their format has a transparent key colour;
// the picture is stored as it is shown (turned by the entry's rotation), so the new entry
// carries no rotation of its own. The check of the target library (12305) and, for a move,
// of the source library (12306) throws to the caller.
void CopyToPartsAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane);
void MoveToPartsAlbum(const SelectedPicturesBlock& block, PhxCategory* target, PhxPane* pane);

// Stores a picture as a new part of the parts album's library, asking first when a part of
// that name is there (Cancel adds nothing; delete-and-register first removes the old part
// with its entry, reloading the pane when given). The new part's slot, or -1.
int AddToPartsLibrary(PhxCategory* album, const std::string& name, const ImageRecord& picture, PhxPane* pane);
// A part entry's own name; for a photo its file name without folder and extension.
std::string PartName(PhxItemInfo& entry);
// The album's entry for a slot of its library; none when no entry has it.
PhxItemInfo* FindPartEntry(PhxCategory* album, int slot);
// Removes the part of that slot from the album's library (nothing for a slot below 0),
// ignoring failures.
void RemovePartSilently(PhxCategory* album, int slot);
// Throw 12305 (12306) when the parts album's library file cannot be written.
void CheckPartsWritable(PhxCategory* album);
void CheckPartsDeletable(PhxCategory* album);

// Copies (for a move: copies, then deletes the source of) one photo file to the
// destination. A plain file already there is asked about unless overwrite-all is on; a
// new name chosen in the question goes into the destination. False when the user skipped
// the photo; `created` tells whether the destination file is one this call made (not one
// it wrote over). Stop throws xcancel; failures throw the program's messages.
bool CopyOneFile(bool move, PhxItemInfo& entry, std::string& destination, bool& overwriteAll, int remaining,
                 bool* created = nullptr);

// The question before a move of the pane's marked photos; true on Yes.
bool ConfirmMove(PhxPane* source);

// The pane as the undoable edits see it (its album, its order and its marks); it outlives
// the pane, so that a kept edit reaches nothing once the pane has gone.
EntryPane* EntriesOf(PhxPane* pane);

// The folder joined with a file name; the program's message 12812 when the path would not
// fit the platform's 260 bytes.
std::string JoinDestination(const std::string& folder, const std::string& name);

// The two questions the workers ask (the dialogs unless a test puts its own).
class XTDList;
struct TransferQuestions {
  int (*askOverwrite)(PhxItemInfo& incoming, const char* existing, bool& overwriteAll, int remaining);
  int (*askNewName)(std::string& path);
  int (*askOverwriteWithFile)(const char* incoming, const char* existing, bool& overwriteAll, int remaining,
                              XTDList* formats);
  // A part of the same name in the library: false to add nothing, else whether the old
  // part goes first.
  bool (*askSamePart)(bool& deleteFirst);
};
void SetTransferQuestions(const TransferQuestions* questions);

// Files dropped from the file manager on a folder album's window: each path is first
// offered to the registrar (folders and parts files become albums of their own); the
// pictures left are copied into the album's folder and get entries, asking before a file
// already there is written over. Unreadable formats and failures are listed. The drop
// handle is always finished.
using PathRegistrar = bool (*)(const char* path);
void CopyDroppedFiles(PhxPane* pane, HDROP drop, PathRegistrar registrar);
// The same drop on a reference album's window: what the registrar leaves is added as
// entries; files the album holds already and unreadable formats are listed.
void AddDroppedFiles(PhxPane* pane, HDROP drop, PathRegistrar registrar);
// A file-manager drop on the window of the pane's album, by the album's kind: copied into a
// folder album, added to a reference album, handed to the main window for a parts album.
// False (the handle left to the caller) without an album or a main window.
bool DropFilesOnAlbum(PhxPane* pane, HDROP drop);
// What turns dropped folders and parts files into albums (the program's path registration);
// none registers nothing.
void SetDroppedPathRegistrar(PathRegistrar registrar);

class PhxErrorLog;
// Where a worker's error list goes at its end (shown unless a test takes it).
void SetTransferErrorSink(void (*sink)(PhxErrorLog& log));
