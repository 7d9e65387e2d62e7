// The reading side of the slide-show data file (".sqv"): one album's slide show in a single
// file, the settings and title records, the frame picture, the sound file's name, every
// photo as an embedded JPEG picture, the captions and the order of the slides.
//
// The file: a 128-byte file head of kind "PHXSLIDE", a directory (a 32-byte head record and
// 32-byte entries naming each chunk's offset and size), then the chunks, each with a 16-byte
// chunk header and padded to a multiple of 16 bytes. The reader never holds picture bytes:
// "frm " and "pict" keep names and the file offsets of the bytes, and each picture is decoded
// from the file when it is wanted.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "slidefiles/SlideSettings.h"

class ifile;

#pragma pack(push, 1)
struct SqvDirectoryHead {
  char tag[4];  // "head"
  uint32_t version;
  int32_t headSize;
  int32_t entrySize;
  int32_t entryCount;
  int32_t reserved[3];
};
struct SqvDirectoryEntry {
  char tag[4];
  int32_t version;
  int32_t offset;  // of the chunk's 16-byte header
  int32_t size;    // from the header to the end of the padding
  int32_t reserved[4];
};
struct SqvSlideRecord {
  int32_t settingsIndex;
  int32_t frameIndex;
  int32_t pictureIndex;
  int32_t captionIndex;
  int32_t soundIndex;
  int32_t reserved[3];
};
#pragma pack(pop)
static_assert(sizeof(SqvDirectoryHead) == 32, "the directory head record is 32 bytes");
static_assert(sizeof(SqvDirectoryEntry) == 32, "a directory entry is 32 bytes");
static_assert(sizeof(SqvSlideRecord) == 32, "a slide record is 32 bytes");

// Strings of a chunk, each with the file offset of its bytes (embedded pictures) or 0.
class StringFixedArray {
 public:
  explicit StringFixedArray(int32_t count) : items_(count > 0 ? (size_t)count : 0) {}
  int32_t Count() const { return (int32_t)items_.size(); }
  bool SetString(int32_t i, std::string text);
  bool SetOffset(int32_t i, int32_t offset);
  const std::string& String(int32_t i) const { return items_[(size_t)i].text; }
  int32_t Offset(int32_t i) const { return items_[(size_t)i].offset; }

 private:
  struct Item {
    std::string text;
    int32_t offset = 0;
  };
  std::vector<Item> items_;
};

class SqvDocData;

// One slide of an open data file: its index (-1 when empty) and the records and entries it
// uses, each null where the slide has none. The pointers are valid until the document is
// cleared, opened again or destroyed. Cursors compare by slide index alone.
struct SlideCursor {
  int32_t index = -1;
  const SqvSlideRecord* slide = nullptr;
  const SlideSettings* settings = nullptr;
  int32_t frame = -1;    // entry of Frames(), -1 for none
  int32_t sound = -1;    // entry of Sounds()
  int32_t picture = -1;  // entry of Pictures()
  int32_t caption = -1;  // entry of Captions()

  void Clear() { *this = SlideCursor(); }
  bool Empty() const { return index < 0; }
  bool operator==(const SlideCursor& other) const { return index == other.index; }
  bool operator!=(const SlideCursor& other) const { return index != other.index; }
};

class SqvDocData {
 public:
  SqvDocData();
  ~SqvDocData();
  SqvDocData(const SqvDocData&) = delete;
  SqvDocData& operator=(const SqvDocData&) = delete;

  void Clear();
  // Reads the data file; on failure the document is left cleared and the failure (the
  // stream's, or the format texts) passes on.
  void Open(const char* path);

  const std::string& Path() const { return path_; }
  // The chunks read (none while a chunk has not been read).
  const std::vector<SlideSettings>* Settings() const { return settings_.get(); }
  const StringFixedArray* Frames() const { return frames_.get(); }
  const StringFixedArray* Sounds() const { return sounds_.get(); }
  const StringFixedArray* Pictures() const { return pictures_.get(); }
  const StringFixedArray* Captions() const { return captions_.get(); }
  const std::vector<SqvSlideRecord>* Slides() const { return slides_.get(); }
  const SlideTitleRecord* Titles() const { return titles_; }

  // Slide navigation. FirstSlide always succeeds (an empty show leaves `out` empty). Next and
  // Previous fail on a cursor without settings and at the ends of the show unless the
  // settings repeat it. SeekSlide fails when there is no slide n.
  bool FirstSlide(SlideCursor& out) const;
  bool NextSlide(const SlideCursor& current, SlideCursor& out) const;
  bool PreviousSlide(const SlideCursor& current, SlideCursor& out) const;
  bool SeekSlide(SlideCursor& out, uint32_t n) const;
  int32_t SlideCount() const { return slides_ ? (int32_t)slides_->size() : 0; }
  // The file offset and name of the cursor's picture or frame picture (-1 / "" for none).
  int64_t CursorPictureOffset(const SlideCursor& cursor) const;
  int64_t CursorFrameOffset(const SlideCursor& cursor) const;
  std::string CursorCaption(const SlideCursor& cursor) const;
  std::string CursorSound(const SlideCursor& cursor) const;
  std::string CursorFrameName(const SlideCursor& cursor) const;

  // The embedded pictures: how many, the name of picture i, and where its bytes begin
  // (-1 for an index out of range).
  int32_t PictureCount() const { return pictures_ ? pictures_->Count() : 0; }
  std::string PictureName(int32_t i) const;
  int64_t PictureOffset(int32_t i) const;

 private:
  void ReadDirectory(ifile& file);
  void ReadChunk(ifile& file, const SqvDirectoryEntry& entry);

  std::unique_ptr<std::vector<SlideSettings>> settings_;
  std::unique_ptr<StringFixedArray> frames_;
  std::unique_ptr<StringFixedArray> sounds_;
  std::unique_ptr<StringFixedArray> pictures_;
  std::unique_ptr<StringFixedArray> captions_;
  std::unique_ptr<std::vector<SqvSlideRecord>> slides_;
  SlideTitleRecord titles_[kSlideTitleCount];
  std::string path_;
};

// The 128-byte head is a slide-show data file's: the suite's check value, "PHXSLIDE" and
// the product word "PHX   ".
bool IsSlideFileHead(const void* head);
