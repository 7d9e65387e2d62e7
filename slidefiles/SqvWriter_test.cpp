/*
 * Writes small slide shows into temporary folders and checks the stored bytes, the files left
 * beside them, and what the reader makes of intact and damaged copies. ThreePhotos builds the
 * show, FakeSource supplies predictable picture bytes, and WriteShow runs the writer inside the
 * folder and hands back path and contents. The writer tests compare those contents at fixed
 * offsets; the SqvReader fixture keeps one good file and patches copies of it. A stream has to be
 * flushed and closed before its file is read back, which the small inner blocks see to.
 */
#include "slidefiles/SqvWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "albumbase/PhxException.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/current_dir.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "platform/testing/SuiteTest.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Pictures are opaque to the format: each photo's "picture" is a short run of bytes that
// tells which photo and which bounds the writer asked for.
class FakeSource : public SqvWriteSource {
 public:
  // The three photos give 14, 21 and 28 bytes: photo 1 becomes "photo1@640x480" and seven p's.
  // Differing lengths make a swapped picture or a wrong stored size show up in the comparison.
  void WritePhotoFile(size_t i, const char* path, int maxWidth, int maxHeight) override {
    const std::string body = "photo" + std::to_string(i) + "@" + std::to_string(maxWidth) + "x" +
                             std::to_string(maxHeight) + std::string(i * 7, 'p');
    ASSERT_TRUE(suitetest::WriteAll(path, body.data(), body.size()));
    photoPaths.push_back(path);
  }
  void WriteFrameFile(const char* frameName, const char* path, COLORREF background) override {
    const std::string body = std::string("frame:") + frameName + ":" + std::to_string(background);
    ASSERT_TRUE(suitetest::WriteAll(path, body.data(), body.size()));
    framePaths.push_back(path);
  }
  int AskReplaceSound(const std::string& target) override {
    asked.push_back(target);
    return answer;
  }
  int answer = IDYES;
  std::vector<std::string> asked, photoPaths, framePaths;
};

SqvShow ThreePhotos(const std::string& soundPath) {
  SqvShow show;
  BuiltInSlideSettings(show.settings);
  BuiltInTitleRecords(show.titles);
  std::strcpy(show.titles[0].text, "夏の旅");
  show.settings.useFrame = 1;
  std::strcpy(show.settings.frameName, "Wood_4");
  show.settings.captionKind = 1;
  show.settings.fixedSize = 1;
  show.settings.fixedWidth = 640;
  show.settings.fixedHeight = 480;
  show.settings.soundSource = 1;
  std::strcpy(show.settings.soundFile, soundPath.c_str());
  // In Shift-JIS both 表 and ソ end in the byte 0x5C, the backslash, so a bytewise search for the
  // last backslash would cut this name. The .jpg and .bmp endings both have to come out as .JPG in
  // the picture chunk.
  show.photos = {{"IMG_0001.JPG", "海"}, {"表ソ.jpg", "山"}, {"c.bmp", ""}};
  return show;
}

