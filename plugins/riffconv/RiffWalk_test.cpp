// Riffconv on damaged AVI files, through Riffconv.DLL as a host loads it: every damage is
// made here from a sound movie, one fault at a time, and each is one that makes the
// platform's AVIFile read or write past its blocks or search for ever; the same movie with
// what the format allows beside it (padding, unknown chunks, OpenDML indexes) still reads.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "RiffconvTest.h"
#include "platform/Scoped.h"

namespace {

using xtdtest::HostPicture;
using Bytes = std::vector<uint8_t>;

uint32_t Get32(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}
void Put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }
void Put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(&b[at], &v, 2); }
uint32_t Tag(const char* t) {
  uint32_t v;
  std::memcpy(&v, t, 4);
  return v;
}

// A whole chunk: id, size, payload and its pad byte.
Bytes Chunk(const char* id, const Bytes& payload) {
  Bytes c(8);
  std::memcpy(&c[0], id, 4);
  Put32(c, 4, (uint32_t)payload.size());
  c.insert(c.end(), payload.begin(), payload.end());
  if (payload.size() & 1) c.push_back(0);
  return c;
}
Bytes Text(const char* s) { return Bytes(s, s + std::strlen(s)); }

// A movie's bytes and the edits that damage it. Chunks are named by a path of ids, a list
// by its type ("RIFF/hdrl/strl/strf"), the n-th of an id as "00db#1"; edits keep the sizes
// of the lists around them right, so that only the fault meant is in the file.
class Movie {
 public:
  explicit Movie(Bytes b) : bytes(std::move(b)) {}

  // The header positions of the chunks along the path (the last is the one named).
  std::vector<size_t> Chain(const std::string& path) const {
    std::vector<size_t> chain;
    size_t begin = 0, end = bytes.size();
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/')) {
      int nth = 0;
      const size_t hash = part.find('#');
      if (hash != std::string::npos) nth = std::stoi(part.substr(hash + 1)), part = part.substr(0, hash);
      size_t at = begin, found = SIZE_MAX;
      while (at + 8 <= end) {
        const uint32_t id = Get32(bytes, at), size = Get32(bytes, at + 4);
        const bool list = id == Tag("RIFF") || id == Tag("LIST");
        if ((id == Tag(part.c_str()) || (list && Get32(bytes, at + 8) == Tag(part.c_str()))) && nth-- == 0) {
          found = at;
          break;
        }
        at += 8 + size + (size & 1);
      }
      EXPECT_NE(SIZE_MAX, found) << path;
      if (found == SIZE_MAX) return chain;
      chain.push_back(found);
      begin = found + 12;
      end = found + 8 + Get32(bytes, found + 4);
    }
    return chain;
  }
  size_t At(const std::string& path) const { return Chain(path).back(); }
  // A 32-bit field of the chunk's data.
  void Set(const std::string& path, size_t offset, uint32_t v) { Put32(bytes, At(path) + 8 + offset, v); }
  void SetId(const std::string& path, const char* id) { std::memcpy(&bytes[At(path)], id, 4); }
  void SetSize(const std::string& path, uint32_t size) { Put32(bytes, At(path) + 4, size); }

  // Puts a chunk before the one named, or at the end of the list named.
  void InsertBefore(const std::string& path, const Bytes& chunk) {
    std::vector<size_t> chain = Chain(path);
    const size_t at = chain.back();
    chain.pop_back();
    Splice(chain, at, chunk);
  }
  void Append(const std::string& list, const Bytes& chunk) {
    const std::vector<size_t> chain = Chain(list);
    Splice(chain, chain.back() + 8 + Get32(bytes, chain.back() + 4), chunk);
  }
  // Makes the chunk's data `size` bytes long (cut, or grown with zeros).
  void Resize(const std::string& path, uint32_t size) {
    std::vector<size_t> chain = Chain(path);
    const size_t at = chain.back();
    chain.pop_back();
    const uint32_t id = Get32(bytes, at), old = Get32(bytes, at + 4);
    Bytes data(bytes.begin() + at + 8, bytes.begin() + at + 8 + old);
    data.resize(size);
    const size_t whole = 8 + old + (old & 1);
    bytes.erase(bytes.begin() + at, bytes.begin() + at + whole);
    Grow(chain, -(int64_t)whole);
    char name[5] = {};
    std::memcpy(name, &id, 4);
    Splice(chain, at, Chunk(name, data));
  }
  // The old index's entry n: id, flags, position, length.
  size_t Entry(int n) const { return At("RIFF/idx1") + 8 + 16 * n; }

  Bytes bytes;

 private:
  void Grow(const std::vector<size_t>& lists, int64_t by) {
    for (size_t l : lists) Put32(bytes, l + 4, (uint32_t)(Get32(bytes, l + 4) + by));
  }
  void Splice(const std::vector<size_t>& lists, size_t at, const Bytes& chunk) {
    bytes.insert(bytes.begin() + at, chunk.begin(), chunk.end());
    Grow(lists, (int64_t)chunk.size());
  }
};

