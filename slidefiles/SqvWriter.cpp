/*
 * Writes a slide-show data file, with the file helpers this needs. WriteSlideData puts down the
 * file head, a provisional directory and the chunks, then returns to write the directory again
 * with the positions that SqvChunkRecorder noted for each chunk. Photos and the frame pass through
 * temporary files in the current folder: the source creates one, WriteEmbedded appends it behind
 * its size, and it is deleted. The sound is not embedded; it is copied beside the data file and
 * only its name is stored. Failures and cancelling travel as exceptions.
 */
#include "slidefiles/SqvWriter.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <exception>

#include "albumbase/PhxException.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/PhxPath.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "platform/Sjis.h"
#include "platform/Scoped.h"

namespace {

constexpr int kWriteError = 12002;
constexpr int64_t kCopyBlock = 2048;

// The order must match SqvDirectory::Entry, because Init pairs tags and entries by index. Tags are
// copied as exactly four bytes, hence the trailing spaces.
const char* const kTags[SqvDirectory::kEntryCount] = {"info", "frm ", "snd ", "pict", "titl", "strm", "covr"};

// Offsets and sizes are stored as signed 32-bit numbers: a file that grows past them
// cannot be described and is refused rather than written with wrapped offsets.
int32_t Position32(ofile& file) {
  const int64_t at = file.Tell();
  if (at < 0 || at > INT32_MAX) throw PhxException(kWriteError);
  return (int32_t)at;
}

void WriteZeros(ofile& file, int64_t n) {
  static const char zeros[16] = {};
  while (n > 0) {
    const int64_t step = n < 16 ? n : 16;
    file.Write(zeros, (size_t)step);
    n -= step;
  }
}

// Deletes the named temporary file when the scope is left by a failure.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  // Also runs when the file was never created; the failed deletion is then ignored.
  ~TemporaryFile() {
    if (!done_) DeleteFileA(path_.c_str());
  }
  void Done() { done_ = true; }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
  bool done_ = false;
};

// Writes the size and the bytes; the caller has already written the name, which completes the item
// that ReadEmbeddedFiles expects.
void WriteEmbedded(ofile& file, TemporaryFile& temp) {
  // The size precedes the bytes, so the temporary file must be finished by now. -1 means that no
  // file was produced.
  const int64_t size = FileSizeOf(temp.Path());
  if (size < 0 || size > INT32_MAX) throw PhxException(kWriteError);
  file.WriteInt((int32_t)size);
  AppendFileAndDelete(temp.Path(), file, nullptr);
  // Reached only once the file has been appended and deleted; an earlier exception leaves the
  // deletion to TemporaryFile.
  temp.Done();
}

void WriteInfoChunk(ofile& file, SqvDirectoryEntry& entry, const SlideSettings& settings) {
  SqvChunkRecorder chunk(file, entry);
  file.WriteInt(1);
  // The frame and the sound are named by their own chunks, so both names are blanked, in a copy
  // because later chunks still need the originals.
  SlideSettings copy = settings;
  std::memset(copy.frameName, 0, sizeof copy.frameName);
  std::memset(copy.soundFile, 0, sizeof copy.soundFile);
  WriteSlideSettings(copy, file);
}

void WriteCoverChunk(ofile& file, SqvDirectoryEntry& entry, const SlideTitleRecord* titles) {
  SqvChunkRecorder chunk(file, entry);
  file.WriteInt(1);  // readers take five records whatever the count says
  WriteTitleRecords(file, titles);
}

void WriteFrameChunk(ofile& file, SqvDirectoryEntry& entry, const SlideSettings& s, SqvWriteSource& source) {
  SqvChunkRecorder chunk(file, entry);
  if (!s.useFrame) {
    // Returning still closes the chunk through the recorder: 16 bytes of header, 4 of count and 12
    // of padding make 32.
    file.WriteInt(0);
    return;
  }
  file.WriteInt(1);
  // strnlen bounds the read, so a name that fills its whole field without a final zero is taken
  // correctly.
  const std::string name = std::string(s.frameName, strnlen(s.frameName, sizeof s.frameName)) + ".JPG";
  // The player reads the tile count from the frame's own name, so the entry keeps that
  // name; only the temporary file takes a free name beside files already in the folder.
  std::string temp = name;
  MakeUniqueFileName(temp);
  TemporaryFile picture(temp);
  file.WriteString(name);
  // Removes the four characters of ".JPG" again, as the source expects the bare frame name.
  source.WriteFrameFile(name.substr(0, name.size() - 4).c_str(), picture.Path(), s.backgroundColor);
  WriteEmbedded(file, picture);
}

