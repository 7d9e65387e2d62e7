// The older photo catalog written from its layout, for the tests of its import: the album
// list "ZKB.QAK", the sub-folder list "ZKB.QRZ" (two groups, 2 "人物" and 3 "風景") and one
// "ZKB%05X.QAN" entry file per album with entries (8-bit 4 x 2 thumbnails, packed or not,
// a memo and a keyword each).
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "phx/core/base/PathInfo.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/ofile.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/OlderCatalog.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/catalog/PhxKeyword.h"

namespace catalogtest {

// One photo of an older album. flags goes into the stored record unchanged; with kZkbNoThumbnail
// set no thumbnail is written and packing has no effect.
struct OlderEntry {
  std::string name;
  uint32_t flags = 0;
  int32_t packing = 1;  // of the thumbnail, when it has one
  std::string memo;
  std::string keyword;
};

// One album of the list. kind 1 is written without a folder path, sub refers to a group number in
// ZKB.QRZ (0 matches neither), and id names the album's entry file.
struct OlderAlbum {
  uint16_t kind;
  uint16_t sub;
  std::string name;
  std::string folder;
  int32_t id;
  std::vector<OlderEntry> entries;
};

// The version is set after MakeFileHeader has filled the head, so a test can store a version that
// the reader refuses.
inline void Head(ofile& out, const char* kind, uint16_t version = 1) {
  common_file_head head;
  MakeFileHeader(&head, kind, nullptr);
  head.version = version;
  out.Write(&head, sizeof head);
}

// Writes count placeholders and returns where the table starts.
inline int64_t Table(ofile& out, int count) {
  out.WriteInt(count);
  const int64_t at = out.Tell();
  for (int i = 0; i < count; ++i) out.WriteInt(0);
  return at;
}

// Stores value as table entry index and returns to the old position, so the caller keeps
// appending. Entries are 4 bytes wide: index 2 lies at table + 8.
inline void Patch(ofile& out, int64_t table, int index, int64_t value) {
  const int64_t here = out.Tell();
  out.Seek(table + 4 * index, 0);
  out.WriteInt(static_cast<int32_t>(value));
  out.Seek(here, 0);
}

// A 4 x 2 8-bit thumbnail of three colours, pixels 0,1,2,1 / 2,1,0,1.
inline void WriteThumbnail(ofile& out, int32_t packing) {
  ThumbnailHeader h{};
  h.width = 4;
  h.height = 2;
  h.bitsPerPixel = 8;
  h.paletteEntries = 3;
  h.rowBytes = 4;
  h.packing = packing;
  const uint8_t pixels[8] = {0, 1, 2, 1, 2, 1, 0, 1};
  std::vector<uint8_t> raw(pixels, pixels + 8);
  const int64_t start = out.Tell();
  // The header goes out twice. This first write reserves its place, because packedSize is known
  // only after the pixels are written; the second overwrites it with the size filled in.
  out.Write(&h, sizeof h);
  // These become palette entries 0 to 2: black, pure red and pure green, the low byte being red.
  for (uint32_t c : {0x000000u, 0x0000FFu, 0x00FF00u}) out.WriteUInt(c);
  // Only packing 1 really packs. With another value, such as 2, the 8 bytes go out plain under a
  // header naming that packing.
  h.packedSize = packing == 1 ? WritePackedBytes(out, raw.data(), raw.size()) : 8;
  if (packing != 1) out.Write(raw.data(), raw.size());
  const int64_t end = out.Tell();
  out.Seek(start, 0);
  out.Write(&h, sizeof h);
  out.Seek(end, 0);
}

// Each entry is its record, the thumbnail unless flagged off, the memo, then the keywords. Nothing
// marks a left-out thumbnail but the record's flag.
inline void WriteIconFile(const std::string& path, const std::vector<OlderEntry>& entries) {
  ofile out(path.c_str());
  Head(out, "PHXICON ");
  const int64_t table = Table(out, static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    // The offset is taken before the record is written, so the table points at the record's first
    // byte.
    Patch(out, table, static_cast<int>(i), out.Tell());
    ZkbEntryRecord r{};
    r.flags = entries[i].flags;
    // The record starts zeroed and at most size - 1 bytes are copied, so a long name is cut but
    // still terminated.
    std::strncpy(r.name, entries[i].name.c_str(), sizeof r.name - 1);
    r.fileSize = 1234;
    // DOS date and time of 14 July 2020, 23:30:00. The hour is late enough that conversion to a
    // zone well ahead of universal time changes the date too.
    r.date = static_cast<uint16_t>(((2020 - 1980) << 9) | (7 << 5) | 14);
    r.time = static_cast<uint16_t>((23 << 11) | (30 << 5));
    r.width = 640;
    r.height = 480;
    r.resolution = 300;
    r.colorType = 3;
    r.bitsPerPixel = 24;
    out.Write(&r, sizeof r);
    if (!(r.flags & kZkbNoThumbnail)) WriteThumbnail(out, entries[i].packing);
    out.WriteString(entries[i].memo);
    PhxKeyword keywords;
    keywords.Add(entries[i].keyword);
    WriteKeywords(out, keywords);
  }
  out.Flush();
}

// listKind and version reach only the head of ZKB.QAK; the other files stay valid. The folder is
// given without a closing backslash, since one is added here.
inline void WriteOlderCatalog(const std::string& folder, const std::vector<OlderAlbum>& albums, const char* listKind = "PHXCTLG ",
                       uint16_t version = 1) {
  {
    ofile out((folder + "\\ZKB.QAK").c_str());
    Head(out, listKind, version);
    std::vector<uint8_t> info(128, 0);
    out.Write(info.data(), info.size());
    const int64_t table = Table(out, static_cast<int>(albums.size()));
    for (size_t i = 0; i < albums.size(); ++i) {
      Patch(out, table, static_cast<int>(i), out.Tell());
      ZkbAlbumRecord r{};
      r.kind = albums[i].kind;
      r.subFolder = albums[i].sub;
      std::strncpy(r.name, albums[i].name.c_str(), sizeof r.name - 1);
      r.id = albums[i].id;
      out.Write(&r, sizeof r);
      // A record of kind 1 is followed directly by the next record, with no path between them.
      if (r.kind != 1) PathInfo(albums[i].folder.c_str(), true).Write(out);
    }
    out.Flush();
  }
  {
    ofile out((folder + "\\ZKB.QRZ").c_str());
    Head(out, "ZKSUBFLD");
    const int64_t table = Table(out, 2);
    const std::pair<uint16_t, const char*> subs[] = {{2, "人物"}, {3, "風景"}};
    for (int i = 0; i < 2; ++i) {
      Patch(out, table, i, out.Tell());
      ZkbSubGroupRecord r{};
      r.number = subs[i].first;
      out.Write(&r, sizeof r);
      out.WriteString(subs[i].second);
    }
    out.Flush();
  }
  for (const OlderAlbum& a : albums) {
    // An album without entries gets no entry file at all, not an empty one.
    if (a.entries.empty()) continue;
    char name[32];
    // The id is written as five hex digits: id 4 gives ZKB00004.QAN.
    std::snprintf(name, sizeof name, "\\ZKB%05X.QAN", static_cast<unsigned>(a.id));
    WriteIconFile(folder + name, a.entries);
  }
}

}  // namespace catalogtest