// Copies the four bytes because an offset need not be aligned, and takes them in the machine's
// byte order. The caller keeps at + 4 within the buffer.
int32_t IntAt(const Bytes& b, size_t at) {
  int32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

// What the stream writer makes of a few values, to compare the chunk bodies with.
template <class F>
Bytes Written(const std::string& path, F f) {
  {
    ofile out(path.c_str());
    f(out);
    out.Flush();
  }
  return suitetest::ReadAll(path);
}

struct Written_ {
  std::string path;
  Bytes bytes;
};

// Makes the folder current first, because the writer creates its temporary pictures under bare
// names such as Wood_40001.JPG. An exception from the writer passes straight through to the test,
// which is how cancelling and missing files are observed.
Written_ WriteShow(const suitetest::TempFolder& dir, const SqvShow& show, FakeSource& source, bool forCd = false,
                   const char* name = "trip.sqv") {
  current_dir here(dir.Path().c_str());
  const std::string path = dir.File(name);
  {
    ofile out(path.c_str());
    WriteSlideData(out, show, source, forCd);
    out.Flush();
  }
  return {path, suitetest::ReadAll(path)};
}

TEST(SqvWriter, StoredFormByteForByte) {
  suitetest::TempFolder dir;
  suitetest::TempFolder music("m");
  const std::string sound = music.File("Theme.wav");
  ASSERT_TRUE(suitetest::WriteAll(sound, "RIFF....WAVE", 12));
  const SqvShow show = ThreePhotos(sound);
  FakeSource source;
  const Bytes b = WriteShow(dir, show, source).bytes;
  // The directory ends at 128 + 32 + 7 * 32 = 384; a shorter file has to stop the test here,
  // before the raw indexing below.
  ASSERT_GT(b.size(), 384u);

  // The head.
  EXPECT_TRUE(IsSlideFileHead(b.data()));
  EXPECT_EQ(std::string((const char*)&b[0], 14), "PHXSLIDEPHX   ");
  for (size_t i = 64; i < 128; ++i) EXPECT_EQ(b[i], 0) << i;

  // The directory head and seven entries in their own order.
  EXPECT_EQ(std::string((const char*)&b[128], 4), "head");
  EXPECT_EQ((uint32_t)IntAt(b, 132), 0x00010001u);
  // At 136, 140 and 144 stand the size of the directory head, the size of one entry and the entry
  // count; LayoutCases changes these to see the reader follow or refuse them.
  EXPECT_EQ(IntAt(b, 136), 32);
  EXPECT_EQ(IntAt(b, 140), 32);
  EXPECT_EQ(IntAt(b, 144), 7);
  for (size_t i = 148; i < 160; ++i) EXPECT_EQ(b[i], 0);
  const char* dirOrder[] = {"info", "frm ", "snd ", "pict", "titl", "strm", "covr"};
  int32_t offset[7], size[7];
  for (int i = 0; i < 7; ++i) {
    // Entry 3, pict, for example starts at 160 + 96 = 256: its tag there, a 1 at 260, the chunk's
    // file offset at 264, its size at 268 and zeros up to 288.
    const size_t at = 160 + 32 * i;
    EXPECT_EQ(std::string((const char*)&b[at], 4), dirOrder[i]);
    EXPECT_EQ(IntAt(b, at + 4), 1);
    offset[i] = IntAt(b, at + 8);
    size[i] = IntAt(b, at + 12);
    for (size_t r = 16; r < 32; ++r) EXPECT_EQ(b[at + r], 0);
    EXPECT_EQ(offset[i] % 16, 0) << dirOrder[i];
    EXPECT_EQ(size[i] % 16, 0) << dirOrder[i];
    // The chunk header: its tag and three zero ints.
    EXPECT_EQ(std::string((const char*)&b[offset[i]], 4), dirOrder[i]);
    for (int z = 4; z < 16; ++z) EXPECT_EQ(b[offset[i] + z], 0);
  }
  // Chunks lie in the order info, covr, frm, snd, pict, titl, strm, back to back from 384.
  const int fileOrder[] = {0, 6, 1, 2, 3, 4, 5};
  int32_t expect = 384;
  for (int k : fileOrder) {
    EXPECT_EQ(offset[k], expect) << dirOrder[k];
    expect += size[k];
  }
  EXPECT_EQ((size_t)expect, b.size());

  // Bodies, compared with what the stream writer makes of the same values.
  const std::string scratch = dir.File("scratch.bin");
  // The stored size counts the 16-byte chunk header and the zero padding. The strm chunk holds a
  // count and 24 numbers, 100 bytes; with its header that is 116, padded to 128. Padding of 16 or
  // more would fail the last check.
  auto body = [&](int k, const Bytes& want) {
    ASSERT_LE(16 + want.size(), (size_t)size[k]) << dirOrder[k];
    EXPECT_EQ(Bytes(b.begin() + offset[k] + 16, b.begin() + offset[k] + 16 + want.size()), want) << dirOrder[k];
    for (int32_t i = 16 + (int32_t)want.size(); i < size[k]; ++i) EXPECT_EQ(b[offset[k] + i], 0) << dirOrder[k];
    EXPECT_LT(size[k] - 16 - (int32_t)want.size(), 16) << dirOrder[k];
  };
  // The writer blanks both names in the settings block, since the frame and sound chunks carry
  // them; comparing with the original settings would fail.
  SlideSettings stored = show.settings;
  std::memset(stored.frameName, 0, sizeof stored.frameName);
  std::memset(stored.soundFile, 0, sizeof stored.soundFile);
  body(0, Written(scratch, [&](ofile& f) { f.WriteInt(1), WriteSlideSettings(stored, f); }));
  body(6, Written(scratch, [&](ofile& f) { f.WriteInt(1), WriteTitleRecords(f, show.titles); }));
  body(1, Written(scratch, [&](ofile& f) {
         f.WriteInt(1), f.WriteString("Wood_4.JPG");
         const std::string pic = "frame:Wood_4:" + std::to_string(show.settings.backgroundColor);
         f.WriteInt((int32_t)pic.size()), f.WriteText(pic.c_str());
       }));
  body(2, Written(scratch, [&](ofile& f) { f.WriteInt(1), f.WriteString("Theme.wav"); }));
  body(3, Written(scratch, [&](ofile& f) {
         f.WriteInt(3);
         const char* names[] = {"IMG_0001.JPG", "表ソ.JPG", "c.JPG"};
         for (int i = 0; i < 3; ++i) {
           const std::string pic = "photo" + std::to_string(i) + "@640x480" + std::string(i * 7, 'p');
           f.WriteString(names[i]), f.WriteInt((int32_t)pic.size()), f.WriteText(pic.c_str());
         }
       }));
  // With captionKind 1 the captions are the photos' file names as given, old extensions included,
  // not the texts such as 海.
  body(4, Written(scratch, [&](ofile& f) {
         f.WriteInt(3);
         for (const SqvPhoto& p : show.photos) f.WriteString(p.fileName);
       }));
  body(5, Written(scratch, [&](ofile& f) {
         f.WriteInt(3);
         // Each row is written as eight numbers, the ones not listed being zero. The fifth is the
         // sound: 0 on the first slide starts it, -1 on the others means none.
         const int32_t records[3][8] = {{0, 0, 0, 0, 0}, {0, 0, 1, 1, -1}, {0, 0, 2, 2, -1}};
         for (const auto& r : records)
           for (int32_t v : r) f.WriteInt(v);
       }));

  // The sound file was copied beside the data file with its times; no temporary file is left.
  EXPECT_EQ(suitetest::ReadAll(dir.File("Theme.wav")), suitetest::ReadAll(sound));
  EXPECT_EQ(FileSizeOf(dir.File("IMG_0001.JPG").c_str()), -1);
  EXPECT_EQ(FileSizeOf(dir.File("Wood_4.JPG").c_str()), -1);
  EXPECT_TRUE(source.asked.empty());
}

TEST(SqvWriter, EmptyChunksAndTheCdSoundName) {
  suitetest::TempFolder dir;
  suitetest::TempFolder music("m");
  SqvShow show = ThreePhotos(music.File("Theme.mid"));
  ASSERT_TRUE(suitetest::WriteAll(music.File("Theme.mid"), "MThd", 4));
  FakeSource source;
  // For a CD the copied sound is named sound with its own extension kept, so Theme.mid arrives as
  // sound.mid.
  const Bytes cd = WriteShow(dir, show, source, true).bytes;
  SqvDocData doc;
  doc.Open(dir.File("trip.sqv").c_str());
  ASSERT_TRUE(doc.Sounds());
  EXPECT_EQ(doc.Sounds()->String(0), dir.File("sound.mid"));
  EXPECT_EQ(FileSizeOf(dir.File("sound.mid").c_str()), 4);

  show.settings.useFrame = 0;
  show.settings.soundSource = 0;
  show.settings.captionKind = 0;
  const Bytes b = WriteShow(dir, show, source, false, "plain.sqv").bytes;
  for (int k : {1, 2, 4}) {  // frm, snd, titl: a count of 0 padded to 32 bytes
    // 16 bytes of header and a 4-byte count make 20, rounded up to 32.
    EXPECT_EQ(IntAt(b, 160 + 32 * k + 12), 32) << k;
    EXPECT_EQ(IntAt(b, IntAt(b, 160 + 32 * k + 8) + 16), 0) << k;
  }
  doc.Open(dir.File("plain.sqv").c_str());
  SlideCursor c;
  for (uint32_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(doc.SeekSlide(c, i));
    EXPECT_EQ(c.caption, -1);
    EXPECT_EQ(c.frame, -1);
    EXPECT_EQ(c.sound, -1);
    EXPECT_EQ(c.picture, (int32_t)i);
  }
}

// The frame entry keeps the frame's own name, which the player reads the tile count from,
// even when a file of that name lies in the folder; the temporary file is gone afterwards.
TEST(SqvWriter, FrameEntryKeepsItsNameBesideAnExistingFile) {
  suitetest::TempFolder dir;
  suitetest::TempFolder music("m");
  ASSERT_TRUE(suitetest::WriteAll(music.File("Theme.wav"), "RIFF", 4));
  ASSERT_TRUE(suitetest::WriteAll(dir.File("Wood_4.JPG"), "mine", 4));
  FakeSource source;
  WriteShow(dir, ThreePhotos(music.File("Theme.wav")), source);
  ASSERT_EQ(source.framePaths.size(), 1u);
  // The number 0001 is put before the extension. A tile count read from the last digit would be 1
  // here, but 4 from the stored name Wood_4.JPG.
  EXPECT_EQ(source.framePaths[0], "Wood_40001.JPG");
  EXPECT_EQ(suitetest::ReadAll(dir.File("Wood_4.JPG")), Bytes({'m', 'i', 'n', 'e'}));
  EXPECT_EQ(FileSizeOf(dir.File("Wood_40001.JPG").c_str()), -1);
  SqvDocData doc;
  doc.Open(dir.File("trip.sqv").c_str());
  SlideCursor c;
  ASSERT_TRUE(doc.FirstSlide(c));
  EXPECT_EQ(doc.CursorFrameName(c), "Wood_4.JPG");
}

// A file of the sound's name already lies beside the data file, so the source is asked once. Yes
// replaces it, No keeps it and writes the show anyway, Cancel ends the write with
// SqvWriteCancelled and leaves it as it was.
TEST(SqvWriter, SoundQuestionAnswers) {
  struct Case {
    int answer;
    bool cancels;
    const char* after;
  } cases[] = {{IDYES, false, "RIFFnew"}, {IDNO, false, "old"}, {IDCANCEL, true, "old"}};
  for (const Case& k : cases) {
    suitetest::TempFolder dir;
    suitetest::TempFolder music("m");
    ASSERT_TRUE(suitetest::WriteAll(music.File("Theme.wav"), "RIFFnew", 7));
    ASSERT_TRUE(suitetest::WriteAll(dir.File("Theme.wav"), "old", 3));
    FakeSource source;
    source.answer = k.answer;
    bool cancelled = false;
    try {
      WriteShow(dir, ThreePhotos(music.File("Theme.wav")), source);
    } catch (const SqvWriteCancelled&) {
      cancelled = true;
    }
    EXPECT_EQ(cancelled, k.cancels) << k.answer;
    ASSERT_EQ(source.asked.size(), 1u);
    EXPECT_EQ(source.asked[0], dir.File("Theme.wav"));
    const Bytes now = suitetest::ReadAll(dir.File("Theme.wav"));
    EXPECT_EQ(std::string(now.begin(), now.end()), k.after) << k.answer;
  }
}

TEST(SqvWriter, MissingSoundAndNoPhotos) {
  suitetest::TempFolder dir;
  FakeSource source;
  SqvShow show = ThreePhotos(dir.File("gone.wav"));
  try {
    WriteShow(dir, show, source);
    ADD_FAILURE() << "a missing sound file was written";
  } catch (const PhxException& e) {
    EXPECT_EQ(e.Text(), "音声ﾌｧｲﾙ" + dir.File("gone.wav") + "が見つかりません。");
  }
  // The show still names the missing sound, yet the outcome is now a cancel: having no photos is
  // noticed before the sound is looked for.
  show.photos.clear();
  EXPECT_THROW(WriteShow(dir, show, source, false, "none.sqv"), SqvWriteCancelled);
}

TEST(SqvWriter, PhotoBoundsAndUniqueNames) {
  struct Case {
    int w, h, outW, outH;
  } cases[] = {{1600, 1200, 640, 480}, {1200, 1600, 360, 480}, {600, 480, 600, 480}, {6400, 1, 640, 1},
               {1, 9600, 1, 480}};
  for (const Case& k : cases) {
    int w = 0, h = 0;
    // 1200x1600 is limited by its height: 480/1600 = 0.3 gives 360x480. 6400x1 scales by 0.1,
    // which would leave no height, so a side is held at 1 at least.
    FitPhotoSize(k.w, k.h, 640, 480, w, h);
    EXPECT_EQ(w, k.outW) << k.w << "x" << k.h;
    EXPECT_EQ(h, k.outH) << k.w << "x" << k.h;
  }
  suitetest::TempFolder dir;
  std::string path = dir.File("IMG_0001.JPG");
  MakeUniqueFileName(path);
  EXPECT_EQ(path, dir.File("IMG_0001.JPG"));
  ASSERT_TRUE(suitetest::WriteAll(path, "x", 1));
  MakeUniqueFileName(path);
  EXPECT_EQ(path, dir.File("IMG_00010001.JPG"));
  ASSERT_TRUE(suitetest::WriteAll(path, "x", 1));
  // Starts again from the plain name: 0001 is taken by now, so the next free number is 0002.
  path = dir.File("IMG_0001.JPG");
  MakeUniqueFileName(path);
  EXPECT_EQ(path, dir.File("IMG_00010002.JPG"));
}

// The reader: navigation, and files that lie about their layout.
class SqvReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suitetest::WriteAll(music_.File("Theme.wav"), "RIFF", 4));
    path_ = WriteShow(dir_, ThreePhotos(music_.File("Theme.wav")), source_).path;
    bytes_ = suitetest::ReadAll(path_);
  }
  // Uses a non-fatal check because gtest's ASSERT macros need a void function.
  std::string Damaged(const Bytes& b) {
    const std::string path = dir_.File("damaged.sqv");
    EXPECT_TRUE(suitetest::WriteAll(path, b.data(), b.size()));
    return path;
  }
  // Reduces an attempt to open to one comparable string: the exception's id in decimal if it has
  // one, otherwise its text, or "opened". A failed open must also leave no settings, pictures or
  // slides behind.
  std::string OpenFailure(const Bytes& b) {
    SqvDocData doc;
    try {
      doc.Open(Damaged(b).c_str());
    } catch (const PhxException& e) {
      EXPECT_EQ(doc.Settings(), nullptr);
      EXPECT_EQ(doc.Pictures(), nullptr);
      EXPECT_EQ(doc.SlideCount(), 0);
      return e.Id() ? std::to_string(e.Id()) : e.Text();
    }
    return "opened";
  }
  void Put(Bytes& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

  suitetest::TempFolder dir_, music_{"m"};
  FakeSource source_;
  std::string path_;
  Bytes bytes_;
};

