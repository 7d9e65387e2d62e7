/*
 * Converts marked album entries one by one into picture files of the chosen target format,
 * reporting a row per entry through the view. Convert checks reachability, works out the source
 * and target paths, passes the gate of run-wide answers and turns exceptions into row texts.
 * ConvertEntry settles an existing target, then either ConvertFile or ConvertPart loads the
 * picture, and both end in WriteTarget. Answers given at one entry (deletion, read options per
 * converter, write options) stay in the ConversionRun and steer the later ones, so one object has
 * to serve the whole run.
 */
#include "phx/output/ConvertRun.h"

#include <cstring>

#include "phx/controls/Progress.h"
#include "albumbase/PhxFileSystem.h"
#include "albumbase/PhxMessages.h"
#include "albumbase/PhxStrings.h"
#include "albumbase/PhxSjis.h"
#include "phx/core/catalog/CatalogRecords.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "albumpicture/DisplayPicture.h"
#include "albumconverters/ImageFileOps.h"
#include "albumpicture/ImageRecord.h"
#include "albumpicture/ImagingError.h"
#include "albumpicture/XTDImage.h"
#include "albumconverters/XTDList.h"
#include "phx/output/OutputShared.h"
#include "xtdhost/XTDProc.h"

namespace {

// A read or write that cannot go on: the row's text is 15103.
struct ConversionFailed {};

void XTND_CALL StepProgress(int32_t done, int32_t total) { Progress::Step(done, total); }

// The name is copied out of the record first, so sanitising leaves the catalog entry as it was.
std::string SanitisedPartName(const PhxItemInfo& entry) {
  std::string name = entry.Record().name;
  SanitizeFileName(name);
  return name;
}

}  // namespace

// The local static is built at the first call and handed out by reference, so a change made by one
// caller is seen by the next.
ConversionSettings& RunConversionSettings() {
  static ConversionSettings settings;
  return settings;
}

// The size is worked out on copies, and pixels are resampled only if it changed: with a limit of
// 64 x 48, a 300 x 400 picture becomes 36 x 48.
void FitImageToMaxSize(const ConversionSettings& settings, ImageRecord& image) {
  if (!settings.sizeLimit) return;
  int32_t w = image.width, h = image.height;
  FitSizeInto(w, h, settings.maxWidth, settings.maxHeight);
  if (w != image.width || h != image.height) ResizeImageTo(image, w, h);
}

std::string ConversionResultText(unsigned id) {
  // The buffer starts zeroed, so an id without a string resource gives an empty text.
  char text[512] = {};
  ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
  return text;
}

// A part's name is no file name, so a dot in it starts no extension: "a.b_c" becomes "a.b_c.png",
// while "photo.JPG" becomes "photo.png".
std::string ConversionTargetPath(const ConversionSettings& settings, const std::string& sourceName, bool part) {
  const std::string name = sjis::FileNameOf(sourceName);
  return settings.outputFolder + (part ? name : StemOfName(name)) + settings.targetExtension;
}

// The read slots are indexed by converter and sized once here. The list, settings and view are
// held by reference and must outlive the run.
ConversionRun::ConversionRun(XTDList& formats, const ConversionSettings& settings, ConversionView& view)
    : formats_(formats), settings_(settings), view_(view), readOptions_(size_t(formats.Count())) {}

// The first entry's album decides for the whole run, and later calls reuse the answer. Only a
// reference album is tested entry by entry; an entry without an album makes the run's entries
// count as unreachable.
bool ConversionRun::IsReachable(PhxItemInfo& entry) {
  if (reachability_ == 0) {
    PhxCategory* album = entry.Album();
    if (album && album->Kind() == kReferenceAlbum)
      reachability_ = 3;
    else
      reachability_ = album && album->CheckReachable(false) ? 1 : 2;
  }
  if (reachability_ == 3) return entry.CheckReachable(false);
  return reachability_ == 1;
}

// For a part this path only serves naming and the format comparison: the folder of the file that
// holds it plus its sanitised name.
std::string ConversionRun::SourceName(PhxItemInfo& entry) const {
  if (!entry.IsPart()) return entry.GetFullPath();
  return sjis::FolderOf(entry.GetFullPath()) + SanitisedPartName(entry);
}

