/*
 * Prepares the files a send hands over and keeps the folder they are staged in. CreateSendFiles
 * picks the class for a kind; its Run gathers paths in files_, either entry by entry through
 * AddItem or as one sheet for the whole selection. A staged file gets its name from StagedPath, is
 * written, and is then entered in files_ as temporary, which is what lets DeleteTemporaries remove
 * it while a photo's own file stays. Problems collect in errors_ and are shown when Run ends.
 * Confirm comes after Run, since it measures the files listed by then. The staging folder's state
 * is one static record shared by all sends.
 */
#include "phx/output/SendFiles.h"

#include <algorithm>
#include <cstring>

#include "phx/controls/FullColorDC.h"
#include "phx/controls/Progress.h"
#include "phx/core/base/CancelKeyWatch.h"
#include "albumbase/PhxEnvironment.h"
#include "albumbase/PhxException.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/base/PhxTempFile.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/imaging/DrawShapes.h"
#include "albumconverters/ImageFileOps.h"
#include "phx/output/HtmlText.h"
#include "phx/windows/CellDC.h"
#include "phx/windows/PhxCategoryAccess.h"
#include "platform/Sjis.h"
#include "phx/windows/PhxPane.h"

namespace {

constexpr unsigned kStrPreparing = 16004;     // " 送る準備をしています..."
constexpr unsigned kStrListName = 16006;      // "一覧"
constexpr unsigned kStrFailedTitle = 16009;   // "以下の画像が準備できませんでした。"
constexpr unsigned kStrNameColumn = 16010;    // "画像名"
constexpr unsigned kStrTooMany = 16011;       // "選択された画像が多すぎます。"
constexpr unsigned kStrNotPrepared = 16012;   // "\t送る準備ができませんでした。"
constexpr unsigned kStrFileMissing = 16013;   // "ファイルが見つかりません。"
constexpr uint32_t kAskFromKB = 300;
constexpr size_t kMaxNameBytes = 255;

void (*gFailureSink)(PhxErrorLog&) = nullptr;

// An empty path means Start has not run since the last reset. The made flag says that creating the
// folder was tried, not that it worked; owned tells the outcome and turns false for the fall-back.
// The test base survives End.
struct SendFolderState {
  std::string testBase;
  std::string path;
  bool made = false;
  bool owned = true;
};
SendFolderState& SendFolderData() {
  static SendFolderState s;
  return s;
}

// The result ends in a backslash unless it is empty, so callers append names directly. The check
// goes by characters because a double-byte character such as 表 (95 5C) can end in the backslash's
// code.
std::string SendBaseFolder() {
  const SendFolderState& s = SendFolderData();
  if (!s.testBase.empty()) return s.testBase;
  std::string base = GetProgramFolder();
  if (!base.empty() && !sjis::EndsWith(base.c_str(), '\\')) base += '\\';
  return base;
}

// The byte length of text cut to at most `limit` bytes without splitting a character.
size_t CutToCharacters(const std::string& text, size_t limit) {
  return sjis::WholeCharsLength(text.data(), text.size(), limit);
}

std::string SendText(unsigned id) { return LoadMessageText(id); }

// A plain file of that name does not count, so Path then tries to create the folder, fails and
// falls back.
bool IsSendFolder(const std::string& path) {
  const DWORD a = ::GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void XTND_CALL SendStepProgress(int32_t done, int32_t total) { Progress::Step(done, total); }

// Follows entry, album and catalog and gives null as soon as one is missing. Callers must test the
// result: WriteRecord logs a failure, the thumbnail sheet tries its next entry.
XTDList* SendFormatsOf(PhxItemInfo* entry) {
  PhxCategory* album = entry ? entry->Album() : nullptr;
  return album && album->Catalog() ? album->Catalog()->Formats() : nullptr;
}

}  // namespace

// ---- the staging folder -------------------------------------------------------------------

void SendFolder::Start() {
  PhxTempFile::MarkFirstUse();
  SendFolderState& s = SendFolderData();
  // Notes where the folder will be without creating it; Path does that when it is first asked.
  s.path = SendBaseFolder() + "Tmp\\PhxSend\\";
  s.made = false;
  s.owned = true;
}

// The reference returned is to the shared state, so End and SetBaseForTesting change the text
// behind it; copy it to keep it.
const std::string& SendFolder::Path() {
  SendFolderState& s = SendFolderData();
  if (s.path.empty()) Start();
  if (!s.made) {
    // Set before the attempt, so a failure is remembered too and later calls return the fall-back
    // without trying again, until Start, End or a new test base resets it.
    s.made = true;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    const std::string tmp = SendBaseFolder() + "Tmp";
    const std::string send = tmp + "\\PhxSend";
    // CreateDirectoryA makes one level at a time, so Tmp has to exist before PhxSend is tried.
    const bool ok = (IsSendFolder(tmp) || ::CreateDirectoryA(tmp.c_str(), &inherit)) &&
                    (IsSendFolder(send) || ::CreateDirectoryA(send.c_str(), &inherit));
    if (ok) {
      s.path = send + "\\";
    } else {
      s.path = SendBaseFolder();
      s.owned = false;
    }
  }
  return s.path;
}

// Also true before Path has tried to make the folder; the answer means something after the first
// call of Path.
bool SendFolder::Owned() { return SendFolderData().owned; }

void SendFolder::End() {
  SendFolderState& s = SendFolderData();
  // A folder that was never made holds nothing of ours, and the fall-back is never cleaned.
  if (s.owned && !s.path.empty()) {
    // CleanUp gets the folder without its closing backslash.
    const std::string folder = sjis::EndsWith(s.path.c_str(), '\\') ? s.path.substr(0, s.path.size() - 1) : s.path;
    if (IsSendFolder(folder)) PhxTempFile::CleanUp(folder.c_str());
  }
  // The empty path makes the next call of Path run Start again.
  s.path.clear();
  s.made = false;
  s.owned = true;
}

// "Tmp\PhxSend\" is made below this folder. An empty name is kept empty rather than turned into
// "\", because emptiness is the sign that the program folder applies.
void SendFolder::SetBaseForTesting(const std::string& folder) {
  SendFolderState& s = SendFolderData();
  s.testBase = folder.empty() || sjis::EndsWith(folder.c_str(), '\\') ? folder : folder + "\\";
  s.path.clear();
  s.made = false;
  s.owned = true;
}

// ---- staged names ---------------------------------------------------------------------------

void StagedPath::Set(const std::string& fileName) {
  count_ = 0;
  path_ = SendFolder::Path() + fileName;
  alternative_.clear();
}

// Each name is built from the first choice, not from the previous alternative, so a.JPG is
// followed by a2.JPG and a3.JPG, not a23.JPG. The count starts at 0, which is why the number is
// one more than the raised count.
void StagedPath::Next() {
  ++count_;
  const std::string number = std::to_string(count_ + 1);
  const size_t slash = sjis::LastIndexOf(path_.c_str(), '\\');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path_.find_last_of('.');
  // A dot in front of the name belongs to a folder, so such a name counts as having no extension
  // and the number goes to its end.
  if (dot == std::string::npos || dot < nameStart) dot = path_.size();
  const std::string base = path_.substr(nameStart, dot - nameStart);
  const size_t keep = CutToCharacters(base, kMaxNameBytes > number.size() ? kMaxNameBytes - number.size() : 0);
  alternative_ = path_.substr(0, nameStart) + base.substr(0, keep) + number + path_.substr(dot);
}

std::string StagedPath::FileName() const { return sjis::FileNameOf(Current()); }

std::string MakeSafeFileName(const std::string& name) {
  std::string safe;
  safe.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // A double-byte character is copied as a pair before the test for forbidden characters, as its
    // second byte can have the code of a backslash or a bar and would be replaced by '_'.
    if (sjis::IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < name.size()) {
      safe += c;
      safe += name[++i];
    } else if (static_cast<unsigned char>(c) < 0x20 || std::strchr("\\/:*?\"<>|", c)) {
      safe += '_';
    } else {
      safe += c;
    }
  }
  // Full-width katakana take two bytes where half-width take one, so the text can grow here and
  // the cut to 255 bytes has to come last.
  safe = ToFullWidthKatakana(safe);
  return safe.substr(0, CutToCharacters(safe, kMaxNameBytes));
}