// The sound movie every case starts from: 16 × 8 pixels at 8 bits with 256 grey colours,
// two frames of 128 bytes, an old index counting from the movie list.
Movie SoundMovie() { return Movie(xtdtest::MakeAvi(xtdtest::PlainAvi(16, 8, 8, 2, 0))); }

// OpenDML indexes as large files carry them: a super index in the stream list naming a
// standard index chunk at the end of the movie list, whose entries give the two frames.
void AddOpenDmlIndexes(Movie& m) {
  Bytes super(24 + 16);
  Put16(super, 0, 4);  // longs an entry
  super[3] = 0x00;     // an index of indexes
  Put32(super, 4, 1);
  Put32(super, 8, Tag("00db"));
  m.Append("RIFF/hdrl/strl", Chunk("indx", super));
  Bytes standard(24 + 2 * 8);
  Put16(standard, 0, 2);
  standard[3] = 0x01;  // an index of chunks
  Put32(standard, 4, 2);
  Put32(standard, 8, Tag("00db"));
  m.Append("RIFF/movi", Chunk("ix00", standard));
  // Positions are known once both are in place: the base is the movie list's type.
  const size_t ix = m.At("RIFF/movi/ix00"), movi = m.At("RIFF/movi") + 8;
  Put32(m.bytes, ix + 8 + 12, (uint32_t)movi);
  for (int f = 0; f < 2; ++f) {
    const size_t frame = m.At("RIFF/movi/00db#" + std::to_string(f));
    Put32(m.bytes, ix + 8 + 24 + 8 * f, (uint32_t)(frame + 8 - movi));
    Put32(m.bytes, ix + 8 + 24 + 8 * f + 4, 128);
  }
  const size_t indx = m.At("RIFF/hdrl/strl/indx");
  Put32(m.bytes, indx + 8 + 24, (uint32_t)ix);
  Put32(m.bytes, indx + 8 + 24 + 8, 8 + 24 + 16);
  Put32(m.bytes, indx + 8 + 24 + 12, 2);
}

struct Damage {
  const char* what;
  std::function<void(Movie&)> make;
};

