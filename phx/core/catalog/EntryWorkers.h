// EntryWorkers: makes the entries of a folder's picture files on worker threads, while the
// window thread takes them in the folder's order and appends them to the album.
//
// Only files whose converter reads concurrently are made on the workers; the others are
// made by Take on the calling thread, as before. The entries, the album's list and the
// index file written from it are therefore the same whatever the number of threads. The
// workers run at most a window of entries ahead of the one taken, so a large folder holds
// a few thumbnails in memory, not all of them.
//
// EntriesAhead: while a registration makes albums of a list of folders one after the
// other, the workers outlive each folder and go on to the next folders' files while the
// window thread still takes, attaches and writes the last entries of one, so no worker
// waits at a folder's end. An entry made ahead is made as the album will make it: from the
// settings of the folder album before it (a new folder album's come from its catalog), and
// it is used only when the album's settings and its listing of the folder are the same as
// those it was made from; otherwise it is dropped and made again. The workers never touch
// the catalog.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "phx/core/catalog/PhxItemInfo.h"

class PhxCategory;
class XTDList;
class EntryPool;
struct FolderWork;

class EntryWorkers {
 public:
  EntryWorkers(PhxCategory& album, const std::vector<FoundFile>& files);
  // Frees every entry not taken; workers of its own are stopped first.
  ~EntryWorkers();
  EntryWorkers(const EntryWorkers&) = delete;
  EntryWorkers& operator=(const EntryWorkers&) = delete;

  // The entry of files[i], not yet in the album; throws what making it threw. Taken in
  // order, each once.
  std::unique_ptr<PhxItemInfo> Take(size_t i);

  int Threads() const;

 private:
  std::shared_ptr<EntryPool> pool_;
  FolderWork* work_ = nullptr;
  bool own_ = false;  // a pool for this folder alone
};

// Made on the window thread around a registration of the folders `folders` (paths without
// a closing backslash), in the order their albums will be made; there is one at a time.
// Folders not reached, or registered otherwise, are simply passed over.
class EntriesAhead {
 public:
  explicit EntriesAhead(const std::vector<std::string>& folders);
  // Stops the workers (each ends the picture it reads) and frees what was not taken; a
  // folder album being filled from them at that moment keeps them until it is done.
  ~EntriesAhead();
  EntriesAhead(const EntriesAhead&) = delete;
  EntriesAhead& operator=(const EntriesAhead&) = delete;

  // Whether a registration's workers are at work.
  static bool Active();

 private:
  bool mine_ = false;
};

// The plain files of the folder that a converter reads, as a folder album lists them.
std::vector<FoundFile> ListFolderPictures(XTDList& formats, const std::string& folder);

// The most worker threads registration uses (0: as many as the machine has processors,
// at most 8); 1 makes every entry on the calling thread. For tests and benchmarks.
void SetEntryWorkerLimit(int threads);
