/*
 * Expands an HTML template into output pages by replacing its %% tokens, with text and pictures
 * drawn from a picture source. The constructor reads the template and lets its file name decide
 * the treatment: one index page, one page per picture, or a plain copy. CountSteps and Expand
 * share the same recursive expansion; counting passes no writer, so nothing is written and only
 * picture tokens are tallied. Block state for repeats and loops lives in members and is reset
 * before each pass. Output names go into the list before their files are created, and each
 * finished page, picture or copy reports one step.
 */
#include "phx/output/ConvertHtml.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "albumbase/PhxException.h"
#include "albumbase/PhxPath.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxSjis.h"
#include "phx/output/HtmlList.h"
#include "phx/output/HtmlText.h"
#include "platform/Scoped.h"

// The position in this table is the token's number, so the order must be that of the Token enum.
// ExpandText compares the text with these entries one by one.
const char* const kHtmlTokens[27] = {
    "%%TITLE%%",    "%%NAME%%",     "%%MEMO%%",     "%%THUMB%%",    "%%IMAGE%%",    "%%LINK%%",
    "%%NEXT%%",     "%%BACK%%",     "%%REP%%",      "%%/REP%%",     "%%LOOP=2%%",   "%%LOOP=3%%",
    "%%LOOP=4%%",   "%%LOOP=5%%",   "%%LOOP=6%%",   "%%LOOP=7%%",   "%%LOOP=8%%",   "%%LOOP=9%%",
    "%%/LOOP%%",    "%%PHDATE1%%",  "%%PHDATE2%%",  "%%PHDATE3%%",  "%%PHDATE4%%",  "%%PHDATE5%%",
    "%%PICTWIDTH%%", "%%PICTHEIGHT%%", "%%EXIFMEMO%%"};

namespace {

// The loop tokens are consecutive so that a block's size follows from the number: kLoop2 + 3 is
// the token for 5.
enum Token {
  kTitle, kName, kMemo, kThumb, kImage, kLink, kNext, kBack, kRep, kRepEnd,
  kLoop2, kLoop9 = kLoop2 + 7, kLoopEnd, kDate1, kDate2, kDate3, kDate4, kDate5,
  kWidth, kHeight, kExif, kTokenCount
};
// Checks the count but not the order, so two entries swapped in one of the lists would still
// compile.
static_assert(kTokenCount == 27, "one handler per token");

constexpr size_t kCopyBlock = 16384;
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// The next "%%" at or after `from` and before `end` that does not start inside a
// double-byte character; npos when none.
size_t FindMarks(const std::string& text, size_t from, size_t end) {
  // The scan must begin at a character boundary, because a start on a trail byte would misread the
  // characters that follow. Both marks have to lie before `end`, so a lone '%' as the last byte is
  // not a hit.
  size_t i = from;
  while (i + 1 < end) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (sjis::IsLeadByte(c)) {
      i += 2;
      continue;
    }
    if (c == '%' && text[i + 1] == '%') return i;
    ++i;
  }
  return std::string::npos;
}

// The next whole occurrence of a token, found at "%%" marks only.
size_t FindToken(const std::string& text, size_t from, size_t end, const char* token) {
  const size_t n = std::strlen(token);
  for (size_t at = FindMarks(text, from, end); at != std::string::npos; at = FindMarks(text, at + 1, end))
    if (at + n <= end && text.compare(at, n, token) == 0) return at;
  return std::string::npos;
}

std::string Lower(const std::string& s) {
  std::string out = s;
  sjis::ToLower(&out[0]);
  return out;
}