// A part's name is no file name, so a dot in it stays. For a file a.b.bmp becomes a.b.JPG, and a
// name whose one dot comes first, like ".bmp", is kept whole. Nothing here looks for duplicates;
// callers run MakeUnique next.
void MakeSendTempPath(StagedPath& staged, PhxItemInfo* entry, const char* extension) {
  std::string name = entry->Record().name;
  if (!entry->IsPart()) {
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
  }
  staged.Set(MakeSafeFileName(name) + extension);
}

// Takes the full width first and derives the height: 4000 x 3000 in 640 x 480 gives 640 x 480. It
// enlarges as well, 100 x 50 becoming 640 x 320, so a caller who wants only reduction must compare
// sizes beforehand.
void FitWithin(int32_t w, int32_t h, int32_t maxW, int32_t maxH, int32_t& outW, int32_t& outH) {
  // Products in 64 bits: a camera picture times a maximum passes 32 bits easily enough.
  int64_t fw = maxW, fh = w > 0 ? int64_t(h) * maxW / w : maxH;
  // Too tall at full width, so the height rules instead: 3000 x 4000 would be 640 x 853 and
  // becomes 360 x 480.
  if (fh > maxH) {
    fw = std::min<int64_t>(maxW, h > 0 ? int64_t(w) * maxH / h : maxW);
    fh = maxH;
  }
  outW = int32_t(std::max<int64_t>(1, fw));
  outH = int32_t(std::max<int64_t>(1, fh));
}