// Each fault as the platform's AVIFile meets it, and what it did before the walk.
const std::vector<Damage>& DamagedMovies() {
  static const std::vector<Damage> cases = {
      // Its chunk search adds the padded size to a 32-bit position: 4 GB less 8 brings it
      // back to the same chunk, for ever.
      {"a chunk before the form that claims 4 GB",
       [](Movie& m) {
         const Bytes junk = Chunk("JUNK", Bytes(8));
         m.bytes.insert(m.bytes.begin(), junk.begin(), junk.end());
         Put32(m.bytes, 4, 0xFFFFFFF8u);
       }},
      // An unknown chunk is copied aside into a block of its size plus 8: 4 GB less 8 makes
      // that block empty, and the whole rest of the file is read into it.
      {"an unknown chunk in the header list that claims 4 GB",
       [](Movie& m) { m.Append("RIFF/hdrl", Chunk("vprp", Bytes(8))); m.SetSize("RIFF/hdrl/vprp", 0xFFFFFFF8u); }},
      {"the form longer than the file", [](Movie& m) { m.bytes.resize(m.bytes.size() - 100); }},
      {"a list too short for its type", [](Movie& m) { m.Append("RIFF/hdrl", Chunk("LIST", Bytes(2))); }},
      {"a main header shorter than its record", [](Movie& m) { m.Resize("RIFF/hdrl/avih", 48); }},
      // The second stream's list is the padding after the first: no stream is made for it,
      // and the reader then uses the stream it never made.
      {"two streams counted and one listed",
       [](Movie& m) { m.Set("RIFF/hdrl/avih", 24, 2); m.Append("RIFF/hdrl", Chunk("JUNK", Bytes(16))); }},
      {"a stream header shorter than its record", [](Movie& m) { m.Resize("RIFF/hdrl/strl/strh", 48); }},
      {"a stream format shorter than a bitmap header", [](Movie& m) { m.Resize("RIFF/hdrl/strl/strf", 24); }},
      {"a bitmap header longer than its format", [](Movie& m) { m.Set("RIFF/hdrl/strl/strf", 0, 4000); }},
      {"256 colours in a format that holds 16", [](Movie& m) { m.Resize("RIFF/hdrl/strl/strf", 40 + 16 * 4); }},
      {"a frame larger than the movie", [](Movie& m) { m.Set("RIFF/hdrl/strl/strf", 4, 0x7FFFFFF); }},
      // The name is read up to its zero byte, wherever that is.
      {"a stream name without its end", [](Movie& m) { m.Append("RIFF/hdrl/strl", Chunk("strn", Text("name"))); }},
      // The index check lets a stream number one past the last through, to a stream that
      // does not exist.
      {"an index entry of a stream that does not exist", [](Movie& m) { Put32(m.bytes, m.Entry(1), Tag("01db")); }},
      {"an index entry outside the movie list", [](Movie& m) { Put32(m.bytes, m.Entry(1) + 8, 0x100000); }},
      // Without an index the reader walks the movie list, with the same check.
      {"a movie chunk of a stream that does not exist, without an index",
       [](Movie& m) { m.Set("RIFF/hdrl/avih", 12, 0); m.SetId("RIFF/movi/00db#1", "01db"); }},
      // A frame stored as it is drawn is handed on in a buffer as large as the largest chunk.
      {"a frame chunk shorter than a frame",
       [](Movie& m) { m.Resize("RIFF/movi/00db#1", 16); Put32(m.bytes, m.Entry(1) + 12, 16); }},
      // The table of a stream's chunks is made as long as the stream header says.
      {"a stream 4 billion frames long", [](Movie& m) { m.Set("RIFF/hdrl/strl/strh", 32, 0xFFFFFFFFu); }},
      // Fixed-size samples are read across chunks up to the stream's length.
      {"a video sample size that is not one chunk", [](Movie& m) { m.Set("RIFF/hdrl/strl/strh", 44, 39936); }},
      // The table of palette changes is one entry short every 16 changes.
      {"sixteen palette changes", [](Movie& m) {
         Bytes entries;
         for (int i = 0; i < 16; ++i) {
           Bytes e(16);
           Put32(e, 0, Tag("00pc"));
           Put32(e, 8, 4);
           Put32(e, 12, 4);
           entries.insert(entries.end(), e.begin(), e.end());
         }
         const size_t end = m.At("RIFF/idx1") + 8 + Get32(m.bytes, m.At("RIFF/idx1") + 4);
         m.bytes.insert(m.bytes.begin() + end, entries.begin(), entries.end());
         Put32(m.bytes, m.At("RIFF/idx1") + 4, Get32(m.bytes, m.At("RIFF/idx1") + 4) + 256);
         Put32(m.bytes, 4, Get32(m.bytes, 4) + 256);
       }},
      {"a super index entry past the file",
       [](Movie& m) { AddOpenDmlIndexes(m); m.Set("RIFF/hdrl/strl/indx", 24, 0x7FFFFFF0); }},
      {"a standard index entry outside the movie lists",
       [](Movie& m) { AddOpenDmlIndexes(m); m.Set("RIFF/movi/ix00", 24 + 8, 0x7FFFFFF0); }},
  };
  return cases;
}

class RiffWalk : public Riffconv {
 protected:
  std::string Make(const std::function<void(Movie&)>& make, const std::string& name = "damaged.avi") {
    Movie m = SoundMovie();
    make(m);
    return Write(name, m.bytes);
  }
  // Every command that reads the file refuses it with code 1, writing nothing.
  void ExpectRefused(const std::string& path) {
    XTNDPicture info = {};
    char name[64] = "?";
    EXPECT_EQ(0, Information(path, &info, nullptr, name));
    EXPECT_EQ(1, request.error);
    EXPECT_STREQ("?", name);
    uint32_t flags = 0;
    EXPECT_EQ(0, FileType(path, flags));
    EXPECT_EQ(1, request.error);
    HostPicture picture;
    EXPECT_EQ(0, Read(path, picture));
    EXPECT_EQ(1, request.error);
    EXPECT_EQ(0, picture.allocations);
  }
  // The first frame reads: grey 0 everywhere, 16 × 8.
  void ExpectRead(const std::string& path) {
    HostPicture picture;
    EXPECT_EQ(1, Read(path, picture));
    EXPECT_EQ(0, request.error);
    EXPECT_EQ(16u, picture.record.width);
    EXPECT_EQ(8u, picture.record.height);
    EXPECT_TRUE(xtdtest::Near(xtdtest::PixelAt(picture, 15, 7), 0, 0, 0, 0));
    uint32_t flags = 0;
    EXPECT_EQ(1, FileType(path, flags));
    EXPECT_EQ(0x4000004u, flags);
  }
};