TEST_F(SqvReader, Navigation) {
  SqvDocData doc;
  doc.Open(path_.c_str());
  SlideCursor c, d;
  ASSERT_TRUE(doc.FirstSlide(c));
  EXPECT_EQ(c.index, 0);
  EXPECT_EQ(doc.CursorSound(c), dir_.File("Theme.wav"));
  EXPECT_EQ(doc.CursorCaption(c), "IMG_0001.JPG");
  ASSERT_TRUE(doc.NextSlide(c, d));
  EXPECT_EQ(d.index, 1);
  EXPECT_EQ(d.sound, -1);  // only the first slide starts the sound
  EXPECT_EQ(doc.CursorCaption(d), "表ソ.jpg");
  // The same cursor is both start and result, so the reader must not clear the result before it
  // has read the start.
  ASSERT_TRUE(doc.NextSlide(d, d));
  EXPECT_EQ(d.index, 2);
  // Past the last slide the call fails and also empties the result cursor.
  EXPECT_FALSE(doc.NextSlide(d, c));  // not repeating
  EXPECT_TRUE(c.Empty());
  ASSERT_TRUE(doc.FirstSlide(c));
  EXPECT_FALSE(doc.PreviousSlide(c, d));
  EXPECT_FALSE(doc.NextSlide(SlideCursor(), d));  // no settings
  EXPECT_FALSE(doc.SeekSlide(d, 3));

  // Repeating wraps at both ends.
  Bytes b = bytes_;
  const int32_t info = IntAt(b, 160 + 8);
  // Skips the chunk header and the count, then relies on the settings being stored as they lie in
  // memory. Setting the low byte is enough for a value of 1.
  b[info + 16 + 4 + offsetof(SlideSettings, repeat)] = 1;
  SqvDocData again;
  again.Open(Damaged(b).c_str());
  ASSERT_TRUE(again.FirstSlide(c));
  ASSERT_TRUE(again.PreviousSlide(c, d));
  EXPECT_EQ(d.index, 2);
  ASSERT_TRUE(again.NextSlide(d, c));
  EXPECT_EQ(c.index, 0);
  EXPECT_TRUE(c == SlideCursor(c));
  EXPECT_TRUE(c != d);

  // The embedded bytes lie where the reader says.
  ASSERT_TRUE(doc.SeekSlide(c, 1));
  const std::string want = "photo1@640x480ppppppp";
  EXPECT_EQ(std::string(bytes_.begin() + doc.CursorPictureOffset(c), bytes_.begin() + doc.CursorPictureOffset(c) + want.size()), want);
}