// Cell sizes must not be zero. Throws when the entries do not fit, when there are none, or when no
// entry leads to a format list; callers need a handler.
void WriteThumbnailSheet(const char* path, const SelectedItems& selection, int sheetWidth, int sheetHeight,
                         int cellWidth, int cellHeight) {
  const int n = static_cast<int>(selection.Count());
  const int columns = sheetWidth / cellWidth, rowLimit = sheetHeight / cellHeight;
  // These two checks also guard the division below: a cell wider than the sheet gives 0 columns,
  // and then one of them throws whatever the count is.
  if (int64_t(columns) * rowLimit < n) throw PhxException(kStrTooMany);
  if (n == 0) throw PhxException(kStrNotPrepared);
  // Rounded up so that a partly filled row counts: 13 entries in 6 columns give (13 + 5) / 6 = 3
  // rows. The sheet is made only as tall as these rows.
  const int rows = (n + columns - 1) / columns;
  FullColorDC sheet(columns * cellWidth, rows * cellHeight);
  const RECT all{0, 0, columns * cellWidth, rows * cellHeight};
  ::FillRect(sheet, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  XTDList* formats = nullptr;
  for (int i = 0; i < n; ++i) {
    PhxItemInfo* entry = selection.At(static_cast<unsigned>(i));
    // A missing entry leaves its cell white; the others keep their places because the cell follows
    // from the index.
    if (!entry) continue;
    if (!formats) formats = SendFormatsOf(entry);
    entry->EnsureThumbnail();
    // Entry 7 in 6 columns of 96 pixels lies in column 1, row 1, so its cell runs from 96,96 to
    // 192,192.
    const RECT cell{(i % columns) * cellWidth, (i / columns) * cellHeight, (i % columns + 1) * cellWidth,
                    (i / columns + 1) * cellHeight};
    const ImageRecord& thumb = entry->Thumbnail();
    if (thumb.width > 0 && thumb.height > 0) DrawImage(sheet, FitImageRect(thumb, cell), thumb);
  }
  if (!formats) throw PhxException(kStrNotPrepared);
  // The rows are flipped after the last drawing and before the image is taken, the same order as
  // in WriteReduced.
  sheet.FlipRows();
  ImageRecord image;
  sheet.AsImage(image);
  uint32_t options = 0;
  WriteImageFileEx(*formats, path, nullptr, image, &options, 0, SendStepProgress, nullptr);
}

// ---- the send object ----------------------------------------------------------------------

SendFiles::SendFiles() : errors_(true, false) {
  errors_.SetCaption(SendText(kStrFailedTitle).c_str());
  errors_.SetColumnTitles(SendText(kStrNameColumn).c_str(), "");
}

SendFiles::~SendFiles() = default;

// An exception, such as a failed allocation, becomes false, so the caller can log the entry and go
// on. Duplicates are not looked for.
bool SendFiles::AddFile(const std::string& path, bool temporary) {
  try {
    files_.push_back({path, temporary});
    return true;
  } catch (...) {
    return false;
  }
}

void SendFiles::LogFailure(const char* name, const char* text) {
  if (text)
    errors_.AddWithText(name, text);
  else
    errors_.Add(name, kStrNotPrepared);
}

void SendFiles::ShowFailures() {
  if (!errors_.HasSomethingToShow()) return;
  if (gFailureSink)
    gFailureSink(errors_);
  else
    errors_.Show();
  // Emptied after showing, so a second call does not repeat the same failures.
  errors_.Clear();
}

// Case is ignored because Windows file names ignore it: A.JPG and a.jpg would be one file in the
// staging folder.
bool SendFiles::Contains(const std::string& path) const {
  for (const Element& e : files_)
    if (::lstrcmpiA(e.path.c_str(), path.c_str()) == 0) return true;
  return false;
}

// The list itself is not shortened, so afterwards it still names files that are gone.
void SendFiles::DeleteTemporaries() {
  for (const Element& e : files_)
    if (e.temporary) ::DeleteFileA(e.path.c_str());
}

// Each file is rounded up to whole kilobytes, so 1 byte counts as 1 and 1025 bytes as 2. A file
// that cannot be queried adds nothing, and a sum beyond 32 bits stays at the largest value.
uint32_t SendFiles::TotalSizeInKB() const {
  uint64_t total = 0;
  for (const Element& e : files_) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(e.path.c_str(), GetFileExInfoStandard, &data)) continue;
    const uint64_t bytes = (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    total += (bytes + 1023) / 1024;
  }
  return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
}

