/*
 * Follows a photo, a part or a whole parts library into the reference albums that point at it.
 * Constructing a matching captures location and stamps and scans the catalog at once, so it has to
 * happen while the original still stands in its old place. Relink and RemoveReferences later
 * revisit just the albums that scan found. Every walk loads an album's entries unless a pane holds
 * them, gathers failures and reports them per album. RelinkRelocatedAlbum works without a capture,
 * by comparing paths.
 */
#include "phx/search/PhxAlbumMatching.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"

namespace {

MatchingView gQuietView;
// Never null: SetMatchingView puts the quiet view back for a null argument, so callers use it
// unchecked.
MatchingView* gView = &gQuietView;

constexpr const char* kRefreshTitle = "以下の%sが更新できませんでした。";
constexpr const char* kRelinkTitle = "以下の%sが移動できませんでした。";
constexpr const char* kRemoveTitle = "以下の%sが削除できませんでした。";

// Compares addresses and never reads through entry, so a pointer to an already freed entry may be
// passed.
bool HoldsEntry(PhxCategory* album, PhxItemInfo* entry) {
  for (PhxItemInfo* e = album->Items().First(); e; e = static_cast<PhxItemInfo*>(e->Next()))
    if (e == entry) return true;
  return false;
}

// Runs f on every shown entry of a snapshot of the album's entries; a failure of one entry
// is listed under its name and the walk goes on. f may delete the entry it is given.
template <class F>
void ForEachEntry(PhxCategory* album, AlbumErrorList& errors, F f) {
  // The callback captures nothing, so f reaches it through the untyped context pointer.
  struct Context {
    F* f;
  } context{&f};
  album->FindItemIf(
      [](PhxCategory*, PhxItemInfo* e, void* c) -> bool {
        (*static_cast<Context*>(c)->f)(e);
        return true;
      },
      &errors, &context);
}

}  // namespace

namespace {

// Keeps one album's entries loaded while it lives: a shown album's pane already holds them;
// otherwise they are loaded here and, at the end, written back and freed.
class MatchedAlbumScope {
 public:
  explicit MatchedAlbumScope(PhxCategory* album) : album_(album) {
    // loadedHere_ stays false for a shown album, which keeps the destructor from freeing entries
    // its pane still uses.
    if (!album_ || gView->IsAlbumShown(*album_)) return;
    album_->LoadItems();
    loadedHere_ = true;
  }
  ~MatchedAlbumScope() {
    if (!loadedHere_) return;
    album_->ReleaseItems();
  }
  // A copy would release the same entries twice.
  MatchedAlbumScope(const MatchedAlbumScope&) = delete;
  MatchedAlbumScope& operator=(const MatchedAlbumScope&) = delete;

 private:
  PhxCategory* album_;
  bool loadedHere_ = false;
};

}  // namespace

void SetMatchingView(MatchingView* view) { gView = view ? view : &gQuietView; }

PhxAlbumMatching::PhxAlbumMatching(PhxItemInfo* entry) {
  isPart_ = entry->IsPart() ? 1 : 0;
  entry->GetLocation(location_, false);
  date_ = static_cast<int16_t>(entry->Record().date);
  time_ = static_cast<int16_t>(entry->Record().time);
  if (isPart_)
    partIndex_ = entry->GetPartIndex();
  else
    size_ = static_cast<int32_t>(entry->Record().fileSize);
  // The file's own stamp is read as well, because the album's record may be older than the file.
  // For parts fileKnown_ stays 0.
  if (!isPart_)
    fileKnown_ = GetFileDateTimeSize(location_.Path().c_str(), fileDate_, fileTime_, fileSize_) ? 1 : 0;
  // Comes last: the scan calls Matches, which reads the fields set above.
  FindReferringAlbums(entry->Album());
}

// fileKnown_ stays 0 here, so MatchesCapturedFile accepts no more than MatchesExactly does.
PhxAlbumMatching::PhxAlbumMatching(PhxItemInfo* entry, const PathInfo& folder) {
  location_.SetSibling(folder, entry->Record().name);
  date_ = static_cast<int16_t>(entry->Record().date);
  time_ = static_cast<int16_t>(entry->Record().time);
  size_ = static_cast<int32_t>(entry->Record().fileSize);
  FindReferringAlbums(entry->Album());
}