void WriteSoundChunk(ofile& file, SqvDirectoryEntry& entry, const SlideSettings& s, SqvWriteSource& source,
                     bool forCd) {
  SqvChunkRecorder chunk(file, entry);
  if (s.soundSource != 1) {
    file.WriteInt(0);
    return;
  }
  const std::string soundFile(s.soundFile, strnlen(s.soundFile, sizeof s.soundFile));
  if (FileSizeOf(soundFile.c_str()) < 0) {
    char text[512];
    std::snprintf(text, sizeof text, "音声ﾌｧｲﾙ%sが見つかりません。", soundFile.c_str());
    throw PhxException(std::string(text));
  }
  file.WriteInt(1);
  const PathParts parts = SplitPath(soundFile.c_str());
  // For C:\music\song.mp3 the entry is sound.mp3 when writing for a CD and song.mp3 otherwise.
  const std::string entryName = (forCd ? std::string("sound") : parts.name) + parts.ext;
  char here[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof here, here);
  const std::string target = JoinPath(here, entryName.c_str());
  file.WriteString(entryName);
  // The sound already lies in the target place, so there is nothing to copy. Case is ignored, as
  // in Windows file names. The chunk is complete, since its name is written.
  if (lstrcmpiA(target.c_str(), soundFile.c_str()) == 0) return;
  source.Progress("音声ﾌｧｲﾙを保存中...", 0, 100);
  if (FileSizeOf(target.c_str()) >= 0) {
    const int answer = source.AskReplaceSound(target);
    if (answer == IDCANCEL) throw SqvWriteCancelled();
    // The existing file is kept, and the data file refers to it by the same name.
    if (answer == IDNO) return;
  }
  CopyFileWithProgress(soundFile.c_str(), target.c_str(), [&](int64_t done, int64_t total) {
    // An empty sound file reports a total of 0, which would otherwise be a division by zero.
    source.Progress(nullptr, total ? done * 100 / total : 100, 100);
  });
  // Done after the copy, because writing the target sets its times anew. A failure here is ignored
  // and does not stop the writing.
  CopyFileTimes(soundFile.c_str(), target.c_str());
}

std::string PictureEntryName(const std::string& fileName) {
  const PathParts parts = SplitPath(fileName.c_str());
  return parts.name + ".JPG";
}

void WritePictureChunk(ofile& file, SqvDirectoryEntry& entry, const SqvShow& show, SqvWriteSource& source) {
  SqvChunkRecorder chunk(file, entry);
  const int64_t n = (int64_t)show.photos.size();
  file.WriteInt((int32_t)n);
  const bool fixed = show.settings.fixedSize != 0;
  const int maxW = fixed ? show.settings.fixedWidth : -1;
  const int maxH = fixed ? show.settings.fixedHeight : -1;
  source.Progress("画像ﾃﾞｰﾀを保存中...", 0, n);
  for (size_t i = 0; i < show.photos.size(); ++i) {
    source.Progress(nullptr, (int64_t)i, n);
    std::string name = PictureEntryName(show.photos[i].fileName);
    // The unique name serves both the entry and the temporary file. Each file is deleted before
    // the next is made, so two photos named a.bmp may both become a.JPG; slides refer to pictures
    // by number, so equal names do no harm.
    MakeUniqueFileName(name);
    TemporaryFile picture(name);
    file.WriteString(name);
    source.WritePhotoFile(i, picture.Path(), maxW, maxH);
    WriteEmbedded(file, picture);
    // Called for its check alone: writing stops at the first picture that takes the file past
    // 32-bit offsets.
    Position32(file);
  }
  source.Progress(nullptr, n, n);
}