std::string SendFiles::JoinPaths(bool shortForm) const {
  std::string joined;
  for (const Element& e : files_) {
    std::string path = e.path;
    if (shortForm || files_.size() > 1) {
      char shortPath[MAX_PATH] = {};
      const DWORD n = ::GetShortPathNameA(e.path.c_str(), shortPath, sizeof shortPath);
      // The call returns 0 on failure and the size it needs when the buffer is too small; in both
      // cases the long path is kept.
      if (n > 0 && n < sizeof shortPath) path = shortPath;
    }
    if (!joined.empty()) joined += ' ';
    joined += path;
  }
  return joined;
}

// Two files a and b give a, NUL, b, NUL, NUL; no files give a single NUL. Callers must go by the
// string's size, since its text as a C string ends after the first path.
std::string SendFiles::MakeDoubleNulList() const {
  std::string list;
  for (const Element& e : files_) {
    list += e.path;
    list += '\0';
  }
  list += '\0';
  return list;
}

// Returns the index of the next entry whose file is there, or the count when none is left. Entries
// passed over are logged as missing, so a caller must go on from the index after the result or
// they would be logged twice.
size_t SendFiles::NextUsableItem(const SelectedItems& items, size_t start) {
  const size_t count = items.Count();
  for (size_t i = start; i < count; ++i) {
    PhxItemInfo* entry = items.At(static_cast<unsigned>(i));
    if (entry && entry->CheckReachable(false) && entry->FileExists()) return i;
    if (entry) errors_.Add(entry->Record().name, kStrFileMissing);
  }
  return count;
}

void SendFiles::MakeUnique(StagedPath& staged) const {
  while (Contains(staged.Current())) staged.Next();
}

