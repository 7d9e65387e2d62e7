// What the catalog asks of the window layer above it: album captions, the main frame and the
// monitoring preference belong to the album windows and the
// program, which put their answers in place; until they do, nothing is refreshed and only
// fixed drives are watched.
#pragma once
#include <windows.h>

#include <string>

class PhxCategory;
class PhxItemInfo;
struct ImageRecord;

class CatalogViewHooks {
 public:
  virtual ~CatalogViewHooks() = default;
  // The album's window shows its name and place in its caption.
  virtual void RefreshAlbumCaption(PhxCategory& /*album*/) {}
  // The album was renamed from oldName: its window's caption, and whatever else shows the
  // name.
  virtual void AlbumRenamed(PhxCategory& album, const char* /*oldName*/) { RefreshAlbumCaption(album); }
  virtual void RefreshFrame() {}
  // Folders on network drives are watched too.
  virtual bool MonitorNetworkDrives() { return false; }
  // The preference that opens pictures in the retouch program.
  virtual bool OpenPicturesInRetouchProgram() { return false; }
  // A movie entry opened with the program its file type is associated with; true when the
  // entry was a movie (whether or not a program started).
  virtual bool OpenWithAssociatedProgram(PhxItemInfo& /*entry*/) { return false; }
  // The user found the album's missing folder or library at another place (oldPath is the
  // place it left): what other albums hold of it follows it there.
  virtual void AlbumRelocated(PhxCategory& /*album*/, const std::string& /*oldPath*/) {}
  // A new album is filled from its folder: the file whose entry is made next, and how many
  // of the total are made (the registration's progress text and gauge).
  virtual void AddingEntry(const char* /*fileName*/) {}
  virtual void EntriesAdded(int /*done*/, int /*total*/) {}
};

CatalogViewHooks& ViewHooks();
// Puts the window layer's answers in place (none: the quiet ones). Must outlive its use.
void SetViewHooks(CatalogViewHooks* hooks);

// The program's clipboard owner, put in place by the window layer once it has an owner
// window. The picture's document block (may be none) becomes the owner's on success.
struct ClipboardSink {
  bool (*picture)(const ImageRecord& picture, HGLOBAL document, const char* name) = nullptr;
  bool (*metafile)(HENHMETAFILE metafile) = nullptr;
};
void SetClipboardSink(const ClipboardSink& sink);
const ClipboardSink& GetClipboardSink();