PhxAlbumMatching::PhxAlbumMatching(PhxCategory* partsAlbum) {
  isPart_ = 1;
  wholeLibrary_ = 1;
  location_ = partsAlbum->Location();
  date_ = static_cast<int16_t>(partsAlbum->Record().libraryDate);
  time_ = static_cast<int16_t>(partsAlbum->Record().libraryTime);
  FindReferringAlbums(partsAlbum);
}

// The part index counts only for a single part: a capture of part 3 matches index 3 alone, while a
// whole library matches any index at its path.
bool PhxAlbumMatching::Matches(PhxItemInfo* e, bool locate) const {
  if ((e->IsPart() ? 1 : 0) != isPart_) return false;
  if (locate) e->LocateOwnPath(false);
  if (!e->IsAtLocation(location_)) return false;
  return !isPart_ || wholeLibrary_ || e->GetPartIndex() == partIndex_;
}

bool PhxAlbumMatching::MatchesExactly(PhxItemInfo* e) const {
  if (!Matches(e, false)) return false;
  // Both sides are narrowed to int16_t, so stamps with the high bit set still compare equal:
  // 0xB000 is -20480 in the capture and here.
  if (static_cast<int16_t>(e->Record().date) != date_ || static_cast<int16_t>(e->Record().time) != time_)
    return false;
  // Size is skipped for parts, whose capture leaves size_ at 0.
  return e->IsPart() || static_cast<int32_t>(e->Record().fileSize) == size_;
}

bool PhxAlbumMatching::MatchesCapturedFile(PhxItemInfo* e) const {
  if (MatchesExactly(e)) return true;
  // Say the album recorded 1000 bytes but the file had grown to 1200 by the capture. A reference
  // entry refreshed to 1200 fails the exact test against size_ and passes here against fileSize_.
  return fileKnown_ && !e->IsPart() && Matches(e, false) && e->Record().date == fileDate_ &&
         e->Record().time == fileTime_ && e->Record().fileSize == fileSize_;
}

bool PhxAlbumMatching::IsReferring(PhxCategory* album) const {
  return std::find(referring_.begin(), referring_.end(), album) != referring_.end();
}

void PhxAlbumMatching::FindReferringAlbums(PhxCategory* anyAlbum) {
  // Without a catalog referring_ stays empty, and Relink and RemoveReferences then return at once.
  if (!anyAlbum || !anyAlbum->Catalog()) return;
  PhxData* catalog = anyAlbum->Catalog();
  for (PhxCategory* album = catalog->Albums().First(); album; album = static_cast<PhxCategory*>(album->Next())) {
    if (album->Kind() != kReferenceAlbum) continue;
    MatchedAlbumScope access(album);
    AlbumErrorList errors;
    errors.SetTitle(kRefreshTitle, album->Kind());
    ForEachEntry(album, errors, [&](PhxItemInfo* e) {
      if (!Matches(e, true)) return;
      if (e->RefreshFromFile(&errors)) gView->RedrawItemIfVisible(*album, e);
      // The album counts even when the refresh answers false, and is listed once however many of
      // its entries match.
      if (!IsReferring(album)) referring_.push_back(album);
    });
    errors.Report();
  }
}

void PhxAlbumMatching::Relink(const char* newPath) {
  if (referring_.empty() || !newPath) return;
  // The catalog is reached through the first referring album, which must therefore still exist.
  PhxData* catalog = referring_.front()->Catalog();
  for (PhxCategory* album = catalog->Albums().First(); album; album = static_cast<PhxCategory*>(album->Next())) {
    if (album->Kind() != kReferenceAlbum || !IsReferring(album)) continue;
    MatchedAlbumScope access(album);
    AlbumErrorList errors;
    errors.SetTitle(kRelinkTitle, album->Kind());
    ForEachEntry(album, errors, [&](PhxItemInfo* e) {
      if (!MatchesCapturedFile(e)) return;
      // Parts of one library share its path, so a part is looked up by index too.
      PhxItemInfo* other = e->IsPart() ? album->FindItem(newPath, e->GetPartIndex()) : album->FindItemByPath(newPath);
      // An entry already at newPath finds itself; without the second test it would be deleted and
      // then used below.
      if (other && other != e) {
        album->DeleteItem(other);
        gView->ReloadAlbumPane(*album);
      }
      e->SetOwnPath(newPath);
      gView->RedrawItemIfVisible(*album, e);
    });
    errors.Report();
  }
}

