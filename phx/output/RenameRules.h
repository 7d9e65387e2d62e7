// The batch rename of a folder album's marked photos by one of five rules: a title with a
// sequence number, the date or the time appended, upper or lower case. The files are
// renamed on disk and their entries follow; a clash with a later marked photo is solved by
// renaming that photo aside first ("name(2).ext"), any other clash is listed. The rules'
// parameters are kept in the preferences file and change only after a confirmed rename.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class PhxPane;
class PhxCategory;
class PhxItemInfo;

struct TitleEnumSettings {
  std::string title = "PHOTO";  // at most 255 bytes
  int32_t start = 1;            // 0 .. 32767
  int32_t digits = 3;           // 1 .. 10
};
// The date and the time rule.
struct StampSettings {
  int32_t source = 0;            // 0 the picture's own date or time, 1 now
  int32_t format = 2;            // 0 .. 3
  std::string decoration = "(?)";  // each '?' stands for the text; at most 31 bytes used
};

// The records as the preferences file keeps them (288, 64 and 64 bytes); a damaged record
// is read within its fields.
TitleEnumSettings ReadTitleEnumSettings(const uint8_t (&record)[288]);
void WriteTitleEnumSettings(const TitleEnumSettings& s, uint8_t (&record)[288]);
StampSettings ReadStampSettings(const uint8_t (&record)[64]);
void WriteStampSettings(const StampSettings& s, uint8_t (&record)[64]);

// The pieces of the names.
std::string TitleNumberText(const TitleEnumSettings& s, int index);
std::string InsertDecoration(const std::string& decoration, const std::string& text);
void StripLeadingSpaces(std::string& text);
std::string FormatRenameDate(int format, const SYSTEMTIME& t);
std::string FormatRenameTime(int format, const SYSTEMTIME& t);
// The entry's date and time: now (source 1), its shooting stamp when it has one, else its
// file's date and time.
SYSTEMTIME EntryStamp(const PhxItemInfo& entry, int source);
// Single-byte letters changed, double-byte characters passed over whole.
std::string ChangeLetterCase(const std::string& name, bool upper);
// A name next to the file at `path` that no file has: the name with "(k)" for the first
// free k from `first`, cut so that name and folder stay within the limits.
std::string MakeFreeName(const std::string& path, unsigned first);
// The sentence under a setup dialog's example.
std::string RenameCountText(int marked, int entries, const std::string& firstName);

class PhxRenameTo {
 public:
  explicit PhxRenameTo(PhxPane& pane);
  virtual ~PhxRenameTo() = default;

  // Setup, then the renaming when the user confirmed.
  void Run();
  virtual std::string MakeName(int i) const = 0;
  virtual bool Setup() { return Confirm(); }
  void Apply();
  // The yes/no question; false without one when nothing is marked.
  bool Confirm() const;

  int Count() const { return int(entries_.size()); }
  PhxItemInfo& Entry(int i) const { return *entries_[size_t(i)]; }
  PhxPane& Pane() const { return pane_; }
  std::string CountText() const;

 protected:
  bool ExistsInFolder(const std::string& name) const;
  int FindLaterEntry(const std::string& name, int from) const;
  void RenameAt(int i, const std::string& name);

  PhxPane& pane_;
  PhxCategory* album_;
  std::vector<PhxItemInfo*> entries_;
};

class PhxRenameToTitleEnum : public PhxRenameTo {
 public:
  explicit PhxRenameToTitleEnum(PhxPane& pane);
  std::string MakeName(int i) const override;
  bool Setup() override;
  TitleEnumSettings settings;
};

class PhxRenameToStamp : public PhxRenameTo {
 public:
  PhxRenameToStamp(PhxPane& pane, bool time);
  std::string MakeName(int i) const override;
  bool Setup() override;
  std::string StampText(int i) const;
  std::string StampTextIn(int format, int i) const;
  bool IsTime() const { return time_; }
  StampSettings settings;

 private:
  bool time_;
};

class PhxRenameToCase : public PhxRenameTo {
 public:
  PhxRenameToCase(PhxPane& pane, bool upper) : PhxRenameTo(pane), upper_(upper) {}
  std::string MakeName(int i) const override;

 private:
  bool upper_;
};

// The command for rule 0 .. 4 (commands 10541 .. 10545) over the pane's marked photos of a
// folder album.
void RunBatchRename(PhxPane& pane, int rule);
// Whether the commands are available: a folder album's pane with something marked.
bool CanBatchRename(PhxPane* pane);
