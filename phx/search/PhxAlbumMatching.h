// Album matching: reference albums point at photos and parts kept elsewhere, each entry
// through its own location. Before a photo (or a part, or a whole parts library) is moved
// or deleted, PhxAlbumMatching captures what identifies it and finds the reference albums
// that hold it; afterwards it points their entries at the new place or removes them.
// PhxMatchedAlbumRemove does the removal for a batch of photos deleted from one album,
// only for the photos that really went.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "phx/core/base/PathInfo.h"

class PhxCategory;
class PhxItemInfo;

// What the album windows do for the matching: redraw an entry's cell when its album is
// shown, reload an album's pane, and tell whether an album's entries are held by a pane.
class MatchingView {
 public:
  virtual ~MatchingView() = default;
  virtual bool IsAlbumShown(PhxCategory& /*album*/) { return false; }
  virtual void RedrawItemIfVisible(PhxCategory& /*album*/, PhxItemInfo* /*entry*/) {}
  virtual void ReloadAlbumPane(PhxCategory& /*album*/) {}
};
// Puts the window layer's answers in place (none: the quiet ones). Must outlive its use.
void SetMatchingView(MatchingView* view);

class PhxAlbumMatching {
 public:
  // A photo or a part, where it stands now.
  explicit PhxAlbumMatching(PhxItemInfo* entry);
  // A photo of a folder that is being moved: its file name in that folder's location.
  PhxAlbumMatching(PhxItemInfo* entry, const PathInfo& folder);
  // Every part of a parts album's library.
  explicit PhxAlbumMatching(PhxCategory* partsAlbum);

  // Points the matching reference entries at newPath.
  void Relink(const char* newPath);
  // Removes the matching reference entries.
  // except: an album whose entries stay (one whose entries a caller still walks).
  void RemoveReferences(const PhxCategory* except = nullptr);

  // e is the captured photo or part (located first when asked).
  bool Matches(PhxItemInfo* e, bool locate) const;
  // Matches without locating, and e's recorded date, time (and size for photos) are the
  // captured ones.
  bool MatchesExactly(PhxItemInfo* e) const;
  // Matches without locating, and e's recorded stamp is the captured one or, for a photo,
  // that of its file as it was at the capture (a photo changed on disk since its own album
  // last read it: the reference entries were brought up to the file at the capture).
  bool MatchesCapturedFile(PhxItemInfo* e) const;
  const std::vector<PhxCategory*>& Referring() const { return referring_; }
  const PathInfo& Location() const { return location_; }

 private:
  void FindReferringAlbums(PhxCategory* anyAlbum);
  bool IsReferring(PhxCategory* album) const;

  uint8_t isPart_ = 0;
  PathInfo location_;
  uint8_t wholeLibrary_ = 0;
  int32_t partIndex_ = 0;
  int16_t date_ = 0;
  int16_t time_ = 0;
  int32_t size_ = 0;
  uint8_t fileKnown_ = 0;
  uint16_t fileDate_ = 0;
  uint16_t fileTime_ = 0;
  uint32_t fileSize_ = 0;
  std::vector<PhxCategory*> referring_;
};

// The user found a folder album's missing folder, or a parts album's missing library, at
// another place (oldPath: the place it left, the library's path for a parts album): the
// reference entries that point into the old place are pointed at the same photos or parts
// in the new one, as a move made in the program points them.
void RelinkRelocatedAlbum(PhxCategory& relocated, const std::string& oldPath);

// Renames the photo or part as PhxItemInfo::Rename does; a renamed photo's reference
// entries then point at its new name, as a move in the program points them. Throws as
// Rename throws, the references left as they were.
void RenameKeepingReferences(PhxItemInfo& entry, const char* newName, bool onlyWhenDifferent);

class PhxMatchedAlbumRemove {
 public:
  explicit PhxMatchedAlbumRemove(PhxCategory* album) : album_(album) {}
  // Remembers a photo still in the album, with the reference albums that hold it.
  void Add(PhxItemInfo* entry);
  // Removes the references of the remembered photos that are no longer in the album.
  void Apply();
  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  std::vector<std::unique_ptr<PhxAlbumMatching>> matchings_;
  PhxCategory* album_;
  std::vector<PhxItemInfo*> entries_;
  // The paths the photos had: a freed entry's address may be taken by a new one.
  std::vector<std::string> paths_;
};
