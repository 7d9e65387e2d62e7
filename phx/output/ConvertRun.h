// The format conversion: the marked photos of an album pane written as picture files of
// another format into a folder. The settings last for the program run. The run converts
// one entry at a time and reports a row per entry (name and outcome) to its view, which
// also asks the user the run's questions (the deletion of sources, a target that exists).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class PhxItemInfo;
class PhxCategory;
class XTDList;
struct ImageRecord;

struct ConversionSettings {
  bool deleteSource = false;
  bool newHeading = false;
  bool confirmPerFile = false;
  std::string outputFolder;     // ends with '\' once set
  std::string heading;          // at most 64 bytes
  std::string targetExtension;  // ".jpg": a dot and the format's extension, lower case
  bool sizeLimit = false;
  int32_t maxWidth = -1;        // -1: not set yet (the dialog offers the screen's size)
  int32_t maxHeight = -1;
};
// The program run's settings.
ConversionSettings& RunConversionSettings();

// Shrinks the picture into the maximum size when the limit is on.
void FitImageToMaxSize(const ConversionSettings& settings, ImageRecord& image);

// Outcome texts of a row.
enum ConversionText : unsigned {
  kConvertOverwriteRefused = 15100,
  kConvertSameFile = 15101,
  kConvertConverting = 15102,
  kConvertFailed = 15103,
  kConvertDone = 15104,
  kConvertDoneAs = 15105,
  kConvertBadName = 15106,
  kConvertStopped = 15107,
  kConvertNoFile = 15108,
  kConvertCancelling = 15109,
};
std::string ConversionResultText(unsigned id);

// The target path of a source: the folder, the source's name without its extension (a
// part's sanitised name whole), the target extension.
std::string ConversionTargetPath(const ConversionSettings& settings, const std::string& sourceName, bool part);

// What the run shows and asks.
class ConversionView {
 public:
  virtual ~ConversionView() = default;
  virtual void AddRow(const std::string& name, const std::string& result) = 0;
  virtual void SetLastResult(const std::string& result) = 0;
  // 12912: true to go ahead and delete the sources.
  virtual bool ConfirmDeletion() = 0;
  // The target exists: false for "no"; true with the name the user settled on (the
  // target's own name for "yes").
  virtual bool AskOverwrite(PhxItemInfo& entry, const std::string& folder, std::string& name) = 0;
  virtual HWND Owner() = 0;
};

class ConversionRun {
 public:
  ConversionRun(XTDList& formats, const ConversionSettings& settings, ConversionView& view);

  // Converts one marked entry, adding its row.
  void Convert(PhxItemInfo& entry);
  // The write options as if the user had chosen them at the first photo (benchmarks).
  void PresetWriteOption(uint32_t option) {
    chosenWriteOption_ = option;
    writeState_ = 1;
  }

 private:
  bool IsReachable(PhxItemInfo& entry);
  std::string SourceName(PhxItemInfo& entry) const;
  void ConvertEntry(PhxItemInfo& entry, const std::string& source, std::string target);
  void ConvertFile(PhxItemInfo& entry, const std::string& source, const std::string& target);
  void ConvertPart(PhxItemInfo& entry, const std::string& target);
  void WriteTarget(const std::string& target, char* heading, ImageRecord& image, const uint32_t* resolution);

  XTDList& formats_;
  const ConversionSettings& settings_;
  ConversionView& view_;
  int deletionAnswer_ = 0;  // 0 not asked, 1 declined, 2 go ahead
  int reachability_ = 0;    // 0 not tested, 1 reachable, 2 not, 3 each entry
  uint32_t writeOption_ = 0;
  int writeState_ = 0;      // 0 not asked, 1 chosen once, -1 cancelled
  uint32_t chosenWriteOption_ = 0;
  struct ReadSlot {
    int32_t state = 0;
    uint32_t option = 0;
  };
  std::vector<ReadSlot> readOptions_;
};