// Results longer than 127 bytes are cut off, so this suits the short names, numbers and dates
// built here but not free text.
std::string Format(const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// The date is packed as year, month and day in 16, 8 and 8 bits, and the time has the hour in its
// top byte and the minute in the next. 0x07D0010F with 0x0D1E0000 gives 2000/01/15 13:30. Both
// values zero mean no date, and the token expands to nothing.
std::string DateText(int token, const HtmlPictureInfo& p) {
  if (p.shotDate == 0 && p.shotTime == 0) return std::string();
  const int year = int(p.shotDate >> 16), month = int((p.shotDate >> 8) & 0xFF), day = int(p.shotDate & 0xFF);
  const int hour = int(p.shotTime >> 24), minute = int((p.shotTime >> 16) & 0xFF);
  switch (token) {
    case kDate1: return Format("%04d/%02d/%02d %2d:%02d", year, month, day, hour, minute);
    case kDate2: return Format("%04d/%02d/%02d", year, month, day);
    case kDate3:
      // A twelve-hour clock that counts from 0: 13:30 is written as 午後1時30分, and noon as 午後0時.
      return hour < 12 ? Format("%d年%d月%d日 午前%d時%d分", year, month, day, hour, minute)
                       : Format("%d年%d月%d日 午後%d時%d分", year, month, day, hour - 12, minute);
    case kDate4: return Format("%d年%d月%d日", year, month, day);
    // Reached by the fifth date token. A month outside 1 to 12 leaves the month name empty and
    // does not read past the table.
    default: return Format("%d %s %d", day, month >= 1 && month <= 12 ? kMonths[month - 1] : "", year);
  }
}

// Writing zero bytes succeeds without a call to the system. A write that reports success but
// stores fewer bytes than asked is treated as a full disk.
void WriteAll(HANDLE file, const char* data, size_t n) {
  DWORD written = 0;
  if (n && !::WriteFile(file, data, DWORD(n), &written, nullptr)) ThrowHtmlFileError(::GetLastError(), true);
  if (written != n) ThrowMessage(kMsgDiskFull);
}

}  // namespace

// Skips pictures that take no part. After(-1) starts the search at index 0, and -1 as the answer
// means there is none left, which is what the loops over the source end on.
int HtmlPictureSource::After(int i) const {
  for (int j = i < -1 ? 0 : i + 1; j < Count(); ++j)
    if (TakesPart(j)) return j;
  return -1;
}

// An index beyond the end is pulled back to Count(), so Before(Count()) finds the last picture
// that takes part.
int HtmlPictureSource::Before(int i) const {
  for (int j = (i > Count() ? Count() : i) - 1; j >= 0; --j)
    if (TakesPart(j)) return j;
  return -1;
}

// The number is padded to three digits and grows beyond that when needed: 7 gives "image007.htm"
// and 1000 gives "image1000.htm".
std::string HtmlNumberedName(const char* stem, int number, const char* extension) {
  return Format("%s%03d.%s", stem, number, extension);
}

const char* HtmlPictureExtension(int format) { return format == kHtmlJpeg ? "jpg" : "gif"; }

bool IsSampleFileName(const char* name) {
  return name && sjis::EqualsNoCase(GetFileNameOf(name).c_str(), "__sample.jpg");
}

// One page being written: created (and listed) when made, filled as the text expands,
// written when closed. Null while counting.
struct ConvertHtml::Writer {
  // The name is listed before the file is created, so the list also covers a file whose page is
  // never completed.
  Writer(HtmlList& list, const std::string& path) {
    list.AddName(path.c_str());
    file.Reset(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) ThrowHtmlFileError(::GetLastError(), true);
  }
  // Every piece of a page goes out with full-width katakana.
  void Text(const std::string& piece) { page += ToFullWidthKatakana(piece); }
  void Text(const char* begin, size_t n) { Text(std::string(begin, n)); }
  // Nothing reaches the file before this call. If the expansion throws, it is skipped and the file
  // remains empty.
  void Close() { WriteAll(file.Get(), page.data(), page.size()); }

  ScopedHandle file;
  std::string page;
};

// Opens the template for every kind, so one that cannot be read fails here and not in the middle
// of the output. A format other than JPEG falls back to GIF.
ConvertHtml::ConvertHtml(HtmlPictureSource& source, const std::string& templatePath, const std::string& outputFolder,
                         int format, const std::string& title, HtmlList& list)
    : source_(source),
      templatePath_(templatePath),
      fileName_(GetFileNameOf(templatePath.c_str())),
      folder_(WithoutBackslash(outputFolder)),
      title_(title.substr(0, sjis::WholeCharsLength(title.c_str(), title.size(), 255))),
      format_(format == kHtmlJpeg ? kHtmlJpeg : kHtmlGif),
      list_(list) {
  const std::string lower = Lower(fileName_);
  kind_ = lower == "index.htm" ? kIndexPage : lower == "image.htm" ? kPicturePage : kOtherFile;
  ScopedHandle file(::CreateFileA(templatePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) ThrowHtmlFileError(::GetLastError(), false);
  if (kind_ == kOtherFile) return;
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.Get(), &size)) ThrowHtmlFileError(::GetLastError(), false);
  // The size must fit the single ReadFile call below, whose length is a DWORD, so larger templates
  // are refused before memory is requested.
  if (size.QuadPart > 0x7FFFFFF0) ThrowMessage(kMsgNoMemory);
  text_.resize(size_t(size.QuadPart));
  DWORD got = 0;
  if (!text_.empty() && !::ReadFile(file.Get(), &text_[0], DWORD(text_.size()), &got, nullptr))
    ThrowHtmlFileError(::GetLastError(), false);
  text_.resize(got);
  // A NUL ends the page's text.
  text_.resize(std::strlen(text_.c_str()));
}