// Writes one string per photo in photo order, so that caption i belongs to picture i. Kind 0
// writes none, kind 1 the file names, and other kinds the memos.
void WriteCaptionChunk(ofile& file, SqvDirectoryEntry& entry, const SqvShow& show) {
  SqvChunkRecorder chunk(file, entry);
  if (show.settings.captionKind == 0) {
    file.WriteInt(0);
    return;
  }
  file.WriteInt((int32_t)show.photos.size());
  for (const SqvPhoto& p : show.photos) file.WriteString(show.settings.captionKind == 1 ? p.fileName : p.memo);
}

void WriteSlideChunk(ofile& file, SqvDirectoryEntry& entry, size_t n) {
  SqvChunkRecorder chunk(file, entry);
  file.WriteInt((int32_t)n);
  for (size_t i = 0; i < n; ++i) {
    // The order is that of SqvSlideRecord. Photo 2 gives {0, 0, 2, 2, -1, 0, 0, 0}: shared
    // settings and frame, its own picture and caption, and no sound, which only the first slide
    // names. An index into an empty table is read back as none.
    const int32_t record[8] = {0, 0, (int32_t)i, (int32_t)i, i == 0 ? 0 : -1, 0, 0, 0};
    for (int32_t v : record) file.WriteInt(v);
  }
}

}  // namespace

void SqvDirectory::Init() {
  std::memset(this, 0, sizeof *this);
  std::memcpy(head.tag, "head", 4);
  head.version = 0x00010001;
  head.headSize = sizeof(SqvDirectoryHead);
  head.entrySize = sizeof(SqvDirectoryEntry);
  head.entryCount = kEntryCount;
  for (int i = 0; i < kEntryCount; ++i) {
    std::memcpy(entries[i].tag, kTags[i], 4);
    entries[i].version = 1;
    entries[i].offset = -1;
  }
}

// Writes the fields in the order in which ReadDirectory takes them. The length is fixed at 32 + 7
// * 32 = 256 bytes, so the second writing covers the first exactly.
void SqvDirectory::Write(ofile& file) const {
  file.Write(head.tag, 4);
  file.WriteUInt(head.version);
  file.WriteInt(head.headSize);
  file.WriteInt(head.entrySize);
  file.WriteInt(head.entryCount);
  for (int32_t r : head.reserved) file.WriteInt(r);
  for (const SqvDirectoryEntry& e : entries) {
    file.Write(e.tag, 4);
    file.WriteInt(e.version);
    file.WriteInt(e.offset);
    file.WriteInt(e.size);
    for (int32_t r : e.reserved) file.WriteInt(r);
  }
}

// The offset is taken before the tag is written, so it points at the header itself. The tag comes
// from the entry, so Init must have run.
SqvChunkRecorder::SqvChunkRecorder(ofile& file, SqvDirectoryEntry& entry) : file_(file), entry_(entry) {
  entry.offset = Position32(file);
  file.Write(entry.tag, 4);
  WriteZeros(file, 12);
}

SqvChunkRecorder::~SqvChunkRecorder() noexcept(false) {
  // Throwing again while an exception unwinds the stack would end the program.
  if (std::uncaught_exceptions()) return;  // the file is abandoned; nothing more is written
  const int64_t at = file_.Tell();
  // At 100 this adds 12 bytes; at 112 the outer remainder turns 16 into 0. The reader's
  // ChunkScope::Done relies on the same rounding.
  WriteZeros(file_, (16 - at % 16) % 16);
  entry_.size = Position32(file_) - entry_.offset;
}

// A photo of 3000 x 4000 within 1024 x 768 is first fitted to the width, giving 1024 x 1365; that
// is too high, so the height becomes 768 and the width 3000 * 768 / 4000 = 576. Products are made
// in 64 bits. Bounds of -1, meaning the photo's own size, must be handled before calling: here
// they give 1 x 1.
void FitPhotoSize(int w, int h, int maxW, int maxH, int& outW, int& outH) {
  if (w <= maxW && h <= maxH) {
    outW = w;
    outH = h;
    return;
  }
  int64_t nw = maxW, nh = (int64_t)h * maxW / (w > 0 ? w : 1);
  if (nh > maxH) {
    nh = maxH;
    nw = (int64_t)w * maxH / (h > 0 ? h : 1);
  }
  outW = nw < 1 ? 1 : (int)nw;
  outH = nh < 1 ? 1 : (int)nh;
}

