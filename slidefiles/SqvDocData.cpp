/*
 * Loads a slide-show data file into tables and walks its slides. Open checks the file head,
 * ReadDirectory takes the chunk entries one by one, and ReadChunk fills the table that belongs to
 * an entry's tag. Slide records refer to the other tables by number, and SeekSlide resolves those
 * numbers only when a slide is visited, so the chunks may come in any order. The resulting
 * SlideCursor feeds the Cursor getters. Picture bytes stay in the file; the tables keep their
 * names and offsets.
 */
#include "slidefiles/SqvDocData.h"

#include <climits>
#include <cstring>

#include "albumbase/PhxException.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/ifile.h"
#include "platform/Sjis.h"

namespace {

const char kBadSlideFile[] = "スライドデータファイルのフォーマットが違います。";
const char kBadFormat[] = "フォーマットが違います。読み込めません。";

[[noreturn]] void Fail(const char* text) { throw PhxException(std::string(text)); }

bool TagIs(const char tag[4], const char* want) { return std::memcmp(tag, want, 4) == 0; }

int32_t Int(ifile& file) { return file.ReadInt(); }

// The chunk's frame: its header must carry the entry's tag, and a body read to its end must
// finish (after padding) exactly where the entry says the chunk ends.
class ChunkScope {
 public:
  // Leaves the stream just behind the 16-byte chunk header, of which only the tag is checked. The
  // entry is held by reference, so it must outlive the scope.
  ChunkScope(ifile& file, const SqvDirectoryEntry& entry) : file_(file), entry_(entry) {
    // The writer fills a new directory with offset -1, so a file whose final directory was never
    // written stops here.
    if (entry.offset < 0) Fail(kBadFormat);
    file.Seek(entry.offset, 0);
    char head[16];
    file.Read(head, sizeof head);
    if (!TagIs(head, entry.tag)) Fail(kBadFormat);
  }
  // Called explicitly after the body is read, because it throws; a failure inside the body skips
  // it.
  void Done() {
    // Rounds up to a multiple of 16: position 100 gives 115 / 16 * 16 = 112, while 112 stays 112.
    // The sum below is made in 64 bits so that offset plus size cannot overflow.
    const int64_t end = (file_.Tell() + 15) / 16 * 16;
    if (end != (int64_t)entry_.offset + entry_.size) Fail(kBadFormat);
  }

 private:
  ifile& file_;
  const SqvDirectoryEntry& entry_;
};

// Each item is a name, a byte count and the bytes themselves. The position noted after the count
// is where the picture begins.
std::unique_ptr<StringFixedArray> ReadEmbeddedFiles(ifile& file) {
  const int32_t n = file.ReadCount(8);
  auto array = std::make_unique<StringFixedArray>(n);
  for (int32_t i = 0; i < n; ++i) {
    std::string name;
    file.ReadString(name);
    const int32_t size = Int(file);
    const int64_t at = file.Tell();
    // Checked before the seek, so a negative size cannot move the stream backwards and a large one
    // cannot pass the end. Offsets are kept in 32 bits, hence the limit on the position.
    if (size < 0 || size > file.Remaining() || at > INT32_MAX) Fail(kBadFormat);
    array->SetString(i, std::move(name));
    array->SetOffset(i, (int32_t)at);
    file.Seek(size, 1);
  }
  return array;
}

std::unique_ptr<StringFixedArray> ReadStrings(ifile& file) {
  const int32_t n = file.ReadCount(4);
  auto array = std::make_unique<StringFixedArray>(n);
  for (int32_t i = 0; i < n; ++i) {
    std::string text;
    file.ReadString(text);
    array->SetString(i, std::move(text));
  }
  return array;
}

}  // namespace

bool StringFixedArray::SetString(int32_t i, std::string text) {
  if (i < 0 || i >= Count()) return false;
  items_[(size_t)i].text = std::move(text);
  return true;
}

bool StringFixedArray::SetOffset(int32_t i, int32_t offset) {
  if (i < 0 || i >= Count()) return false;
  items_[(size_t)i].offset = offset;
  return true;
}

bool IsSlideFileHead(const void* head) {
  return IsOwnFileHeader(static_cast<const common_file_head*>(head), kTagSlideData);
}

// The default title texts last until the first Clear or Open, since Clear zeroes the text of each
// record.
SqvDocData::SqvDocData() { LoadDefaultTitleRecords(titles_); }

SqvDocData::~SqvDocData() { Clear(); }