void ConversionRun::Convert(PhxItemInfo& entry) {
  const std::string name = entry.Record().name;
  if (!IsReachable(entry)) {
    view_.AddRow(name, ConversionResultText(kConvertNoFile));
    return;
  }
  const std::string source = SourceName(entry);
  const std::string target = ConversionTargetPath(settings_, source, entry.IsPart());
  // The same converter on both sides writes the picture again only for a new heading or
  // another place.
  const bool sameFormat =
      sjis::EqualsNoCase(formats_.FormatTextOfFile(source.c_str()).c_str(), formats_.FormatTextOfFile(target.c_str()).c_str());
  if (sameFormat && !settings_.newHeading && sjis::EqualsNoCase(source.c_str(), target.c_str())) {
    view_.AddRow(name, ConversionResultText(kConvertSameFile));
    return;
  }
  // Tells the handlers whether this entry has its row yet. Without it, an exception from the
  // deletion question would overwrite the previous entry's result.
  bool rowAdded = false;
  try {
    // The gate: a cancelled write-option dialog and a declined deletion stop every entry.
    if (writeState_ == -1) {
      view_.AddRow(name, ConversionResultText(kConvertFailed));
      return;
    }
    // Asked once, before the first conversion, and only if sources are to be deleted. A refusal
    // stays at 1, so later entries get the stopped text without a new question.
    if (deletionAnswer_ == 0 && settings_.deleteSource) deletionAnswer_ = view_.ConfirmDeletion() ? 2 : 1;
    if (deletionAnswer_ == 1) {
      view_.AddRow(name, ConversionResultText(kConvertStopped));
      return;
    }
    if (deletionAnswer_ == 0) deletionAnswer_ = 2;
    view_.AddRow(name, ConversionResultText(kConvertConverting));
    rowAdded = true;
    ConvertEntry(entry, source, target);
  } catch (const ConversionFailed&) {
    if (rowAdded) view_.SetLastResult(ConversionResultText(kConvertFailed));
  } catch (const ImagingCancel&) {
    if (rowAdded) view_.SetLastResult(ConversionResultText(kConvertFailed));
  } catch (const std::exception& e) {
    if (rowAdded) view_.SetLastResult(ExceptionText(e));
  } catch (...) {
    if (rowAdded) view_.SetLastResult(ConversionResultText(kConvertFailed));
  }
}

// The target is taken by value because the user may settle on another name for it. The result
// becomes "done as" only if that name differs from the planned one by more than case.
void ConversionRun::ConvertEntry(PhxItemInfo& entry, const std::string& source, std::string target) {
  const std::string folder = sjis::FolderOf(target);
  const std::string planned = sjis::FileNameOf(target);
  unsigned result = kConvertDone;
  if (FileExists(target.c_str())) {
    std::string name = planned;
    if (!view_.AskOverwrite(entry, folder, name)) {
      view_.SetLastResult(ConversionResultText(kConvertOverwriteRefused));
      return;
    }
    target = folder + name;
    if (!sjis::EqualsNoCase(name.c_str(), planned.c_str())) result = kConvertDoneAs;
  }
  if (entry.IsPart())
    ConvertPart(entry, target);
  else
    ConvertFile(entry, source, target);
  if (result == kConvertDoneAs) {
    char text[1024];
    wsprintfA(text, ConversionResultText(kConvertDoneAs).c_str(), sjis::FileNameOf(target).c_str());
    view_.SetLastResult(text);
  } else {
    view_.SetLastResult(ConversionResultText(kConvertDone));
  }
}