TEST_F(RiffWalk, TheSoundMovieReads) {
  ASSERT_TRUE(host.Loaded());
  ExpectRead(Make([](Movie&) {}));
}

TEST_F(RiffWalk, DamagedMoviesAreRefused) {
  ASSERT_TRUE(host.Loaded());
  for (const Damage& d : DamagedMovies()) {
    SCOPED_TRACE(d.what);
    ExpectRefused(Make(d.make));
  }
}

// What the format allows beside the frames is skipped by its size or read as it should be.
TEST_F(RiffWalk, WhatTheFormatAllowsStillReads) {
  ASSERT_TRUE(host.Loaded());
  const Damage cases[] = {
      {"padding in the header list and after the movie list",
       [](Movie& m) { m.Append("RIFF/hdrl", Chunk("JUNK", Bytes(100))); m.InsertBefore("RIFF/idx1", Chunk("JUNK", Bytes(30))); }},
      {"an unknown chunk of odd size in the stream list, with its pad byte",
       [](Movie& m) { m.Append("RIFF/hdrl/strl", Chunk("vprp", Bytes(7))); }},
      {"an information list before the header list",
       [](Movie& m) {
         Bytes info = Text("INFO");
         const Bytes software = Chunk("ISFT", Text("suite"));
         info.insert(info.end(), software.begin(), software.end());
         m.InsertBefore("RIFF/hdrl", Chunk("LIST", info));
       }},
      {"a stream name", [](Movie& m) { m.Append("RIFF/hdrl/strl", Chunk("strn", Bytes{'n', 'a', 'm', 'e', 0})); }},
      {"padding at the end of the movie list", [](Movie& m) { m.Append("RIFF/movi", Chunk("JUNK", Bytes(40))); }},
      {"OpenDML indexes", AddOpenDmlIndexes},
      {"a fixed sample size of one frame", [](Movie& m) { m.Set("RIFF/hdrl/strl/strh", 44, 128); }},
      {"a few bytes after the form", [](Movie& m) { m.bytes.insert(m.bytes.end(), 5, 0); }},
      {"a colour count beyond the depth, with a whole table", [](Movie& m) { m.Set("RIFF/hdrl/strl/strf", 32, 1000); }},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRead(Make(c.make));
  }
}