// Leaves path_ alone, so after a failed Open, Path() still names the file that was tried.
void SqvDocData::Clear() {
  settings_.reset();
  frames_.reset();
  sounds_.reset();
  pictures_.reset();
  captions_.reset();
  slides_.reset();
  for (SlideTitleRecord& t : titles_) std::memset(t.text, 0, sizeof t.text);
}

void SqvDocData::Open(const char* path) {
  Clear();
  path_ = path ? path : "";
  try {
    ifile file(path_.c_str());
    uint8_t head[128];
    file.Read(head, sizeof head);
    if (!IsSlideFileHead(head)) Fail(kBadSlideFile);
    ReadDirectory(file);
  } catch (...) {
    // Drops the chunks read before the failure, so no half-filled document remains.
    Clear();
    throw;
  }
  // The sound file lies beside the data file under its stored name.
  if (sounds_) {
    const std::string folder = sjis::FolderOf(path_);
    for (int32_t i = 0; i < sounds_->Count(); ++i) {
      const std::string& stored = sounds_->String(i);
      // FileNameOf drops any folder stored with the name, and FolderOf supplies the data file's
      // own. The joined string is complete before SetString replaces the one that `stored` refers
      // to.
      sounds_->SetString(i, folder + sjis::FileNameOf(stored));
    }
  }
}

void SqvDocData::ReadDirectory(ifile& file) {
  SqvDirectoryHead head{};
  file.Read(head.tag, 4);
  if (!TagIs(head.tag, "head")) Fail(kBadFormat);
  head.version = file.ReadUInt();
  head.headSize = Int(file);
  head.entrySize = Int(file);
  head.entryCount = Int(file);
  for (int32_t& r : head.reserved) r = Int(file);
  // A longer head or entry is read with its tail skipped; a shorter one would move the read
  // position back over what was just read, so it is refused.
  if (head.headSize < 32 || head.entryCount < 0 || head.entrySize < 32) Fail(kBadFormat);
  // Skips the unknown tail: a headSize of 48 moves 16 bytes on, to the first entry.
  if (head.headSize != 32) file.Seek((int64_t)head.headSize - 32, 1);
  for (int32_t i = 0; i < head.entryCount; ++i) {
    SqvDirectoryEntry entry{};
    file.Read(entry.tag, 4);
    entry.version = Int(file);
    entry.offset = Int(file);
    entry.size = Int(file);
    for (int32_t& r : entry.reserved) r = Int(file);
    if (head.entrySize != 32) file.Seek((int64_t)head.entrySize - 32, 1);
    // ReadChunk moves the stream to the chunk, so the place of the next entry is saved first and
    // restored afterwards.
    const int64_t next = file.Tell();
    ReadChunk(file, entry);
    file.Seek(next, 0);
  }
}

void SqvDocData::ReadChunk(ifile& file, const SqvDirectoryEntry& e) {
  const bool known = TagIs(e.tag, "info") || TagIs(e.tag, "frm ") || TagIs(e.tag, "snd ") || TagIs(e.tag, "pict") ||
                     TagIs(e.tag, "titl") || TagIs(e.tag, "strm") || TagIs(e.tag, "covr");
  // Unknown tags are passed over before ChunkScope looks at them, so their offset and size are not
  // checked.
  if (!known) return;
  ChunkScope chunk(file, e);
  if (TagIs(e.tag, "info")) {
    settings_.reset();
    const int32_t n = file.ReadCount(sizeof(SlideSettings));
    // Filled as a local and handed over when complete. If a tag occurs twice, the later chunk
    // replaces the earlier one.
    auto settings = std::make_unique<std::vector<SlideSettings>>((size_t)n);
    for (SlideSettings& s : *settings) ReadSlideSettings(s, file, 2);
    settings_ = std::move(settings);
  } else if (TagIs(e.tag, "frm ")) {
    frames_.reset();
    frames_ = ReadEmbeddedFiles(file);
  } else if (TagIs(e.tag, "pict")) {
    pictures_.reset();
    pictures_ = ReadEmbeddedFiles(file);
  } else if (TagIs(e.tag, "snd ")) {
    sounds_.reset();
    sounds_ = ReadStrings(file);
  } else if (TagIs(e.tag, "titl")) {
    captions_.reset();
    captions_ = ReadStrings(file);
  } else if (TagIs(e.tag, "strm")) {
    slides_.reset();
    const int32_t n = file.ReadCount(sizeof(SqvSlideRecord));
    auto slides = std::make_unique<std::vector<SqvSlideRecord>>((size_t)n);
    for (SqvSlideRecord& r : *slides) {
      r.settingsIndex = Int(file);
      r.frameIndex = Int(file);
      r.pictureIndex = Int(file);
      r.captionIndex = Int(file);
      r.soundIndex = Int(file);
      // The three reserved numbers are read to reach the next 32-byte record, and their values are
      // discarded.
      for (int32_t& x : r.reserved) x = Int(file), x = 0;
    }
    slides_ = std::move(slides);
  } else {  // "covr": the count says 1, yet five records follow
    for (SlideTitleRecord& t : titles_) std::memset(t.text, 0, sizeof t.text);
    Int(file);
    ReadTitleRecords(file, titles_);
  }
  chunk.Done();
}

