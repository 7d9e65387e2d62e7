// The writing side of the slide-show data file (".sqv"). The writer knows no album: what it
// needs of the show (the pictures, the frame, the user's answer about an existing sound
// file) comes through SqvWriteSource, so the album program and the tests feed the same
// writer. Every failure is an exception that passes to the caller; a temporary picture
// file named by the writer is deleted before the failure passes on.
//
// The writer runs with the process's current folder set to the data file's folder: the
// temporary picture files are made there and the sound file is copied there.
#pragma once
#include <windows.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "slidefiles/SqvDocData.h"

class ifile;
class ofile;

// The directory written twice: first as a placeholder (offsets -1, sizes 0), then, once
// every chunk is written, with the chunks' offsets and sizes.
struct SqvDirectory {
  enum Entry { kInfo, kFrame, kSound, kPicture, kCaption, kStream, kCover, kEntryCount };
  SqvDirectoryHead head;
  SqvDirectoryEntry entries[kEntryCount];

  void Init();
  void Write(ofile& file) const;
};

// Writes the chunk header on construction (recording the chunk's offset in its entry) and
// pads with zero bytes to a multiple of 16 on destruction (recording its size).
class SqvChunkRecorder {
 public:
  SqvChunkRecorder(ofile& file, SqvDirectoryEntry& entry);
  // The padding is written here, so a stream failure may pass out of the destructor.
  ~SqvChunkRecorder() noexcept(false);
  SqvChunkRecorder(const SqvChunkRecorder&) = delete;
  SqvChunkRecorder& operator=(const SqvChunkRecorder&) = delete;

 private:
  ofile& file_;
  SqvDirectoryEntry& entry_;
};

// The silent end of writing: nothing to write, or the user cancelled; the package command
// stops without a message.
class SqvWriteCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "cancelled"; }
};

// One photo of the show as the writer sees it.
struct SqvPhoto {
  std::string fileName;  // the name recorded in the album (a caption of kind 1)
  std::string memo;      // the memo text (a caption of the other kinds)
};

class SqvWriteSource {
 public:
  virtual ~SqvWriteSource() = default;
  // Writes photo i as a JPEG picture file at `path`, reduced to fit maxWidth x maxHeight
  // (-1, -1: the photo's own size).
  virtual void WritePhotoFile(size_t i, const char* path, int maxWidth, int maxHeight) = 0;
  // Writes the named frame as a JPEG picture file with its transparent pixels filled.
  virtual void WriteFrameFile(const char* frameName, const char* path, COLORREF background) = 0;
  // The answer (IDYES, IDNO, IDCANCEL) to replacing an existing sound file at `target`.
  virtual int AskReplaceSound(const std::string& target) = 0;
  // Progress of the long steps; text null keeps the text.
  virtual void Progress(const char* /*text*/, int64_t /*done*/, int64_t /*total*/) {}
};

struct SqvShow {
  SlideSettings settings;
  SlideTitleRecord titles[kSlideTitleCount];
  std::vector<SqvPhoto> photos;
};

// Writes the whole data file into a stream open at its start. Ends with the silent cancel
// when there is no photo. The caller flushes and closes the stream.
void WriteSlideData(ofile& file, const SqvShow& show, SqvWriteSource& source, bool forCd);

// The bounds a photo of w x h takes inside maxW x maxH (kept when it fits, else scaled down
// keeping its proportions, each side at least 1).
void FitPhotoSize(int w, int h, int maxW, int maxH, int& outW, int& outH);

// When a file of that path exists, changes the path to the first free variant
// (base name + "%04d"), cutting the base name at a character boundary to keep the path
// short enough.
void MakeUniqueFileName(std::string& path);
// Size of an existing file, -1 when there is none.
int64_t FileSizeOf(const char* path);
// Copies n bytes in blocks of 2048, calling back (copied, n) after each full block and
// (n, n) at the end.
using CopyProgress = std::function<void(int64_t done, int64_t total)>;
void CopyBytes(ifile& in, int64_t n, ofile& out, const CopyProgress& progress);
void AppendFile(const char* path, ofile& out, const CopyProgress& progress);
void AppendFileAndDelete(const char* path, ofile& out, const CopyProgress& progress);
void CopyFileWithProgress(const char* source, const char* target, const CopyProgress& progress);
// Gives the target the source's creation, access and write times; false when either file
// cannot be opened.
bool CopyFileTimes(const char* source, const char* target);