void PhxAlbumMatching::RemoveReferences(const PhxCategory* except) {
  if (referring_.empty()) return;
  PhxData* catalog = referring_.front()->Catalog();
  for (PhxCategory* album = catalog->Albums().First(); album; album = static_cast<PhxCategory*>(album->Next())) {
    if (album->Kind() != kReferenceAlbum || !IsReferring(album) || album == except) continue;
    MatchedAlbumScope access(album);
    AlbumErrorList errors;
    errors.SetTitle(kRemoveTitle, album->Kind());
    bool removed = false;
    ForEachEntry(album, errors, [&](PhxItemInfo* e) {
      // Stricter than the scan: an entry whose stamp still differs from the captured one stays,
      // though its album is referring.
      if (!MatchesExactly(e)) return;
      album->DeleteItem(e);
      removed = true;
    });
    // One reload after the walk covers all removals in this album.
    if (removed) gView->ReloadAlbumPane(*album);
    errors.Report();
  }
}

void RelinkRelocatedAlbum(PhxCategory& relocated, const std::string& oldPath) {
  PhxData* catalog = relocated.Catalog();
  if (!catalog || oldPath.empty() || relocated.Kind() == kReferenceAlbum) return;
  const bool library = relocated.Kind() == kPartsAlbum;
  const std::string newPath = relocated.Location().Path();
  for (PhxCategory* album = catalog->Albums().First(); album; album = static_cast<PhxCategory*>(album->Next())) {
    if (album->Kind() != kReferenceAlbum) continue;
    MatchedAlbumScope access(album);
    AlbumErrorList errors;
    errors.SetTitle(kRelinkTitle, album->Kind());
    ForEachEntry(album, errors, [&](PhxItemInfo* e) {
      if (e->IsPart() != library) return;
      PathInfo own;
      e->GetLocation(own, false);
      // For a folder moved from C:\a to D:\b, the entry C:\a\0.bmp yields C:\a, matches, and
      // becomes D:\b\0.bmp. A library is compared by its whole path, which newPath replaces
      // outright.
      const std::string place = library ? own.Path() : GetFolderOf(own.Path().c_str());
      // Only the entry's side is trimmed, so oldPath must come without a trailing backslash.
      if (!sjis::EqualsNoCase(WithoutBackslash(place).c_str(), oldPath.c_str())) return;
      e->SetOwnPath(library ? newPath.c_str() : JoinPath(newPath.c_str(), GetFileNameOf(own.Path().c_str()).c_str()).c_str());
      gView->RedrawItemIfVisible(*album, e);
    });
    errors.Report();
  }
}

void RenameKeepingReferences(PhxItemInfo& entry, const char* newName, bool onlyWhenDifferent) {
  // A part keeps its slot in its library: its references stay right by themselves.
  if (!newName || entry.IsPart() || !entry.Album() || !(entry.Album()->Capabilities() & kCanRenamePictures) ||
      (onlyWhenDifferent && std::strcmp(newName, entry.Record().name) == 0)) {
    entry.Rename(newName, onlyWhenDifferent);
    return;
  }
  // Captured before the rename, while the old path and file can still be read. If Rename throws,
  // Relink is not reached.
  PhxAlbumMatching references(&entry);
  entry.Rename(newName, onlyWhenDifferent);
  references.Relink(entry.FullPath().c_str());
}

void PhxMatchedAlbumRemove::Add(PhxItemInfo* entry) {
  // The membership test comes before entry is first read.
  if (!entry || !album_ || !HoldsEntry(album_, entry)) return;
  std::unique_ptr<PhxAlbumMatching> m(new PhxAlbumMatching(entry));
  matchings_.push_back(std::move(m));
  entries_.push_back(entry);
  paths_.push_back(entry->FullPath());
}

// The three lists run in step by index. HoldsEntry is asked first, so the path is read only from
// an entry still in the album; a differing path means another entry now has that address, or the
// photo's path changed.
void PhxMatchedAlbumRemove::Apply() {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (!HoldsEntry(album_, entries_[i]) || entries_[i]->FullPath() != paths_[i])
      matchings_[i]->RemoveReferences();
}