// An empty result can also be a stored empty name; PictureOffset tells the cases apart, giving -1
// only when there is no entry.
std::string SqvDocData::PictureName(int32_t i) const {
  return pictures_ && i >= 0 && i < pictures_->Count() ? pictures_->String(i) : std::string();
}

int64_t SqvDocData::PictureOffset(int32_t i) const {
  return pictures_ && i >= 0 && i < pictures_->Count() ? pictures_->Offset(i) : -1;
}

namespace {

// An index not below the entry count (including -1, taken as unsigned) means none.
int32_t EntryOf(const StringFixedArray* array, int32_t index) {
  return array && (uint32_t)index < (uint32_t)array->Count() ? index : -1;
}

}  // namespace

// On failure `out` is left as it was, so the other navigation methods clear it first. On success
// every field is replaced.
bool SqvDocData::SeekSlide(SlideCursor& out, uint32_t n) const {
  if (!slides_ || n >= slides_->size()) return false;
  const SqvSlideRecord& r = (*slides_)[n];
  out.index = (int32_t)n;
  out.slide = &r;
  // A null here makes NextSlide and PreviousSlide fail from this slide.
  out.settings = settings_ && (uint32_t)r.settingsIndex < settings_->size() ? &(*settings_)[(size_t)r.settingsIndex]
                                                                           : nullptr;
  out.frame = EntryOf(frames_.get(), r.frameIndex);
  out.sound = EntryOf(sounds_.get(), r.soundIndex);
  out.picture = EntryOf(pictures_.get(), r.pictureIndex);
  out.caption = EntryOf(captions_.get(), r.captionIndex);
  return true;
}

bool SqvDocData::FirstSlide(SlideCursor& out) const {
  out.Clear();
  // The result is ignored on purpose: with no slides the cursor stays empty, and callers must test
  // Empty().
  SeekSlide(out, 0);
  return true;
}

bool SqvDocData::NextSlide(const SlideCursor& current, SlideCursor& out) const {
  const SlideCursor from = current;  // `out` may be `current`
  out.Clear();
  if (!from.settings) return false;
  const int64_t next = (int64_t)from.index + 1;
  if (next < SlideCount()) return SeekSlide(out, (uint32_t)next);
  // The repeat flag is that of the slide being left. In a show of five, slide 4 leads to 5, which
  // is out of range, so a repeating show goes on with slide 0.
  return from.settings->repeat && SeekSlide(out, 0);
}

bool SqvDocData::PreviousSlide(const SlideCursor& current, SlideCursor& out) const {
  const SlideCursor from = current;
  out.Clear();
  if (!from.settings) return false;
  const int64_t previous = (int64_t)from.index - 1;
  if (previous >= 0) return SeekSlide(out, (uint32_t)previous);
  return from.settings->repeat && SlideCount() > 0 && SeekSlide(out, (uint32_t)SlideCount() - 1);
}

// The index is checked against the table as it stands now, because a cursor is a plain copy and
// may be older than the last Clear. The getters below do the same.
int64_t SqvDocData::CursorPictureOffset(const SlideCursor& c) const {
  return c.picture >= 0 && pictures_ && c.picture < pictures_->Count() ? pictures_->Offset(c.picture) : -1;
}

int64_t SqvDocData::CursorFrameOffset(const SlideCursor& c) const {
  return c.frame >= 0 && frames_ && c.frame < frames_->Count() ? frames_->Offset(c.frame) : -1;
}

std::string SqvDocData::CursorFrameName(const SlideCursor& c) const {
  return c.frame >= 0 && frames_ && c.frame < frames_->Count() ? frames_->String(c.frame) : std::string();
}

std::string SqvDocData::CursorCaption(const SlideCursor& c) const {
  return c.caption >= 0 && captions_ && c.caption < captions_->Count() ? captions_->String(c.caption) : std::string();
}

// Gives the path that Open built beside the data file, not the name as stored.
std::string SqvDocData::CursorSound(const SlideCursor& c) const {
  return c.sound >= 0 && sounds_ && c.sound < sounds_->Count() ? sounds_->String(c.sound) : std::string();
}