// The total matches the calls of source_.Step() in Expand: one per page and one per picture token
// expanded. An index page that expands ten thumbnails and no images gives 10 + 0 + 1 = 11.
int ConvertHtml::CountSteps() {
  if (kind_ == kOtherFile) return 1;
  thumbs_ = images_ = 0;
  repeatState_ = 0;
  blockCurrent_ = blockNext_ = -1;
  if (kind_ == kIndexPage) {
    ExpandText(0, text_.size(), -1, nullptr);
    return thumbs_ + images_ + 1;
  }
  int pictures = 0;
  for (int i = source_.First(); i >= 0; i = source_.After(i)) ++pictures;
  // The picture page counts its tokens as they expand on a page of a picture.
  ExpandText(0, text_.size(), source_.First(), nullptr);
  // One page is counted and multiplied, since each picture page expands the same template. One
  // thumbnail and one image token with ten pictures give (1 + 1 + 1) * 10 = 30; with no pictures
  // the result is 0.
  return (thumbs_ + images_ + 1) * pictures;
}

void ConvertHtml::Expand() {
  if (kind_ == kOtherFile) {
    CopyOtherFile();
  } else if (kind_ == kIndexPage) {
    WritePage("index.htm", -1);
  } else {
    // Pages are numbered by the picture's index in the source, so pictures left out leave gaps.
    // The link, next and back tokens build their names the same way and therefore meet these
    // files.
    for (int i = source_.First(); i >= 0; i = source_.After(i)) WritePage(HtmlNumberedName("image", i, "htm"), i);
  }
}

void ConvertHtml::WritePage(const std::string& name, int picture) {
  Writer out(list_, folder_ + "\\" + name);
  // Cleared for each page, because a repeat block that has run would otherwise stay used up on the
  // next one.
  repeatState_ = 0;
  blockCurrent_ = blockNext_ = -1;
  ExpandText(0, text_.size(), picture, &out);
  out.Close();
  source_.Step();
}

// The input is opened before the output is listed and created, so a missing source leaves no trace
// in the output folder.
void ConvertHtml::CopyOtherFile() {
  const std::string path = folder_ + "\\" + fileName_;
  ScopedHandle in(::CreateFileA(templatePath_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!in) ThrowHtmlFileError(::GetLastError(), false);
  list_.AddName(path.c_str());
  ScopedHandle out(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) ThrowHtmlFileError(::GetLastError(), true);
  std::vector<char> block(kCopyBlock);
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(in.Get(), block.data(), DWORD(block.size()), &got, nullptr))
      ThrowHtmlFileError(::GetLastError(), false);
    WriteAll(out.Get(), block.data(), got);
    // A short block marks the end. A file of exactly 32768 bytes takes a third read that returns 0
    // bytes, which WriteAll accepts.
    if (got < block.size()) break;
  }
  source_.Step();
}

// Expands the text from `begin` up to `end`. RunToken calls it again for the inside of a block, so
// `end` may be the block's closing token, and a token cut off by it counts as plain text.
void ConvertHtml::ExpandText(size_t begin, size_t end, int picture, Writer* out) {
  size_t at = begin;
  while (at < end) {
    const size_t marks = FindMarks(text_, at, end);
    if (marks == std::string::npos) {
      if (out) out->Text(text_.data() + at, end - at);
      return;
    }
    if (out && marks > at) out->Text(text_.data() + at, marks - at);
    at = marks;
    int token = 0;
    size_t length = 0;
    for (; token < kTokenCount; ++token) {
      length = std::strlen(kHtmlTokens[token]);
      if (at + length <= end && text_.compare(at, length, kHtmlTokens[token]) == 0) break;
    }
    // Marks that start no known token are kept as text, and the scan goes on behind the two
    // characters.
    if (token == kTokenCount) {
      if (out) out->Text("%%");
      at += 2;
      continue;
    }
    at = RunToken(token, at + length, end, picture, out);
  }
}