void ConversionRun::ConvertFile(PhxItemInfo& entry, const std::string& source, const std::string& target) {
  ScopedImage picture;
  HWND owner = view_.Owner();
  char heading[260] = {};
  if (settings_.confirmPerFile) {
    uint32_t options = 0;
    ReadImageFileEx(formats_, source.c_str(), heading, *picture, &options, 1, StepProgress, owner);
  } else {
    const int c = formats_.IndexOfFile(source.c_str());
    // The bound also covers a converter index beyond the slots made in the constructor.
    if (c < 0 || c >= int(readOptions_.size())) throw ImagingError(kMsgNotThisFormat);
    ReadSlot& slot = readOptions_[size_t(c)];
    // A cancelled read dialog fails the later files of this converter without asking again; files
    // of other converters still go on.
    if (slot.state == -1) throw ConversionFailed();
    if (slot.state == 1) {
      ReadImageWithOption(formats_, source.c_str(), heading, *picture, slot.option, StepProgress);
    } else if (formats_.At(c)->Supports(XTND_CMD_READ_OPTIONS_DIALOG)) {
      uint32_t option = 0;
      if (!formats_.ReadOptionsDialog(c, &option, owner)) {
        slot.state = -1;
        throw ConversionFailed();
      }
      ReadImageWithOption(formats_, source.c_str(), heading, *picture, option, StepProgress);
      // The option is remembered only after the read has returned, so a file that throws leaves
      // the slot unasked and the next one shows the dialog again.
      slot.state = 1;
      slot.option = option;
    } else {
      uint32_t options = 0;
      ReadImageFileEx(formats_, source.c_str(), heading, *picture, &options, 1, StepProgress, owner);
    }
  }
  // The read calls were given this buffer too, so it is cleared before the heading to be written
  // goes in.
  std::memset(heading, 0, sizeof heading);
  if (settings_.newHeading)
    std::strncpy(heading, settings_.heading.c_str(), 64);
  else
    formats_.ReadInfoRaw(source.c_str(), heading);
  // Caps a heading taken from the source at 67 bytes. A new one is at most 64 bytes in a zeroed
  // buffer and so already ends in a null.
  heading[67] = 0;
  const uint32_t rotation = entry.Record().flags & kItemRotationMask;
  // Turning comes before fitting, so the size limit is applied to the sides of the turned picture.
  if (rotation) RotateImageByCode(*picture, rotation);
  FitImageToMaxSize(settings_, *picture);
  XTNDPicture info{};
  formats_.ReadInfo(source.c_str(), &info);
  const uint32_t resolution[2] = {info.xResolution, info.yResolution};
  // Must stay ahead of the deletion: an exception from the write leaves this method with the
  // source still in place.
  WriteTarget(target, heading, *picture, resolution);
  // The source goes only when it is another file than the one just written: compared by
  // full long path and by file identity, never only as typed.
  if (settings_.deleteSource && !sjis::EqualsNoCase(source.c_str(), target.c_str()) &&
      !IsSameExistingFile(source.c_str(), target.c_str()))
    ::DeleteFileA(source.c_str());
}

// The picture is loaded through the entry, not from a path. The heading stays empty unless a new
// one is set, and no resolution is passed on.
void ConversionRun::ConvertPart(PhxItemInfo& entry, const std::string& target) {
  ScopedImage picture;
  entry.LoadPicture(*picture, 0, nullptr, StepProgress);
  char heading[260] = {};
  if (settings_.newHeading) std::strncpy(heading, settings_.heading.c_str(), 64);
  WriteTarget(target, heading, *picture, nullptr);
}

void ConversionRun::WriteTarget(const std::string& target, char* heading, ImageRecord& image,
                                const uint32_t* resolution) {
  HWND owner = view_.Owner();
  XTDImage exchange;
  XTDImage::XTDImageFrom(exchange, image, resolution);
  if (settings_.confirmPerFile) {
    formats_.WriteImage(target.c_str(), heading, exchange, &writeOption_, 1, StepProgress, owner);
  } else {
    const int c = formats_.IndexOfFile(target.c_str());
    // One write state is enough where reading needs a slot per converter, because the planned
    // targets share the extension in the settings.
    if (writeState_ == 1) {
      formats_.WriteWithOption(target.c_str(), heading, exchange, chosenWriteOption_, StepProgress);
    } else if (c >= 0 && formats_.At(c)->Supports(XTND_CMD_WRITE_OPTIONS_DIALOG)) {
      uint32_t option = chosenWriteOption_;
      if (!formats_.WriteOptionsDialog(c, &option, owner)) {
        // Convert's gate sees this value and fails the remaining entries before they reach a
        // dialog.
        writeState_ = -1;
        throw ConversionFailed();
      }
      chosenWriteOption_ = option;
      // Set before the write, unlike the read slot, so a failed write does not bring the dialog
      // back at the next entry.
      writeState_ = 1;
      formats_.WriteWithOption(target.c_str(), heading, exchange, option, StepProgress);
    } else {
      formats_.WriteImage(target.c_str(), heading, exchange, &writeOption_, 1, StepProgress, owner);
    }
  }
  // Gives the focus back to the owner window after a write that may have shown a dialog; an
  // exception skips this.
  if (owner) ::SetFocus(owner);
}