void WriteSlideData(ofile& file, const SqvShow& show, SqvWriteSource& source, bool forCd) {
  // Thrown before the first byte is written.
  if (show.photos.empty()) throw SqvWriteCancelled();
  common_file_head head;
  MakeFileHeader(&head, kTagSlideData, "");
  file.Write(&head, sizeof head);
  SqvDirectory directory;
  directory.Init();
  const int64_t directoryAt = file.Tell();
  directory.Write(file);
  WriteInfoChunk(file, directory.entries[SqvDirectory::kInfo], show.settings);
  WriteCoverChunk(file, directory.entries[SqvDirectory::kCover], show.titles);
  WriteFrameChunk(file, directory.entries[SqvDirectory::kFrame], show.settings, source);
  WriteSoundChunk(file, directory.entries[SqvDirectory::kSound], show.settings, source, forCd);
  WritePictureChunk(file, directory.entries[SqvDirectory::kPicture], show, source);
  WriteCaptionChunk(file, directory.entries[SqvDirectory::kCaption], show);
  WriteSlideChunk(file, directory.entries[SqvDirectory::kStream], show.photos.size());
  // Each recorder has gone out of scope by now, so every entry holds its final offset and size.
  // The stream ends up just behind the directory, not at the end of the file.
  file.Seek(directoryAt, 0);
  directory.Write(file);
}

void MakeUniqueFileName(std::string& path) {
  // A folder of that name counts as taken too: FileSizeOf gives -1 for it, but it has attributes.
  if (FileSizeOf(path.c_str()) < 0 && GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const PathParts parts = SplitPath(path.c_str());
  const size_t fixed = parts.drive.size() + parts.folder.size() + parts.ext.size();
  // With 54 characters of folder and extension the base may keep 199; four digits bring the path
  // to 257, still below MAX_PATH.
  const size_t limit = fixed < 254 ? 254 - fixed - 1 : 0;
  const std::string base =
      parts.name.substr(0, sjis::WholeCharsLength(parts.name.c_str(), parts.name.size(), limit));
  for (int k = 1; k <= 9999; ++k) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", k);
    const std::string candidate = parts.drive + parts.folder + base + number + parts.ext;
    if (GetFileAttributesA(candidate.c_str()) == INVALID_FILE_ATTRIBUTES) {
      path = candidate;
      return;
    }
  }
  throw PhxException(kWriteError);
}

// An empty file gives 0 and a folder -1, so callers test for a negative result.
int64_t FileSizeOf(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return (int64_t)data.nFileSizeHigh << 32 | data.nFileSizeLow;
}

// For 5000 bytes it copies 2048, 2048 and 904, and reports 2048, 4096 and 5000. When n is a
// multiple of 2048, the final value is reported twice. An empty `progress` is allowed.
void CopyBytes(ifile& in, int64_t n, ofile& out, const CopyProgress& progress) {
  char block[kCopyBlock];
  int64_t done = 0;
  while (n - done >= kCopyBlock) {
    in.Read(block, sizeof block);
    out.Write(block, sizeof block);
    done += kCopyBlock;
    if (progress) progress(done, n);
  }
  if (n - done > 0) {
    in.Read(block, (size_t)(n - done));
    out.Write(block, (size_t)(n - done));
  }
  if (progress) progress(n, n);
}

void AppendFile(const char* path, ofile& out, const CopyProgress& progress) {
  ifile in(path);
  const int64_t n = in.Remaining();
  CopyBytes(in, n, out, progress);
}

// The input stream lives inside AppendFile, so it is closed before the deletion. If appending
// throws, the file remains for the caller to remove.
void AppendFileAndDelete(const char* path, ofile& out, const CopyProgress& progress) {
  AppendFile(path, out, progress);
  DeleteFileA(path);
}

void CopyFileWithProgress(const char* source, const char* target, const CopyProgress& progress) {
  ifile in(source);
  ofile out(target);
  CopyBytes(in, in.Remaining(), out, progress);
  out.Flush();
}

bool CopyFileTimes(const char* source, const char* target) {
  FILETIME created, accessed, written;
  {
    ScopedHandle from(
        CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!from || !GetFileTime(from.Get(), &created, &accessed, &written)) return false;
  }
  // Asks only for the right to change attributes, which is enough for SetFileTime.
  ScopedHandle to(CreateFileA(target, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  return to && SetFileTime(to.Get(), &created, &accessed, &written) != 0;
}