// Every refusal, a failure after the stream opened, one of a Cinepak frame and one after a
// decompressor drew the frame leave no handle, GDI object or window behind, and no file
// held open (AVIFile keeps a file open while a stream or a frame getter of it lives).
TEST_F(RiffWalk, RefusalsLeaveNothingOpen) {
  ASSERT_TRUE(host.Loaded());
  std::vector<std::string> paths;
  for (size_t i = 0; i < DamagedMovies().size(); ++i)
    paths.push_back(Make(DamagedMovies()[i].make, "damaged" + std::to_string(i) + ".avi"));
  const std::vector<unsigned char> fixture = suitetest::ReadAll(xtdtest::MovieFixture("cinepak.avi"));
  Movie cinepak{Bytes(fixture.begin(), fixture.end())};
  const std::string decompressed = Write("cinepak.avi", cinepak.bytes);
  cinepak.bytes[cinepak.At("RIFF/movi/00dc#0") + 8 + 8] = 0x40;  // 64 strips and more
  paths.push_back(Write("cinepak-damaged.avi", cinepak.bytes));
  auto round = [&] {
    for (const std::string& p : paths) {
      XTNDPicture info = {};
      Information(p, &info, nullptr);
      HostPicture picture;
      Read(p, picture);
      EXPECT_EQ(1, request.error) << p;
    }
    HostPicture picture;
    Read(xtdtest::MovieFixture("mpeg4.avi"), picture);  // no decompressor: the getter fails
    HostPicture failing;
    failing.failAllocation = true;
    Read(decompressed, failing);  // fails after the Cinepak decompressor drew the frame
    EXPECT_EQ(4, request.error);
  };
  round();  // libraries and their caches settle
  DWORD handles = 0, afterHandles = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles);
  const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  for (int i = 0; i < 3; ++i) round();
  GetProcessHandleCount(GetCurrentProcess(), &afterHandles);
  EXPECT_EQ(handles, afterHandles);
  EXPECT_EQ(gdi, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
  EXPECT_EQ(user, GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
  paths.push_back(decompressed);
  for (const std::string& p : paths) EXPECT_TRUE(DeleteFileA(p.c_str())) << p;
}

// Every AVI fixture of the movie plug-ins passes the walk: its video stream opens and its
// format is described, whether or not a decompressor for its frames is installed.
TEST_F(RiffWalk, EveryMovieFixtureOpens) {
  ASSERT_TRUE(host.Loaded());
  for (const char* name : {"raw24.avi", "raw32.avi", "raw16.avi", "pal8.avi", "cinepak.avi", "msvideo1.avi",
                           "mjpeg.avi", "mpeg4.avi"}) {
    SCOPED_TRACE(name);
    XTNDPicture info = {};
    EXPECT_EQ(1, Information(xtdtest::MovieFixture(name), &info, nullptr));
    EXPECT_EQ(0, request.error);
    EXPECT_EQ(64u, info.width);
    EXPECT_EQ(48u, info.height);
  }
}

// AVI files ffmpeg writes with its usual options (written when the build is set up, by
// write-ffmpeg-movies.sh, only where ffmpeg is installed): every one passes the walk and
// opens; those whose frames the platform can decompress give their first frame.
TEST_F(RiffWalk, MoviesWrittenByFfmpegRead) {
  ASSERT_TRUE(host.Loaded());
  WIN32_FIND_DATAA found;
  ScopedFindHandle find(FindFirstFileA("ffmpeg-movies\\*.avi", &found));
  if (!find) GTEST_SKIP() << "ffmpeg was not installed when the build was set up: no movies written by it to read";
  int movies = 0;
  do {
    const std::string name = found.cFileName, path = "ffmpeg-movies\\" + name;
    SCOPED_TRACE(name);
    ++movies;
    XTNDPicture info = {};
    EXPECT_EQ(1, Information(path, &info, nullptr));
    EXPECT_EQ(0, request.error);
    EXPECT_GE(info.width, 64u);
    if (name.rfind("d-", 0) == 0) {
      HostPicture picture;
      EXPECT_EQ(1, Read(path, picture));
      EXPECT_EQ(0, request.error);
      EXPECT_EQ(1, picture.allocations);
    }
  } while (FindNextFileA(find.Get(), &found));
  EXPECT_GE(movies, 8);
}

// Cinepak frames as the platform's decompressor would meet them: one fault each in the
// first frame of the Cinepak fixture.
TEST_F(RiffWalk, DamagedCinepakFramesAreRefused) {
  ASSERT_TRUE(host.Loaded());
  const std::vector<unsigned char> fixture = suitetest::ReadAll(xtdtest::MovieFixture("cinepak.avi"));
  // The frame: a 10-byte header, then strips of a 12-byte header and chunks.
  auto firstFrame = [](Movie& m) { return m.At("RIFF/movi/00dc#0") + 8; };
  auto word = [](Movie& m, size_t at, uint16_t v) { m.bytes[at] = (uint8_t)(v >> 8), m.bytes[at + 1] = (uint8_t)v; };
  const Damage cases[] = {
      // The decompressor fills as many codebook entries as the chunk's size allows.
      {"a codebook chunk larger than a codebook",
       [&](Movie& m) { word(m, firstFrame(m) + 10 + 12 + 2, 4 + 261 * 6); }},
      {"strips taller than the picture", [&](Movie& m) { word(m, firstFrame(m) + 10 + 8, 4096); }},
      {"more strips than the decompressor holds", [&](Movie& m) { word(m, firstFrame(m) + 8, 40); }},
      {"a strip past the frame", [&](Movie& m) { word(m, firstFrame(m) + 10 + 2, 0xFFF0); }},
  };
  {
    HostPicture picture;
    EXPECT_EQ(1, Read(Write("cinepak.avi", Bytes(fixture.begin(), fixture.end())), picture));
  }
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.what);
    Movie m{Bytes(fixture.begin(), fixture.end())};
    c.make(m);
    HostPicture picture;
    EXPECT_EQ(0, Read(Write("cinepak.avi", m.bytes), picture));
    EXPECT_EQ(1, request.error);
  }
}

// A file name longer than the stream name AVIFile makes from it: a sound movie, read.
TEST_F(RiffWalk, MoviesWithLongNamesRead) {
  ASSERT_TRUE(host.Loaded());
  std::string japanese;
  for (int i = 0; i < 20; ++i) japanese += "動画表";  // 120 bytes, within the file system's 255
  for (const std::string& name : {std::string(150, 'a') + ".avi", japanese + ".avi"}) {
    SCOPED_TRACE(name);
    ExpectRead(Make([](Movie&) {}, name));
    XTNDPicture info = {};
    EXPECT_EQ(1, Information(temp.File(name), &info, nullptr));
    EXPECT_EQ(16u, info.width);
  }
}

}  // namespace
