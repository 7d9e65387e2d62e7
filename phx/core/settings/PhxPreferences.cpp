/*
 * Holds the program-wide preference records and moves them to and from one sequence of blocks on
 * disk. ResetPreferenceDefaults has to come before ReadPreferences, since the reader leaves a
 * block that the file's version lacks as it finds it. The version code comes from the file head,
 * is refined by two marks in general settings A and then decides which blocks ReadBlocks expects.
 * WriteBlocks writes the newest layout in the same order, so a block added or resized on one side
 * needs the same change on the other. Some blocks live in other modules and are reached through
 * their getters.
 */
#include "phx/core/settings/PhxPreferences.h"

#include <windows.h>

#include <cstring>

#include "phx/core/base/BackupFile.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxFileHead.h"
#include "phx/core/base/PhxFolderSettings.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/base/RecentPaths.h"
#include "phx/core/base/SearchSettingsDefaults.h"
#include "albumbase/ifile.h"
#include "albumbase/ofile.h"
#include "phx/core/settings/ViewerSettings.h"
#include "slidefiles/SlideSettings.h"

namespace {

GeneralSettingsA gGeneralA;
PreferenceBlocks gBlocks;
// Compared by Reach with block numbers from 2 up, so 0 matches none and writing runs through.
int gFailBefore = 0;

// The same value as CW_USEDEFAULT, which lets Windows place and size a window.
constexpr int32_t kSystemChooses = (int32_t)0x80000000u;
constexpr int32_t kPaneStyleKind = 3;
constexpr int32_t kMobileVersion = 1;
// Stored bytes of `fixed` for each printout, indexed by PrintBlockIndex. The reader and the writer
// both take their sizes from here, and a changed size would shift the blocks that follow in
// existing files.
constexpr size_t kPrintFixedSize[5] = {64, 128, 64, 64, 64};
// Texts stored after the fixed bytes, with the same index. Entries of `texts` beyond the count are
// neither read nor written.
constexpr int kPrintTextCount[5] = {1, 1, 4, 4, 2};

// ---- start values --------------------------------------------------------------------

void DefaultGeneralA(GeneralSettingsA& a) {
  // Zero is itself a meaningful start value for some fields: `maximized` 0 means a maximised
  // window, and treePosition 0 puts the tree on the left.
  std::memset(&a, 0, sizeof a);
  a.left = a.top = a.width = a.height = kSystemChooses;
  a.displayFlags = kShowToolBar;
  a.openInRetouch = 1;
  a.monitorInterval = 3000;
  a.partsResolution = 180;
}

// The printouts' blocks in file order: table, image, photo, label, album page.
enum PrintBlockIndex { kTablePrint, kImagePrint, kPhotoPrint, kLabelPrint, kAlbumPrint };

// Copies bytes because the target is a plain byte array, where a cast pointer would have to rely
// on alignment and aliasing.
void PutInt16(uint8_t* at, int16_t v) { std::memcpy(at, &v, 2); }
void PutInt32(uint8_t* at, int32_t v) { std::memcpy(at, &v, 4); }

// Zero, then what each printout starts from on a fresh start.
void DefaultPrint(PrintBlock& p, int index) {
  // Clears the full 128 bytes, although only the image print stores that many; the other printouts
  // store the first 64.
  std::memset(p.fixed, 0, sizeof p.fixed);
  for (std::string& t : p.texts) t.clear();
  if (index == kTablePrint) {
    // Portrait A4 with 30 mm margins (kept in 0.01 mm).
    PutInt16(p.fixed, 1);
    PutInt16(p.fixed + 2, 9);
    // The paper size is in tenths of a millimetre, so 210 x 297 mm becomes 2100 x 2970.
    PutInt16(p.fixed + 4, 2100);
    PutInt16(p.fixed + 6, 2970);
    for (int i = 0; i < 4; ++i) PutInt32(p.fixed + 8 + 4 * i, 3000);
  } else if (index == kImagePrint) {
    // Portrait A4, 30 mm margins, an L-size print (127 x 89 mm) for the given size.
    PutInt16(p.fixed, 1);
    PutInt16(p.fixed + 2, 9);
    PutInt16(p.fixed + 4, 2100);
    PutInt16(p.fixed + 6, 2970);
    // These margins are whole millimetres, unlike the table's: 30 here and 3000 there both mean 30
    // mm.
    for (int i = 0; i < 4; ++i) PutInt32(p.fixed + 8 + 4 * i, 30);
    PutInt32(p.fixed + 56, 127);
    PutInt32(p.fixed + 60, 89);
  } else if (index == kPhotoPrint) {
    p.texts[0] = "汎用紙（縁なし）";
    p.texts[1] = "Ｌ判（４面）";
  } else if (index == kLabelPrint) {
    p.texts[2] = "その他";
    p.texts[3] = "16面ｼｰﾙ";
  } else if (index == kAlbumPrint) {
    // The page number in the footer's centre; the simple category's first layout.
    PutInt32(p.fixed + 16, 2);
    p.texts[0] = "シンプル";
    p.texts[1] = "縦4面(1-2)";
  }
}

// The print service's paper: 91 x 129 mm, upright.
void DefaultPrintService(uint8_t (&block)[68]) {
  std::memset(block, 0, sizeof block);
  // Tenths of a millimetre again: 91 mm is kept as 910.
  PutInt32(block, 910);
  PutInt32(block + 4, 1290);
}

// GIF pictures, no texts, no size limit, and the size not chosen yet (-1: the screen's).
void DefaultHtml(PreferenceBlocks& b) {
  std::memset(b.html, 0, sizeof b.html);
  b.html[0] = 1;
  b.htmlFlag = 0;
  b.htmlValues[0] = b.htmlValues[1] = -1;
}

void DefaultScanner(PreferenceBlocks& b) {
  std::memset(b.scannerSaveType, 0, sizeof b.scannerSaveType);
  std::strcpy(b.scannerSaveType, "JPG");
}

void DefaultPaneStyles(PreferenceBlocks& b) {
  b.paneStyles[0] = PaneStyle();
  b.paneStyles[1] = PaneStyle();
}

// The built-in viewers' defaults as the file holds them.
void DefaultViewerBlock(uint8_t* viewer) {
  ViewerSettingsBlock defaults;
  ResetViewerSettings(defaults);
  EncodeViewerSettings(defaults, viewer);
}

// The batch rename's rules: "PHOTO" numbered from 1 with three digits; the date and the
// time of the picture itself in format 2 inside "(?)".
void DefaultRename(PreferenceBlocks& b) {
  // The zero fill also ends the texts copied in below without their terminators.
  std::memset(b.renameRules, 0, sizeof b.renameRules);
  std::memset(b.renameDate, 0, sizeof b.renameDate);
  std::memset(b.renameTime, 0, sizeof b.renameTime);
  std::memcpy(b.renameRules, "PHOTO", 5);
  const int32_t start = 1, digits = 3, format = 2;
  // The rules block keeps its text in the first 256 bytes, the start number at 256 and the digit
  // count at 260.
  std::memcpy(b.renameRules + 256, &start, 4);
  std::memcpy(b.renameRules + 260, &digits, 4);
  for (uint8_t* stamp : {b.renameDate, b.renameTime}) {
    std::memcpy(stamp + 4, &format, 4);
    std::memcpy(stamp + 8, "(?)", 3);
  }
}

// Indexes into the tool bar's command table, with 255 as the separator. The entries are single
// bytes, so sizeof gives the count: 21 here and 14 for the command bar.
const uint8_t kDefaultToolBar[] = {0, 1, 2, 3, 255, 4, 5, 255, 6, 7, 255, 8, 9, 255, 10, 11, 12, 13, 255, 14, 15};
const uint8_t kDefaultCommandBar[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 23};

void DefaultBars(BarLayoutRecord& r) {
  // ResetBarLayout fills just the counted entries; clearing first keeps stray bytes in the unused
  // slots out of the file.
  std::memset(&r, 0, sizeof r);
  ResetBarLayout(r);
}

}  // namespace