TEST_F(SqvReader, LayoutCases) {
  const std::string kFormat = "フォーマットが違います。読み込めません。";
  // A longer head or entry is skipped over: make room by moving the whole directory.
  auto widened = [&](int headExtra, int entryExtra) {
    // Rebuilds the file with a longer directory head and longer entries, filling the added room
    // with 0xEE so that a reader taking it for fields would go astray.
    Bytes b(bytes_.begin(), bytes_.begin() + 128);
    Bytes head(bytes_.begin() + 128, bytes_.begin() + 160);
    Put(head, 8, 32 + headExtra);
    Put(head, 12, 32 + entryExtra);
    b.insert(b.end(), head.begin(), head.end());
    b.insert(b.end(), (size_t)headExtra, 0xEE);
    for (int i = 0; i < 7; ++i) {
      b.insert(b.end(), bytes_.begin() + 160 + 32 * i, bytes_.begin() + 192 + 32 * i);
      b.insert(b.end(), (size_t)entryExtra, 0xEE);
    }
    b.insert(b.end(), bytes_.begin() + 384, bytes_.end());
    // The chunks moved by the growth of the directory, rounded to 16.
    const int32_t grown = headExtra + 7 * entryExtra;
    // Chunks must stay on 16-byte boundaries. The pairs used grow the directory by 16, 8 + 56 = 64
    // and 4 + 28 = 32; other growths give an empty file, which fails to open.
    if (grown % 16) return Bytes();
    for (int i = 0; i < 7; ++i) {
      const size_t at = 160 + headExtra + (32 + entryExtra) * i + 8;
      // Chunk offsets count from the start of the file, so every entry has to follow the move.
      Put(b, at, IntAt(b, at) + grown);
    }
    return b;
  };
  for (const auto& extra : {std::make_pair(16, 0), std::make_pair(8, 8), std::make_pair(4, 4)})
    EXPECT_EQ(OpenFailure(widened(extra.first, extra.second)), "opened") << extra.first << "," << extra.second;

  struct Case {
    const char* what;
    size_t at;
    int32_t value;
    std::string result;
  } cases[] = {
      {"head size below 32 would read backwards", 136, 16, kFormat},
      {"head size 0", 136, 0, kFormat},
      {"entry size below 32", 140, 28, kFormat},
      {"negative entry count", 144, -1, kFormat},
      {"huge entry count", 144, 0x7FFFFFFF, ""},
      {"chunk 16 bytes larger than its contents", 160 + 12, IntAt(bytes_, 160 + 12) + 16, kFormat},
      {"offset outside the file", 160 + 8, 0x7FFFFFF0, "12001"},
      {"negative offset", 160 + 8, -1, kFormat},
      {"huge picture count", (size_t)IntAt(bytes_, 160 + 3 * 32 + 8) + 16, 0x7FFFFFFF, "12001"},
      {"negative picture count", (size_t)IntAt(bytes_, 160 + 3 * 32 + 8) + 16, -5, "12001"},
      {"huge slide count", (size_t)IntAt(bytes_, 160 + 5 * 32 + 8) + 16, 0x40000000, "12001"},
  };
  for (const Case& k : cases) {
    Bytes b = bytes_;
    // One damaged number per copy. The counts patched in the pict and strm cases stand 16 bytes
    // into the chunk, right after its header.
    Put(b, k.at, k.value);
    if (k.result.empty())
      EXPECT_NE(OpenFailure(b), "opened") << k.what;
    else
      EXPECT_EQ(OpenFailure(b), k.result) << k.what;
  }
  // Not a data file; a directory without its tag; an unknown tag is skipped.
  Bytes b = bytes_;
  b[0] = 'X';
  EXPECT_EQ(OpenFailure(b), "スライドデータファイルのフォーマットが違います。");
  b = bytes_;
  b[128] = 'X';
  EXPECT_EQ(OpenFailure(b), kFormat);
  b = bytes_;
  std::memcpy(&b[160 + 4 * 32], "zzzz", 4);  // titl
  SqvDocData doc;
  doc.Open(Damaged(b).c_str());
  EXPECT_EQ(doc.Captions(), nullptr);
  EXPECT_EQ(doc.SlideCount(), 3);
  // Truncated at every length: a message each time, never a crash.
  // (The last 12 bytes are the final chunk's padding, which a reader does not need.)
  for (size_t n = 0; n + 12 < bytes_.size(); n += 7) {
    // Steps of 7 share no factor with 16, so the cuts fall at every position within a 16-byte
    // block; n = 0 tries an empty file.
    const std::string r = OpenFailure(Bytes(bytes_.begin(), bytes_.begin() + n));
    EXPECT_NE(r, "opened") << n;
  }
}

}  // namespace

namespace {

// Offsets are stored as signed 32-bit numbers: a chunk that would start past them is
// refused (12002) rather than written with a wrapped offset.
TEST(SqvWriter, AChunkPastTwoGigabytesIsRefused) {
  suitetest::TempFolder dir;
  const std::string path = dir.File("big.sqv");
  ofile out(path.c_str());
  SqvDirectory directory;
  directory.Init();
  // 0x80000000 is 2147483648, one more than a signed 32-bit number holds.
  out.Seek(int64_t(0x80000000), 0);  // nothing is written there: the refusal comes first
  unsigned id = 0;
  try {
    SqvChunkRecorder chunk(out, directory.entries[SqvDirectory::kInfo]);
  } catch (const PhxException& e) {
    id = e.Id();
  }
  EXPECT_EQ(id, 12002u);
  EXPECT_EQ(directory.entries[SqvDirectory::kInfo].offset, -1);
}

}  // namespace