// Runs one token whose text ends at `at`; answers where the text goes on.
size_t ConvertHtml::RunToken(int token, size_t at, size_t end, int picture, Writer* out) {
  const bool perPicture = PerPicture() && picture >= 0;
  if (token == kRep) {
    // repeatState_ goes from 0 through 1 inside the block to -1 after it, so one repeat block runs
    // per page. A second or nested opening token, or one without a closing token, is dropped and
    // the text behind it expands as ordinary text.
    if (kind_ != kIndexPage || repeatState_ != 0) return at;
    const size_t close = FindToken(text_, at, end, kHtmlTokens[kRepEnd]);
    if (close == std::string::npos) return at;
    repeatState_ = 1;
    for (int c = source_.First(); c >= 0;) {
      blockCurrent_ = blockNext_ = c;
      ExpandText(at, close, c, out);
      // Loops inside the block may have used several pictures and moved blockNext_ on; the next
      // round then starts there. If it was not moved, the round used one picture and the next one
      // follows.
      c = blockNext_ != c ? blockNext_ : source_.After(c);
    }
    repeatState_ = -1;
    return close + std::strlen(kHtmlTokens[kRepEnd]);
  }
  if (token >= kLoop2 && token <= kLoop9) {
    if (kind_ != kIndexPage) return at;
    const size_t close = FindToken(text_, at, end, kHtmlTokens[kLoopEnd]);
    if (close == std::string::npos) return at;
    // The closing token found may belong to an inner loop, so a loop around another one is not
    // run. Its opening token disappears and the inner loop gets its turn as the text goes on.
    const size_t inner = FindToken(text_, at, close, "%%LOOP=");
    if (inner != std::string::npos) return at;
    const int n = token - kLoop2 + 2;
    if (blockCurrent_ == -1) blockCurrent_ = source_.First();
    // Each loop in a block starts at the block's first picture, so two loops can show the same
    // pictures, for example thumbnails in one row and names in the next. It stops early when the
    // pictures run out.
    int b = blockCurrent_;
    for (int k = 0; k < n && b >= 0; ++k) {
      ExpandText(at, close, b, out);
      b = source_.After(b);
    }
    // Keeps the furthest position reached by the block's loops. Loops of 2 and 3 from picture 0,
    // with none left out, stop at 2 and 3, so the next block starts at 3. Once a loop has run out
    // of pictures, -1 stays and ends the repeat.
    if (b < 0) {
      blockNext_ = -1;
    } else if (blockNext_ != -1 && b > blockNext_) {
      blockNext_ = b;
    }
    return close + std::strlen(kHtmlTokens[kLoopEnd]);
  }
  if (token == kThumb || token == kImage) {
    if (!perPicture) return at;
    if (!out) {
      ++(token == kThumb ? thumbs_ : images_);
      return at;
    }
    ExpandPicture(picture, token == kThumb, out);
    return at;
  }
  // Blocks and picture tokens are handled above because they affect the count. The tokens below
  // just produce text, so a counting pass stops here.
  if (!out) return at;
  switch (token) {
    case kTitle: out->Text(EscapeHtml(title_)); return at;
    case kLink:
      if (kind_ == kIndexPage && repeatState_ == 1 && picture >= 0) out->Text(HtmlNumberedName("image", picture, "htm"));
      return at;
    case kNext:
    case kBack: {
      if (kind_ != kPicturePage || picture < 0) return at;
      int to = token == kNext ? source_.After(picture) : source_.Before(picture);
      // The pages form a ring: next on the last picture leads to the first, and back on the first
      // leads to the last.
      if (to < 0) to = token == kNext ? source_.First() : source_.Last();
      if (to >= 0) out->Text(HtmlNumberedName("image", to, "htm"));
      return at;
    }
    // Closing tokens met here had no block that consumed them; they vanish from the page.
    case kRepEnd:
    case kLoopEnd: return at;
  }
  if (!perPicture) return at;
  const HtmlPictureInfo info = source_.Info(picture);
  switch (token) {
    case kName: out->Text(EscapeHtml(info.name)); break;
    case kMemo: out->Text(HtmlMemoText(info.memo)); break;
    case kWidth: out->Text(Format("%d", int(info.width))); break;
    case kHeight: out->Text(Format("%d", int(info.height))); break;
    case kExif: out->Text(HtmlExifText(info.exif)); break;
    default: out->Text(DateText(token, info)); break;
  }
  return at;
}

// Puts the file name into the page and has the source write that file to the output folder. A
// token repeated for the same picture writes the file again and reports another step, just as
// CountSteps counted it.
void ConvertHtml::ExpandPicture(int picture, bool thumbnail, Writer* out) {
  const std::string name = HtmlNumberedName(thumbnail ? "thumb" : "image", picture, HtmlPictureExtension(format_));
  out->Text(name);
  const std::string path = folder_ + "\\" + name;
  list_.AddName(path.c_str());
  source_.WritePicture(picture, thumbnail, path);
  source_.Step();
}