// False means the failure is already logged. Whatever the writer throws passes through to the
// handlers in WritePicture and WriteReduced.
bool SendFiles::WriteRecord(const std::string& path, PhxItemInfo* entry, const ImageRecord& image) {
  XTDList* formats = SendFormatsOf(entry);
  if (!formats) {
    LogFailure(entry->Record().name);
    return false;
  }
  WriteImageFile(*formats, path.c_str(), nullptr, image, 0, nullptr, nullptr);
  return true;
}

// Logs its own failures, with the exception's text where there is one, so callers that get false
// must not log again.
bool SendFiles::WritePicture(const std::string& path, PhxItemInfo* entry) {
  try {
    ScopedImage picture;
    entry->LoadPictureQuiet(*picture, 0);
    return WriteRecord(path, entry, *picture);
  } catch (const std::exception& e) {
    LogFailure(entry->Record().name, ExceptionText(e).c_str());
  } catch (...) {
    LogFailure(entry->Record().name);
  }
  return false;
}

bool SendFiles::Run(PhxPane& pane) {
  bool result = false;
  try {
    const SelectedItems items(&pane);
    const size_t count = items.Count();
    if (count > 0) {
      Progress progress(SendText(kStrPreparing).c_str(), static_cast<int>(count));
      bool cancelled = false;
      for (size_t i = NextUsableItem(items, 0); i < count; i = NextUsableItem(items, i + 1)) {
        // The result is not used: an entry that fails has been logged and the rest still go.
        AddItem(items.At(static_cast<unsigned>(i)));
        Progress::Step(static_cast<int>(i + 1), static_cast<int>(count));
        // Esc is looked at after each entry, and it discards the whole send, including the
        // temporary files already written.
        if (CancelKeyPressed()) {
          cancelled = true;
          break;
        }
      }
      if (!files_.empty()) {
        if (cancelled) DeleteTemporaries();
        result = !cancelled;
      }
    }
  } catch (...) {
    result = false;
  }
  // The progress object's block has ended by now, so the failures are shown after it is gone.
  ShowFailures();
  return result;
}

// Prepares nothing; the kinds that work entry by entry override it, and the sheet kind, which
// works on the whole pane, keeps this one.
bool SendFiles::AddItem(PhxItemInfo*) { return false; }

// The answers 6 and 7 are the values of IDYES and IDNO. Up to 299 KB nobody is asked. Without a
// question function a larger send is refused. After any answer but 6 here the temporary files are
// gone, so choosing again means preparing anew.
int SendFiles::Confirm(HWND owner, int mode, SendConfirmAsk ask) {
  if (files_.empty()) return 7;
  const uint32_t kb = TotalSizeInKB();
  if (kb < kAskFromKB) return 6;
  const int answer = ask ? ask(owner, static_cast<int>(files_.size()), kb, mode) : 7;
  if (answer != 6) DeleteTemporaries();
  return answer;
}

void SetSendFailureSink(void (*sink)(PhxErrorLog&)) { gFailureSink = sink; }

// ---- the kinds ------------------------------------------------------------------------------

namespace {

// Sends a photo's own file, listed as not temporary so that it is never deleted. True means the
// entry was dealt with, not that a file was added: a part that could not be written gives true as
// well.
class SendFilesFiles : public SendFiles {
 public:
  bool AddItem(PhxItemInfo* entry) override {
    if (!entry) return false;
    bool added;
    if (entry->IsPart()) {
      // A part has no file of its own: it goes as a picture named after it.
      StagedPath staged;
      MakeSendTempPath(staged, entry, ".JPG");
      // Must come before the writing: two parts of the same name would otherwise go to the same
      // path.
      MakeUnique(staged);
      if (!WritePicture(staged.Current(), entry)) return true;
      added = AddFile(staged.Current(), true);
    } else {
      added = AddFile(entry->GetFullPath(), false);
    }
    if (!added) {
      LogFailure(entry->Record().name);
      return false;
    }
    return true;
  }
};

// Writes every photo anew, also one that already fits, so all its files are temporary. Kinds 2 and
// 3 share this class and differ in the maximum they are given.
class SendFilesPictures : public SendFiles {
 public:
  SendFilesPictures(int32_t maxWidth, int32_t maxHeight) : maxWidth_(maxWidth), maxHeight_(maxHeight) {}

