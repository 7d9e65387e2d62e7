// ConvertHtml: turns one file of an HTML album template into output in the export folder.
//
// A template is a folder: "index.htm" is expanded once as the index page, "image.htm" once
// per taking-part picture as "image%03d.htm", "__sample.jpg" is the dialog's preview and
// is never copied, and every other file is copied as it is. The two page files are code
// page 932 text with tokens between "%%" signs (%%TITLE%%, %%NAME%%, %%REP%% ... %%/REP%%,
// %%LOOP=n%% ... %%/LOOP%%, %%THUMB%%, %%IMAGE%% and the rest of kHtmlTokens). Outside
// texts are written as entities where HTML would read them as markup.
//
// The pictures come from an HtmlPictureSource (the album window's pane, or a test's own),
// which decides which pictures take part and writes the picture files. Every output file
// is recorded in the export's HtmlList before it is created, so that a failed export can
// remove exactly what it wrote.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class HtmlList;

constexpr int kHtmlGif = 1;
constexpr int kHtmlJpeg = 2;

// What the tokens of one picture expand to.
struct HtmlPictureInfo {
  std::string name;      // file name with extension, or the part's name
  std::string memo;
  std::string exif;
  uint32_t shotDate = 0;  // year << 16 | month << 8 | day; 0 with shotTime 0 for none
  uint32_t shotTime = 0;  // hour << 24 | minute << 16 | second << 8
  int32_t width = 0, height = 0;
};

// The pictures of an export in the pane's order: which take part, what their tokens say,
// and the writing of their picture files. Step advances the export's progress.
class HtmlPictureSource {
 public:
  virtual ~HtmlPictureSource() = default;
  virtual int Count() const = 0;
  virtual bool TakesPart(int i) const = 0;
  virtual HtmlPictureInfo Info(int i) const = 0;
  // Writes picture i (its thumbnail when `thumbnail`) as the file at path.
  virtual void WritePicture(int i, bool thumbnail, const std::string& path) = 0;
  virtual void Step() {}

  // The first, last, next and previous taking-part picture; -1 when there is none.
  int First() const { return After(-1); }
  int Last() const { return Before(Count()); }
  int After(int i) const;
  int Before(int i) const;
};

// "%s%03d.%s": image001.htm, thumb012.jpg.
std::string HtmlNumberedName(const char* stem, int number, const char* extension);
// The picture files' extension of a format: "gif" or "jpg".
const char* HtmlPictureExtension(int format);
// Whether a template file is the preview picture "__sample.jpg" (any case).
bool IsSampleFileName(const char* name);

class ConvertHtml {
 public:
  enum Kind { kIndexPage = 0, kPicturePage = 1, kOtherFile = 2 };

  // Opens the template file at templatePath (the kind comes from its lower-cased name);
  // the pages are read whole. Failures throw PhxException (12008, 12007, 12001).
  ConvertHtml(HtmlPictureSource& source, const std::string& templatePath, const std::string& outputFolder,
              int format, const std::string& title, HtmlList& list);
  ConvertHtml(const ConvertHtml&) = delete;
  ConvertHtml& operator=(const ConvertHtml&) = delete;

  Kind GetKind() const { return kind_; }
  // The progress steps this file will take.
  int CountSteps();
  // Writes this file's output into the output folder.
  void Expand();

 private:
  struct Writer;
  void ExpandText(size_t begin, size_t end, int picture, Writer* out);
  size_t RunToken(int token, size_t at, size_t end, int picture, Writer* out);
  void ExpandPicture(int picture, bool thumbnail, Writer* out);
  bool PerPicture() const { return kind_ == kPicturePage || repeatState_ == 1; }
  void WritePage(const std::string& name, int picture);
  void CopyOtherFile();

  HtmlPictureSource& source_;
  std::string templatePath_;
  std::string fileName_;
  Kind kind_ = kOtherFile;
  std::string text_;
  std::string folder_;
  std::string title_;
  int format_ = kHtmlGif;
  HtmlList& list_;
  int thumbs_ = 0, images_ = 0;
  int repeatState_ = 0;
  int blockCurrent_ = -1, blockNext_ = -1;
};

// The tokens, in the order they are matched.
extern const char* const kHtmlTokens[27];