void ResetBarLayout(BarLayoutRecord& r) {
  r.toolCount = sizeof kDefaultToolBar;
  std::memcpy(r.tool, kDefaultToolBar, sizeof kDefaultToolBar);
  r.commandCount = sizeof kDefaultCommandBar;
  std::memcpy(r.command, kDefaultCommandBar, sizeof kDefaultCommandBar);
}

// The counts are checked before the loops, which would otherwise run past the fixed arrays. A tool
// entry of 57 passes, 58 fails and 255 passes as a separator; the command bar has no separator, so
// 255 fails there. Counts of 0 are accepted.
bool IsBarLayoutSound(const BarLayoutRecord& r) {
  if (r.toolCount < 0 || r.toolCount > kToolBarSlots) return false;
  if (r.commandCount < 0 || r.commandCount > kCommandBarSlots) return false;
  for (int32_t i = 0; i < r.toolCount; ++i)
    if (r.tool[i] != kBarSeparator && r.tool[i] >= kToolBarTableSize) return false;
  for (int32_t i = 0; i < r.commandCount; ++i)
    if (r.command[i] >= kCommandBarTableSize) return false;
  return true;
}

bool IsTwainLibraryInstalled() {
  char folder[MAX_PATH] = {};
  const UINT n = ::GetWindowsDirectoryA(folder, sizeof folder);
  // For a buffer that is too small the call returns the size it needs, not 0, so both results have
  // to be ruled out.
  if (n == 0 || n >= sizeof folder) return false;
  std::string path = folder;
  if (!EndsWithBackslash(path.c_str())) path += '\\';
  path += "TWAIN_32.DLL";
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void DefaultPhotoImport(PhotoImportRecord& record) {
  std::memset(&record, 0, sizeof record);
  record.mode = IsTwainLibraryInstalled() ? 1 : 0;
  std::string doc = GetDocFolder();
  // Drops the trailing backslash but spares a drive root: "C:\DOC\" becomes "C:\DOC", while "C:\"
  // has three characters and stays, because "C:" alone means the drive's current folder.
  if (doc.size() > 3 && EndsWithBackslash(doc.c_str())) doc.pop_back();
  // Copies at most 259 bytes; the zero fill above supplies the terminator even when the path is
  // cut.
  std::strncpy(record.destination, doc.c_str(), sizeof record.destination - 1);
}

namespace {

void DefaultMobile(MobileRecord& m) {
  std::memset(&m, 0, sizeof m);
  m.terminal = -1;  // no terminal chosen yet: the dialog starts with the first one
}

// Covers the records in PreferenceBlocks alone. ResetPreferenceDefaults adds general settings A
// and B, the slide settings, the titles and the path lists.
void DefaultBlocks(PreferenceBlocks& b) {
  SetSearchSettingsDefaults(b.search);
  DefaultPrint(b.tablePrint, kTablePrint);
  DefaultPrint(b.imagePrint, kImagePrint);
  DefaultPrint(b.photoPrint, kPhotoPrint);
  DefaultPrint(b.labelPrint, kLabelPrint);
  DefaultPrint(b.albumPrint, kAlbumPrint);
  DefaultPrintService(b.printService);
  DefaultHtml(b);
  DefaultScanner(b);
  DefaultPhotoImport(b.photoImport);
  ResetSimilarSearchSettings(b.similarSearch);
  DefaultPaneStyles(b);
  DefaultRename(b);
  DefaultViewerBlock(b.viewer);
  DefaultBars(b.bars);
  DefaultMobile(b.mobile);
}

// ---- block readers: each keeps its block's start values when the version does not hold
// it, and restores them when its read fails (the failure goes on and ends the reading) ---

template <class Reset, class Body>
void ReadBlock(Reset reset, Body body) {
  // A read can fail after part of the record has been overwritten, so the reset replaces the
  // mixture. The exception must go on, because the position of the next block is then unknown. A
  // plain return from the body counts as success and resets nothing.
  try {
    body();
  } catch (...) {
    reset();
    throw;
  }
}

void ReadPrint(ifile& in, PrintBlock& p, int index, int code) {
  const bool table = index == 0;
  // Before version code 3 the table print is the only printout in the file, and it has no text.
  if (!table && code < 3) return;
  ReadBlock([&] { DefaultPrint(p, index); }, [&] {
    in.Read(p.fixed, kPrintFixedSize[index]);
    if (code < 3) return;
    for (int i = 0; i < kPrintTextCount[index]; ++i) in.ReadString(p.texts[i]);
  });
}

void WritePrint(ofile& out, const PrintBlock& p, int index) {
  out.Write(p.fixed, kPrintFixedSize[index]);
  for (int i = 0; i < kPrintTextCount[index]; ++i) out.WriteString(p.texts[i]);
}

// A list of 260-byte paths of which the program keeps at most `kept`: the read takes the
// first ones, and the position then moves past every path the count announced, so that a
// longer list in a damaged file does not shift the blocks after it.
template <class List>
void ReadPathList(ifile& in, List& list, int code) {
  const int64_t start = in.Tell();
  // Only peeks at the count: the position goes back because the list reads the count itself.
  const int32_t count = in.ReadInt();
  in.Seek(start, 0);
  list.Read(in, code);
  if (count > 0) {
    // The 4 is the count field. With start 1000 and a count of 30, the end is 1000 + 4 + 7800 =
    // 8804. The 64-bit product keeps a huge count from overflowing.
    const int64_t end = start + 4 + (int64_t)count * 260;
    if (end > in.Tell()) in.Seek(end, 0);
  }
}

void ReadPaneStyles(ifile& in, PreferenceBlocks& b, int code) {
  if (code < 3) return;
  ReadBlock([&] { DefaultPaneStyles(b); }, [&] {
    // Kind 2 brings the first style only, kind 3 both; below 2 no style is read and the start
    // values stay.
    const int32_t kind = in.ReadInt();
    const int64_t sizeAt = in.Tell();
    const int32_t size = in.ReadInt();
    if (kind >= 2) in.Read(&b.paneStyles[0], sizeof(PaneStyle));
    if (kind >= 3) in.Read(&b.paneStyles[1], sizeof(PaneStyle));
    // The size is measured from the size field itself, so the seek passes over whatever the
    // section holds beyond the styles read here.
    in.Seek(sizeAt + size, 0);
  });
}

void WritePaneStyles(ofile& out, const PreferenceBlocks& b) {
  out.WriteInt(kPaneStyleKind);
  // Counts its own four bytes as well: 4 + 2 * 30 = 64.
  out.WriteInt(4 + 2 * (int32_t)sizeof(PaneStyle));
  out.Write(b.paneStyles, sizeof b.paneStyles);
}

// Turns three 32-bit flags in each of two 52-byte groups into 0 or 1, at offsets 0, 4 and 12, then
// 52, 56 and 64. A stored 7 becomes 1.
void NormalizeViewerFlags(uint8_t* viewer) {
  for (int v = 0; v < 2; ++v) {
    for (int field : {0, 1, 3}) {
      uint8_t* p = viewer + v * 52 + field * 4;
      int32_t value;
      std::memcpy(&value, p, 4);
      value = value ? 1 : 0;
      std::memcpy(p, &value, 4);
    }
  }
}

void ReadMobile(ifile& in, MobileRecord& m, int code) {
  if (code < 4) return;
  ReadBlock([&] { DefaultMobile(m); }, [&] {
    const int64_t start = in.Tell();
    char tag[4] = {};
    // A file that ends here simply has no mobile section; returning keeps the start values without
    // raising a failure.
    if (in.Remaining() < 4) return;
    in.Read(tag, 4);
    if (std::memcmp(tag, "mobp", 4) != 0) {
      // Without the tag these four bytes are not ours, so the position goes back to where it was.
      in.Seek(start, 0);
      return;
    }
    in.ReadInt();  // the section's version
    // An absolute file position, unlike the relative size in the pane-style section.
    const int32_t end = in.ReadInt();
    in.Read(&m, sizeof m);
    m.reservedFlag = m.reservedFlag ? 1 : 0;
    // A damaged file may leave the folder unterminated: it is cut within its field, never
    // inside a double-byte character.
    const size_t length = strnlen(m.outputFolder, sizeof m.outputFolder);
    if (length == sizeof m.outputFolder) m.outputFolder[sjis::CharStart(m.outputFolder, sizeof m.outputFolder - 1)] = 0;
    in.Seek(end, 0);
  });
}

void WriteMobile(ofile& out, const MobileRecord& m) {
  const int64_t start = out.Tell();
  out.Write("mobp", 4);
  out.WriteInt(kMobileVersion);
  // The 12 bytes are the tag, the version and this field. With the 288-byte record the section
  // ends at start + 300.
  out.WriteInt((int32_t)(start + 12 + sizeof m));
  out.Write(&m, sizeof m);
}

// ---- the whole file ------------------------------------------------------------------

// The version code refined by the layout marks of general settings A.
int RefinedCode(int code) {
  if (code != 3) return code;
  const int32_t m1 = gGeneralA.layoutMark1, m2 = gGeneralA.layoutMark2;
  if (m1 == 4 && m2 == 1) return 4;
  if (m1 != 0 && m2 != 0) return 0;
  return 3;
}

// The order of these reads is the file format. Code 1 holds the search settings, the table print,
// general settings B, the HTML block and the slide settings; codes 2, 3 and 4 add further blocks
// at the places tested below.
void ReadBlocks(ifile& in, int code) {
  PreferenceBlocks& b = gBlocks;
  ReadBlock([&] { SetSearchSettingsDefaults(b.search); }, [&] { in.Read(b.search, sizeof b.search); });
  PrintBlock* prints[5] = {&b.tablePrint, &b.imagePrint, &b.photoPrint, &b.labelPrint, &b.albumPrint};
  for (int i = 0; i < 5; ++i) ReadPrint(in, *prints[i], i, code);
  if (code >= 3) {
    ReadBlock([&] { DefaultPrintService(b.printService); },
              [&] { in.Read(b.printService, sizeof b.printService); });
  }
  ReadBlock([&] { ResetGeneralSettingsB(); }, [&] { in.Read(&GetGeneralSettingsB(), sizeof(GeneralSettingsB)); });
  ReadBlock([&] { DefaultHtml(b); }, [&] {
    in.Read(b.html, sizeof b.html);
    // Older files end the block here, so the flag and the two values keep their start values.
    if (code < 3) return;
    in.Read(&b.htmlFlag, 1);
    b.htmlFlag = b.htmlFlag ? 1 : 0;
    b.htmlValues[0] = in.ReadInt();
    b.htmlValues[1] = in.ReadInt();
  });
  ReadBlock([&] { LoadDefaultSlideSettings(GetDefaultSlideSettings()); },
            [&] { ReadSlideSettings(GetDefaultSlideSettings(), in, code); });
  if (code >= 2) {
    ReadBlock([&] { DefaultScanner(b); }, [&] {
      in.Read(b.scannerSaveType, sizeof b.scannerSaveType);
      // Forces a terminator, since a damaged file may fill the whole field; the two import folders
      // get the same below.
      b.scannerSaveType[sizeof b.scannerSaveType - 1] = 0;
    });
    ReadPathList(in, GetRecentFolders(), code);
    ReadBlock([&] { DefaultPhotoImport(b.photoImport); }, [&] {
      in.Read(&b.photoImport, sizeof b.photoImport);
      b.photoImport.source[sizeof b.photoImport.source - 1] = 0;
      b.photoImport.destination[sizeof b.photoImport.destination - 1] = 0;
    });
    ReadBlock([&] { ResetSimilarSearchSettings(b.similarSearch); },
              [&] { ReadSimilarSearchSettings(in, code, b.similarSearch); });
  }
  ReadPaneStyles(in, b, code);
  if (code >= 3) {
    // The titles live in another module, so the reset builds them in a local array and stores them
    // there.
    ReadBlock([] {
      SlideTitleRecord titles[kSlideTitleCount];
      BuiltInTitleRecords(titles);
      StoreDefaultTitleRecords(titles);
    }, [&] { ReadDefaultTitleRecords(in, code); });
    ReadPathList(in, GetRememberedPaths(), code);
    ReadBlock([&] { DefaultRename(b); }, [&] {
      in.Read(b.renameRules, sizeof b.renameRules);
      in.Read(b.renameDate, sizeof b.renameDate);
      in.Read(b.renameTime, sizeof b.renameTime);
    });
    ReadBlock([&] { DefaultViewerBlock(b.viewer); }, [&] {
      in.Read(b.viewer, sizeof b.viewer);
      NormalizeViewerFlags(b.viewer);
    });
    ReadBlock([&] { ResetBarLayout(b.bars); }, [&] {
      in.Read(&b.bars, sizeof b.bars);
      // The bars index their tables with these bytes: a damaged record must not reach them.
      if (!IsBarLayoutSound(b.bars)) ResetBarLayout(b.bars);
    });
  }
  ReadMobile(in, b.mobile, code);
}

// The numbers follow the order of the blocks, from 2 for general settings A to 23 for the mobile
// section. The exception takes the same way out as a real write error.
void Reach(int block) {
  if (gFailBefore == block) throw PhxException(12002u);
}

void WriteBlocks(ofile& out) {
  const PreferenceBlocks& b = gBlocks;
  common_file_head head;
  MakeFileHeader(&head, kTagPreferences, "");
  head.version = kPreferencesMajor;
  head.type = kPreferencesMinor;
  out.Write(&head, sizeof head);
  Reach(2);
  // Sets the marks in the live record, not in a copy. With them RefinedCode yields 4 on the next
  // read, and without them the mobile section would be ignored.
  gGeneralA.layoutMark1 = 4;
  gGeneralA.layoutMark2 = 1;
  out.Write(&gGeneralA, sizeof gGeneralA);
  Reach(3);
  out.Write(b.search, sizeof b.search);
  const PrintBlock* prints[5] = {&b.tablePrint, &b.imagePrint, &b.photoPrint, &b.labelPrint, &b.albumPrint};
  for (int i = 0; i < 5; ++i) {
    Reach(4 + i);
    WritePrint(out, *prints[i], i);
  }
  Reach(9);
  out.Write(b.printService, sizeof b.printService);
  Reach(10);
  out.Write(&GetGeneralSettingsB(), sizeof(GeneralSettingsB));
  Reach(11);
  out.Write(b.html, sizeof b.html);
  out.Write(&b.htmlFlag, 1);
  out.WriteInt(b.htmlValues[0]);
  out.WriteInt(b.htmlValues[1]);
  Reach(12);
  WriteSlideSettings(GetDefaultSlideSettings(), out);
  Reach(13);
  out.Write(b.scannerSaveType, sizeof b.scannerSaveType);
  Reach(14);
  GetRecentFolders().Write(out);
  Reach(15);
  out.Write(&b.photoImport, sizeof b.photoImport);
  Reach(16);
  WriteSimilarSearchSettings(out, b.similarSearch);
  Reach(17);
  WritePaneStyles(out, b);
  Reach(18);
  WriteDefaultTitleRecords(out);
  Reach(19);
  GetRememberedPaths().Write(out);
  Reach(20);
  out.Write(b.renameRules, sizeof b.renameRules);
  out.Write(b.renameDate, sizeof b.renameDate);
  out.Write(b.renameTime, sizeof b.renameTime);
  Reach(21);
  out.Write(b.viewer, sizeof b.viewer);
  Reach(22);
  out.Write(&b.bars, sizeof b.bars);
  Reach(23);
  WriteMobile(out, b.mobile);
}

}  // namespace

GeneralSettingsA& GetGeneralSettingsA() { return gGeneralA; }
void ResetGeneralSettingsA() { DefaultGeneralA(gGeneralA); }
PreferenceBlocks& GetPreferenceBlocks() { return gBlocks; }

// Start values for a first run and for blocks an older file lacks. Calling it after
// ReadPreferences would discard what was read.
void ResetPreferenceDefaults() {
  DefaultGeneralA(gGeneralA);
  DefaultBlocks(gBlocks);
  ResetGeneralSettingsB();
  LoadDefaultSlideSettings(GetDefaultSlideSettings());
  SlideTitleRecord titles[kSlideTitleCount];
  BuiltInTitleRecords(titles);
  StoreDefaultTitleRecords(titles);
  GetRecentFolders().Clear();
  GetRememberedPaths().Clear();
}

// Never returns 4: a 3.9 head alone cannot tell the two layouts apart, which is left to
// RefinedCode.
int PreferencesVersion(const common_file_head& head) {
  if (head.version == 0 && head.type == 9) return 1;
  if (head.version == 2 && head.type == 2) return 2;
  if (head.version == 3 && head.type == 9) return 3;
  return 0;
}

std::string GetPreferencesPath() {
  PathParts program = SplitPath(GetProgramFilePath().c_str());
  // Joins the parts without a separator, so the folder must end in a backslash.
  return GetDocFolder() + program.name + ".PRF";
}

void ReadPreferences(const char* path) {
  if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
  try {
    ifile in(path);
    common_file_head head;
    in.Read(&head, sizeof head);
    if (!IsOwnFileHeader(&head, kTagPreferences)) return;
    int code = PreferencesVersion(head);
    if (code == 0) return;
    ReadBlock([] { ResetGeneralSettingsA(); }, [&] { in.Read(&gGeneralA, sizeof gGeneralA); });
    // Must follow the read above, because it looks at the marks just loaded into gGeneralA.
    code = RefinedCode(code);
    if (code == 0) return;
    ReadBlocks(in, code);
  } catch (...) {
    // A short or damaged file: what was read stays, the rest keeps its start values.
  }
}

bool WritePreferences(const char* path) {
  // Asked before ofile opens the path; later a new file could not be told from an old one.
  bool hadFile = GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
  try {
    // Declared before the output file, so on an exception the output is destroyed first and the
    // guard then acts on the path.
    BackupFile guard(path);
    {
      ofile out(path);
      WriteBlocks(out);
      // Comes before Commit, so an exception from flushing still finds the guard uncommitted.
      out.Flush();
    }
    guard.Commit();
    return true;
  } catch (...) {
    // The guard has put the old file back; a file that did not exist before is not left
    // half written for the next start to read.
    if (!hadFile) DeleteFileA(path);
    return false;
  }
}

void SetPreferencesWriteFailureBefore(int block) { gFailBefore = block; }