  bool AddItem(PhxItemInfo* entry) override {
    if (!entry) return false;
    StagedPath staged;
    MakeSendTempPath(staged, entry, ".JPG");
    MakeUnique(staged);
    int32_t w = 0, h = 0;
    entry->GetPixelSize(w, h);
    // Reduces when either side is too large. Photos within the maximum must not go through
    // FitWithin, which would enlarge them.
    if (w > maxWidth_ || h > maxHeight_) return WriteReduced(entry, staged);
    if (!WritePicture(staged.Current(), entry)) return false;
    if (!AddFile(staged.Current(), true)) {
      LogFailure(entry->Record().name);
      return false;
    }
    return true;
  }

 private:
  bool WriteReduced(PhxItemInfo* entry, const StagedPath& staged) {
    const std::string name = staged.FileName();
    try {
      ScopedImage picture;
      entry->LoadPictureQuiet(*picture, 0);
      // The scale comes from the picture as loaded, not from the entry's pixel size that led here.
      int32_t w = 0, h = 0;
      FitWithin(picture->width, picture->height, maxWidth_, maxHeight_, w, h);
      FullColorDC canvas(w, h);
      const RECT r{0, 0, w, h};
      DrawImage(canvas, r, *picture);
      // Once drawn, the full-size picture is no longer needed, and it is released before the
      // reduced one is written to save memory.
      FreeImage(picture.Get());
      canvas.FlipRows();
      ImageRecord reduced;
      canvas.AsImage(reduced);
      if (!WriteRecord(staged.Current(), entry, reduced)) return false;
      if (!AddFile(staged.Current(), true)) {
        LogFailure(name.c_str());
        return false;
      }
      return true;
    } catch (const std::exception& e) {
      LogFailure(name.c_str(), ExceptionText(e).c_str());
    } catch (...) {
      LogFailure(name.c_str());
    }
    return false;
  }

  int32_t maxWidth_, maxHeight_;
};

// One picture for the whole selection: the thumbnail sheet, or the pane as it draws.
class SendFilesSheet : public SendFiles {
 public:
  explicit SendFilesSheet(bool asPaneDraws) : asPaneDraws_(asPaneDraws) {}

  // Takes the place of the loop over entries, so there is no look at Esc and the outcome is one
  // file or none. The staged name is declared outside the try block because the handlers log under
  // it.
  bool Run(PhxPane& pane) override {
    bool result = false;
    StagedPath staged;
    try {
      staged.FromName(SendText(kStrListName), ".JPG");
      Progress progress(SendText(kStrPreparing).c_str(), 1);
      if (asPaneDraws_) {
        if (pane.SaveThumbnailSheet(staged.Current().c_str()) && AddFile(staged.Current(), true))
          result = true;
        else
          LogFailure(staged.FileName().c_str());
      } else {
        const SelectedItems items(&pane);
        // A selection that is empty or too large for the sheet arrives in the handler below as an
        // exception, and its text goes into the list of failures.
        WriteThumbnailSheet(staged.Current().c_str(), items);
        result = AddFile(staged.Current(), true);
      }
    } catch (const std::exception& e) {
      LogFailure(staged.FileName().c_str(), ExceptionText(e).c_str());
    } catch (...) {
      LogFailure(staged.FileName().c_str());
    }
    ShowFailures();
    return result;
  }

 private:
  bool asPaneDraws_;
};

}  // namespace

// The maximum sizes are ignored by kinds 0, 1 and 4. An unknown kind gives null, which the caller
// must test before calling Run.
std::unique_ptr<SendFiles> CreateSendFiles(int kind, int32_t maxWidth, int32_t maxHeight) {
  switch (kind) {
    case kSendThumbnails: return std::make_unique<SendFilesSheet>(false);
    case kSendFiles: return std::make_unique<SendFilesFiles>();
    case kSendSmallPictures:
    case kSendLargePictures: return std::make_unique<SendFilesPictures>(maxWidth, maxHeight);
    case kSendWindowImage: return std::make_unique<SendFilesSheet>(true);
    default: return nullptr;
  }
}
