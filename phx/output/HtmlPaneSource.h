// HtmlPaneSource: the pictures of an HTML export taken from an album window's pane, in the
// pane's order. A picture takes part when it can be reached (a reference album's entry is
// checked once, without asking) and the export takes all pictures or the entry is marked.
// Pictures and thumbnails are written through the format converters with the export's
// four write-option slots, so that a converter's option dialog is shown at most once per
// slot in an export.
#pragma once
#include <cstdint>
#include <vector>

#include "phx/output/ConvertHtml.h"

class PhxPane;
class PhxItemInfo;
class XTDList;
struct ImageRecord;

// The write-option slot of a picture: JPEG; GIF with a small palette (1 bit, or 8 bits with
// at most 16 entries); GIF with a large palette; GIF of any other depth.
enum HtmlOptionSlot { kSlotJpeg, kSlotGifSmall, kSlotGifLarge, kSlotGifOther, kHtmlSlots };
int HtmlSlotFor(int format, const ImageRecord& picture);
// The size-limit rule: taller than h -> height h, then wider than w -> width w, in integer
// arithmetic; never enlarged.
void HtmlLimitedSize(int32_t& width, int32_t& height, int32_t limitWidth, int32_t limitHeight);

struct HtmlWriteSlot {
  bool ask = true;
  uint32_t option = 0;
};

class HtmlPaneSource : public HtmlPictureSource {
 public:
  // allPictures: every reachable entry takes part, not only the marked ones. With limit,
  // pictures larger than width x height are reduced.
  HtmlPaneSource(PhxPane& pane, XTDList& formats, int format, bool allPictures, bool limit, int32_t width,
                 int32_t height);
  // The same over entries in their order (an album's own, for a run without a window).
  HtmlPaneSource(std::vector<PhxItemInfo*> entries, XTDList& formats, int format, bool allPictures, bool limit,
                 int32_t width, int32_t height);

  int Count() const override { return int(entries_.size()); }
  bool TakesPart(int i) const override { return i >= 0 && i < Count() && takesPart_[i]; }
  HtmlPictureInfo Info(int i) const override;
  void WritePicture(int i, bool thumbnail, const std::string& path) override;
  void Step() override;

  // The progress display, when the export shows one.
  void SetProgress(int total);
  // A slot whose option word is known already: its converter's dialog is not asked.
  void PresetSlot(int slot, uint32_t option) { slots_[slot] = HtmlWriteSlot{false, option}; }

 private:
  std::vector<PhxItemInfo*> entries_;
  std::vector<bool> takesPart_;
  XTDList& formats_;
  int format_;
  bool limit_;
  int32_t width_, height_;
  HtmlWriteSlot slots_[kHtmlSlots];
  int position_ = 0, total_ = 0;
};

// Decides the all-pictures flag of an export over the pane's entries: set unless an entry
// is marked. Unreachable entries of a reference album are gathered in missing (full paths)
// until the first marked entry, and leave the flag alone: the reachable pictures are all
// exported and the missing ones listed.
bool HtmlAllPictures(PhxPane& pane, std::vector<std::string>* missing);
