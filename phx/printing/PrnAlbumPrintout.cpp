/*
 * Lays photos out on template pages, draws them to a printer or preview DC, and keeps the chosen
 * template and the header and footer items in the preferences. The constructor loads the templates
 * and makes one current; page counting, photo lookup and drawing all work from that current
 * template. DrawPage paints the background first and then the frames in template order, each frame
 * asking PhotoOfFrame which photo it shows. DrawBackground leaves the scaled background picture in
 * backdrop_, where BackdropAt reads it when a masked frame is composed, so it has to run before
 * the frames. DrawTemplatePreview follows the same path with sample texts and grey boxes, and puts
 * the former template back afterwards.
 */
#include "phx/printing/PrnAlbumPrintout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "phx/controls/Progress.h"
#include "albumbase/PhxFileHead.h"
#include "albumbase/PhxMessages.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/core/catalog/PhxData.h"
#include "phx/core/catalog/PhxItemInfo.h"
#include "phx/core/settings/PhxPreferences.h"
#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxPicture.h"
#include "albumconverters/XTDList.h"
#include "phx/printing/PrnAlbumSetupDlg.h"
#include "phx/printing/PrnAlbumTemplate.h"
#include "phx/printing/PrnCommand.h"
#include "phx/printing/PrnPhotoPrintout.h"
#include "platform/classlib/TWindow.h"
#include "platform/classlib/TXOwl.h"
#include "platform/Scoped.h"

namespace {

// Copied byte by byte because the settings block is a plain byte array, with no promise that an
// int32_t in it is aligned.
int32_t AlbumInt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void PutAlbumInt(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }

// A picture file read through the program's converters, its mask dropped; none when the
// file cannot be read.
std::unique_ptr<PhxPicture> ReadPictureFile(XTDList* formats, const std::string& path) {
  // A null format list or a missing file gives null, whereas a converter may throw on a file it
  // cannot read. Callers that want to carry on without the picture need both a null test and a
  // catch.
  if (!formats || ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  std::unique_ptr<PhxPicture> picture(PhxPicture::PhxPictureFromFile(*formats, path.c_str(), nullptr));
  DropImageMask(picture->Record());
  return picture;
}

// A picture at a device size, in 24 bits.
std::unique_ptr<PhxPicture> Resampled(const PhxPicture& source, int width, int height) {
  // Scaling to the source's own size makes a working copy, so the const source stays unchanged
  // while the copy is converted and resized. The 24-bit form matters to BackdropAt and
  // ComposeThroughMask, which step through pixels three bytes at a time.
  std::unique_ptr<PhxPicture> copy(PhxPicture::PhxPictureScaled(source, SIZE{source.Record().width, source.Record().height}));
  ConvertImageTo24Bit(copy->Record());
  ResizeImage(copy->Record(), std::max(1, width), std::max(1, height));
  return copy;
}

// The converters are reached through the first photo that belongs to an album with a catalog. With
// no such photo the result is null, and ReadPictureFile then reads nothing: backgrounds, masks and
// picture frames are left out.
XTDList* FormatsOfPhotos(const std::vector<PhxItemInfo*>& photos) {
  for (PhxItemInfo* p : photos)
    if (p && p->Album() && p->Album()->Catalog()) return p->Album()->Catalog()->Formats();
  return nullptr;
}

}  // namespace

// ---- settings ----------------------------------------------------------------------------

AlbumPrintSettings ReadAlbumPrintSettings() {
  const PrintBlock& b = GetPreferenceBlocks().albumPrint;
  AlbumPrintSettings s;
  for (int i = 0; i < 3; ++i) {
    // The header items lie at bytes 0, 4 and 8 and the footer items at 12, 16 and 20. Clamping
    // brings a damaged or foreign value into 0 to 5, so a stored 9 is read as 5.
    s.header[i] = std::clamp(AlbumInt(b.fixed + 4 * i), 0, 5);
    s.footer[i] = std::clamp(AlbumInt(b.fixed + 12 + 4 * i), 0, 5);
  }
  s.category = b.texts[0];
  s.name = b.texts[1];
  return s;
}

void WriteAlbumPrintSettings(const AlbumPrintSettings& s) {
  // The block is changed in place and just its first 24 bytes are written, so the other fixed
  // bytes survive. The offsets must stay the same as in ReadAlbumPrintSettings.
  PrintBlock& b = GetPreferenceBlocks().albumPrint;
  for (int i = 0; i < 3; ++i) {
    PutAlbumInt(b.fixed + 4 * i, s.header[i]);
    PutAlbumInt(b.fixed + 12 + 4 * i, s.footer[i]);
  }
  b.texts[0] = s.category;
  b.texts[1] = s.name;
}

// A packed date holds the year above bit 16, then a byte each for month and day: 0x07D3050C gives
// "2003/05/12". Zero means no date, and when the file's date is zero too the text is empty and the
// frame stays blank.
std::string PhotoDateText(const PhxItemInfo& entry) {
  const ItemRecord& r = entry.Record();
  uint32_t date = r.shotDate, time = 0;
  if (date == 0) PackDosDateTime(r.date, r.time, date, time);
  if (date == 0) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%4lu/%02lu/%02lu", static_cast<unsigned long>(date >> 16),
                static_cast<unsigned long>((date >> 8) & 0xFF), static_cast<unsigned long>(date & 0xFF));
  return text;
}

std::string PhotoTimeText(const PhxItemInfo& entry) {
  const ItemRecord& r = entry.Record();
  uint32_t time = r.shotTime;
  // The file's time stands in when shooting date and time are both missing. A photo with a
  // shooting date but no time gets an empty text, so that a file time is not printed beside a
  // shooting date.
  if (r.shotDate == 0 && time == 0) {
    uint32_t date = 0;
    PackDosDateTime(r.date, r.time, date, time);
  }
  if (time == 0) return "";
  char text[32];
  // The hour is in the top byte and the minute in the next: 0x0E050000 gives "14:05". The lower 16
  // bits are not printed.
  std::snprintf(text, sizeof text, "%2lu:%02lu", static_cast<unsigned long>(time >> 24),
                static_cast<unsigned long>((time >> 16) & 0xFF));
  return text;
}

// ---- PrnAlbumPrintout --------------------------------------------------------------------

PrnAlbumPrintout::PrnAlbumPrintout(const char* albumName, std::vector<PhxItemInfo*> photos)
    : PrnPrintout(albumName, "ﾃﾝﾌﾟﾚｰﾄ印刷"), photos_(std::move(photos)) {
  PrnAlbumTemplateList& list = AlbumTemplates();
  LoadAlbumTemplates(list);
  if (list.Empty()) throw TXOwl(IDS_PRN_NO_TEMPLATE);
  const AlbumPrintSettings s = ReadAlbumPrintSettings();
  PrnAlbumTemplate* chosen = nullptr;
  if (!s.category.empty() && !s.name.empty()) chosen = FindAlbumTemplate(list, s.category, s.name);
  // Saved names that match no loaded template, for instance after its file was removed, lead to
  // the first template of the first category.
  if (!chosen) chosen = list.categories.front()->templates.front().get();
  // A template has to be current before the page range is set, since CountPages answers 0 without
  // one. The range below is at least one page, even with no photos.
  SetTemplate(chosen);
  SetRangeKind(0);
  SetPageRange(1, std::max(1, pageCount_));
  SetCopies(1);
  for (int i = 0; i < 3; ++i) {
    SetHeaderItem(i, s.header[i]);
    SetFooterItem(i, s.footer[i]);
  }
}

PrnAlbumPrintout::~PrnAlbumPrintout() = default;

void PrnAlbumPrintout::SetTemplate(PrnAlbumTemplate* chosen) {
  // Ignoring null means that current_, once set, never becomes null again. The pointer is not
  // owned: the template belongs to its category in the shared list and has to outlive its use
  // here.
  if (!chosen || chosen == current_) return;
  // Changed before the base's paper and margins, so that a call back into CountPages during those
  // steps already sees the new template.
  current_ = chosen;
  PrnPrintout::SetPaper(chosen->orientation, chosen->PaperCode(), chosen->PageWidth(), chosen->PageHeight());
  SetMargins(chosen->margins);
}

int PrnAlbumPrintout::CountPages() {
  if (!current_) return 0;
  // Rounds up: 9 photos at 4 a page give (9 + 3) / 4 = 3 pages. A template without photo places
  // counts as one a page, which avoids a division by zero.
  const int per = std::max(1, current_->photosPerPage);
  return (PhotoCount() + per - 1) / per;
}

int PrnAlbumPrintout::PhotoOfFrame(int page, int photoNumber) const {
  if (!current_ || page < 1) return -1;
  // photoNumber counts from 0 within the page. At 4 photos a page, page 3 and number 1 give 2 * 4
  // + 1 = 9, which is past the end of 9 photos and answers -1. The product is taken in 64 bits so
  // that a large page number cannot overflow.
  const long long i = static_cast<long long>(page - 1) * current_->photosPerPage + photoNumber;
  return i < PhotoCount() ? static_cast<int>(i) : -1;
}

COLORREF PrnAlbumPrintout::BackdropAt(int x, int y) const {
  if (backdrop_) {
    const ImageRecord& b = backdrop_->Record();
    // Device coordinates are made relative to the corner of the area where the background was
    // drawn, the same origin from which DrawBackground lays its tiles.
    int bx = x - backdropArea_.left, by = y - backdropArea_.top;
    if (backdropTiled_) {
      // A frame may start left of or above the margin area, and % keeps the sign in C++. Adding
      // the width brings the result back into the tile: for a width of 10, -3 becomes (-3 + 10) %
      // 10 = 7.
      bx = (bx % b.width + b.width) % b.width;
      by = (by % b.height + b.height) % b.height;
    }
    if (bx >= 0 && by >= 0 && bx < b.width && by < b.height) {
      const uint8_t* p = b.pixels + static_cast<size_t>(by) * b.rowBytes + static_cast<size_t>(bx) * 3;
      // Pixels are stored blue, green, red. A point outside a stretched picture does not get here
      // and falls through to the colour below.
      return RGB(p[2], p[1], p[0]);
    }
  }
  return (current_->backFlags & 0x1) ? current_->backColor : RGB(255, 255, 255);
}

// The frame's content through its mask, composed here over what lies beneath: where the
// mask is dark the content shows, where it is light the page. A printer driver may ignore
// raster operations, so the device is sent the finished pixels.
void PrnAlbumPrintout::ComposeThroughMask(ImageRecord& content, const ImageRecord& mask, const RECT& box) const {
  // The smaller of both sizes bounds the loops, so neither buffer is overrun if the two differ.
  // Both pictures must already be in 24 bits.
  const int w = std::min(content.width, mask.width), h = std::min(content.height, mask.height);
  for (int y = 0; y < h; ++y) {
    uint8_t* p = content.pixels + static_cast<size_t>(y) * content.rowBytes;
    const uint8_t* m = mask.pixels + static_cast<size_t>(y) * mask.rowBytes;
    for (int x = 0; x < w; ++x) {
      // Green counts twice, in a cheap estimate of brightness: white gives (255 + 510 + 255) / 4 =
      // 255. The cut is hard, with 127 keeping the content and 128 showing the page, and nothing
      // is blended.
      const int light = (m[x * 3] + 2 * m[x * 3 + 1] + m[x * 3 + 2]) / 4;
      if (light < 128) continue;
      // BackdropAt knows the background alone. Where an earlier frame overlaps this box, the light
      // parts of the mask cover it with background pixels.
      const COLORREF beneath = BackdropAt(box.left + x, box.top + y);
      p[x * 3] = GetBValue(beneath);
      p[x * 3 + 1] = GetGValue(beneath);
      p[x * 3 + 2] = GetRValue(beneath);
    }
  }
}

void PrnAlbumPrintout::DrawBackground(TDC& dc, const RECT& area) {
  // Dropped before any of the early returns, so that a page without a usable picture does not
  // compose its masks over the previous page's background.
  backdrop_.reset();
  const PrnAlbumTemplate& t = *current_;
  if (t.backFlags & 0x1) {
    ::FillRect(dc, &area, ScopedGdiObject<HBRUSH>(::CreateSolidBrush(t.backColor)).Get());
  }
  if (t.backPicture.empty()) return;
  std::unique_ptr<PhxPicture> picture;
  try {
    picture = ReadPictureFile(FormatsOfPhotos(photos_), t.ResourcePath(t.backPicture));
  } catch (...) {
    return;  // a background that cannot be read leaves the page plain
  }
  if (!picture) return;
  const int areaW = area.right - area.left, areaH = area.bottom - area.top;
  if (areaW < 1 || areaH < 1) return;
  backdropArea_ = area;
  // Bit 0x2 stretches the picture over the whole area without regard to its proportions; otherwise
  // it is tiled at its natural size.
  if (t.backFlags & 0x2) {
    backdropTiled_ = false;
    backdrop_ = Resampled(*picture, areaW, areaH);
    backdrop_->Draw(dc, area);
    return;
  }
  // At least one device pixel each way, or the tiling loops would never advance on a very small
  // picture.
  const int tw = std::max(1, HundredthMmToDeviceX(dc, picture->WidthHiMetric()));
  const int th = std::max(1, HundredthMmToDeviceY(dc, picture->HeightHiMetric()));
  backdropTiled_ = true;
  backdrop_ = Resampled(*picture, tw, th);
  // Tiles at the right and bottom edges run past the area; the clip region set by the callers cuts
  // them off.
  for (int y = area.top; y < area.bottom; y += th)
    for (int x = area.left; x < area.right; x += tw) backdrop_->Draw(dc, RECT{x, y, x + tw, y + th});
}

void PrnAlbumPrintout::DrawText(TDC& dc, const RECT& box, int, const std::string& text, int align, COLORREF colour,
                                double points, const std::string& face, bool editBreaks) {
  if (text.empty()) return;
  LOGFONTA lf{};
  // A negative height asks GDI for the character height rather than the cell height, which is how
  // point sizes are measured.
  lf.lfHeight = -std::max(1, PointsToDeviceY(dc, points));
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face.empty() ? "ＭＳ Ｐ明朝" : face.c_str());
  ScopedGdiObject<HFONT> font(::CreateFontIndirectA(&lf));
  // Declared after the font and so destroyed before it: a font should not be deleted while it is
  // still selected into a DC.
  ScopedSelectObject selectedFont(dc, font.Get());
  const COLORREF oldColour = ::SetTextColor(dc, colour);
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  // DT_NOPREFIX keeps an ampersand in a name or memo from becoming an underline. DT_EDITCONTROL
  // leaves out a last line that would be only partly visible.
  UINT format = DT_WORDBREAK | DT_EXTERNALLEADING | DT_NOPREFIX | (editBreaks ? DT_EDITCONTROL : 0);
  // Bit 0x1 wins over bit 0x2, so an align of 3 is centred.
  format |= (align & 0x1) ? DT_CENTER : (align & 0x2) ? DT_RIGHT : DT_LEFT;
  RECT r = box;
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  ::SetBkMode(dc, mode);
  ::SetTextColor(dc, oldColour);
}

void PrnAlbumPrintout::DrawPictureFile(TDC& dc, const std::string& path, const RECT& box, const RECT& area) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w < 1 || h < 1) return;
  // An exception from the converters is not caught here, unlike for backgrounds and masks; it
  // passes through the caller, which restores the DC and rethrows.
  std::unique_ptr<PhxPicture> picture = ReadPictureFile(FormatsOfPhotos(photos_), path);
  if (!picture) return;
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  Resampled(*picture, w, h)->Draw(dc, box);
  ::RestoreDC(dc, saved);
}

void PrnAlbumPrintout::DrawPhoto(TDC& dc, const RECT& box, const RECT& area, PhxItemInfo& entry,
                                 const std::string& mask) {
  const int w = box.right - box.left, h = box.bottom - box.top;
  if (w < 1 || h < 1) return;
  const bool printer = IsPrinter(dc);
  std::unique_ptr<PhxPicture> source(PrintPictureOf(entry, printer, true));
  if (!source) return;  // a medium not reached leaves the frame empty
  const ImageRecord& r = source->Record();
  // The part to print is chosen in source pixels and cut out before scaling, so that just this
  // part is converted and resized to the frame.
  const RECT crop = FitRect(RECT{0, 0, r.width, r.height}, w, h);
  if (::IsRectEmpty(&crop)) return;
  ImageRecord part;
  ClearImage(part);
  CropImageInto(part, r, ImageRect{crop.left, crop.top, crop.right, crop.bottom});
  std::unique_ptr<PhxPicture> picture;
  try {
    // part is released by hand on both ways out, after a failed construction and after a
    // successful one. picture stays in use after that release.
    picture = std::make_unique<PhxPicture>(part, source->XResolution(), source->YResolution());
  } catch (...) {
    FreeImage(part);
    throw;
  }
  FreeImage(part);
  // Gives back the full-size photo before the resize needs memory. r refers into it and must not
  // be used from here on.
  source.reset();
  ConvertImageTo24Bit(picture->Record());
  ResizeImage(picture->Record(), w, h);
  if (!mask.empty()) {
    std::unique_ptr<PhxPicture> maskPicture;
    try {
      maskPicture = ReadPictureFile(FormatsOfPhotos(photos_), current_->ResourcePath(mask));
    } catch (...) {
      // A mask that cannot be read does not cost the photo: it is printed unmasked, filling its
      // box.
      maskPicture.reset();
    }
    if (maskPicture) {
      std::unique_ptr<PhxPicture> sized = Resampled(*maskPicture, w, h);
      ComposeThroughMask(picture->Record(), sized->Record(), box);
    }
  }
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  picture->Draw(dc, box);
  ::RestoreDC(dc, saved);
}

void PrnAlbumPrintout::DrawPage(TDC& dc, int page) {
  if (!current_) return;
  std::unique_ptr<StoreCursor> wait;
  if (!IsPrinter(dc)) wait = std::make_unique<StoreCursor>(IDC_WAIT, nullptr);
  const RECT area = MarginRectOnDC(dc);
  const int saved = ::SaveDC(dc);
  try {
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    DrawBackground(dc, area);
    for (const PrnAlbumLayoutFrame& f : current_->frames) {
      const int photo = PhotoOfFrame(page, f.photoNumber);
      // Applies to every kind of frame, so on a last page that is not full the texts and
      // decorative pictures tied to missing photos are left out as well.
      if (photo < 0) continue;
      PhxItemInfo& entry = *photos_[static_cast<size_t>(photo)];
      const RECT box = TenthMmRectToDevice(dc, f.rect);
      switch (f.kind) {
        case kLayoutName: DrawText(dc, box, f.kind, entry.Record().name, f.align, f.textColor, f.fontSize, f.fontFace, true); break;
        case kLayoutMemo: DrawText(dc, box, f.kind, entry.Memo(), f.align, f.textColor, f.fontSize, f.fontFace, true); break;
        case kLayoutDate: DrawText(dc, box, f.kind, PhotoDateText(entry), f.align, f.textColor, f.fontSize, f.fontFace, true); break;
        case kLayoutTime: DrawText(dc, box, f.kind, PhotoTimeText(entry), f.align, f.textColor, f.fontSize, f.fontFace, true); break;
        case kLayoutPicture: DrawPictureFile(dc, current_->ResourcePath(f.pictureFile), box, area); break;
        // Any kind not named above is drawn as a photo frame.
        default:
          PumpPrintMessages();
          DrawPhoto(dc, box, area, entry, f.maskFile);
          break;
      }
    }
  } catch (...) {
    ::RestoreDC(dc, saved);
    throw;
  }
  ::RestoreDC(dc, saved);
}

void PrnAlbumPrintout::DrawTemplatePreview(TDC& dc, PrnAlbumTemplate* sample) {
  PrnAlbumTemplate* former = current_;
  // Made current before the area is measured, because the margins come from the template. A null
  // sample is ignored, and the current template is then the one drawn.
  SetTemplate(sample);
  const RECT area = MarginRectOnDC(dc);
  const int saved = ::SaveDC(dc);
  try {
    ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    std::unique_ptr<PhxPicture> ready;
    try {
      // A ready-made preview picture replaces the composed sample; if it is missing or unreadable,
      // the sample is built from the frames below.
      ready = ReadPictureFile(FormatsOfPhotos(photos_), current_->previewFile);
    } catch (...) {
      ready.reset();
    }
    if (ready) {
      Resampled(*ready, area.right - area.left, area.bottom - area.top)->Draw(dc, area);
    } else {
      DrawBackground(dc, area);
      SYSTEMTIME now;
      ::GetLocalTime(&now);
      for (const PrnAlbumLayoutFrame& f : current_->frames) {
        const RECT box = TenthMmRectToDevice(dc, f.rect);
        char text[128] = {};
        switch (f.kind) {
          case kLayoutName: std::snprintf(text, sizeof text, "%d番目の名前", f.photoNumber + 1); break;
          case kLayoutMemo: std::snprintf(text, sizeof text, "ここに%d番目のメモが印刷されます。", f.photoNumber + 1); break;
          case kLayoutDate: std::snprintf(text, sizeof text, "%4u/%02u/%02u", now.wYear, now.wMonth, now.wDay); break;
          case kLayoutTime: std::snprintf(text, sizeof text, "%2u:%02u", now.wHour, now.wMinute); break;
          case kLayoutPicture: DrawPictureFile(dc, current_->ResourcePath(f.pictureFile), box, area); break;
          default: {
            // A photo frame is grey; through a mask, grey where the mask is dark.
            const int w = box.right - box.left, h = box.bottom - box.top;
            // Leaves the switch, not the loop; text is still empty, so nothing is drawn for this
            // frame.
            if (w < 1 || h < 1) break;
            ImageRecord grey;
            ClearImage(grey);
            grey.width = w;
            grey.height = h;
            grey.bits = 24;
            AllocImage(grey);
            // The value 128 in all three bytes of a pixel gives mid grey, so the byte order does
            // not matter. Filling goes row by row because rowBytes may be larger than w * 3.
            for (int y = 0; y < h; ++y) std::memset(grey.pixels + static_cast<size_t>(y) * grey.rowBytes, 128, static_cast<size_t>(w) * 3);
            PhxPicture frame(grey, 72, 72);
            FreeImage(grey);
            std::unique_ptr<PhxPicture> mask;
            if (!f.maskFile.empty()) try {
                mask = ReadPictureFile(FormatsOfPhotos(photos_), current_->ResourcePath(f.maskFile));
              } catch (...) {
                mask.reset();
              }
            if (mask)
              ComposeThroughMask(frame.Record(), Resampled(*mask, w, h)->Record(), box);
            frame.Draw(dc, box);
            break;
          }
        }
        // Photo and picture frames leave text empty and are skipped here. Sample texts go without
        // edit-control breaks, so a last line that does not quite fit is still drawn in part.
        if (text[0]) DrawText(dc, box, f.kind, text, f.align, f.textColor, f.fontSize, f.fontFace, false);
      }
    }
  } catch (...) {
    ::RestoreDC(dc, saved);
    // The failure path has to undo the same things as the normal end: DC state, template with its
    // paper and margins, and the sample's background picture.
    SetTemplate(former);
    backdrop_.reset();
    throw;
  }
  ::RestoreDC(dc, saved);
  SetTemplate(former);
  backdrop_.reset();
}

bool PrnAlbumPrintout::RunSetupDialog(TWindow* parent, PrnDevInfo& devInfo) {
  try {
    PrnAlbumSetupDlg dialog(parent, this, &devInfo);
    // Anything but OK returns before the preferences are touched.
    if (dialog.Execute() != IDOK) return false;
    AlbumPrintSettings s = ReadAlbumPrintSettings();
    for (int i = 0; i < 3; ++i) {
      // The dialog was given this printout, so the choices are read back from it rather than from
      // the dialog.
      s.header[i] = HeaderItem(i);
      s.footer[i] = FooterItem(i);
    }
    s.category = current_->category->name;
    s.name = current_->name;
    WriteAlbumPrintSettings(s);
    return true;
  } catch (...) {
    // Failures are shown to the user here and count as a cancelled setup, so the caller sees no
    // exception.
    ShowCaughtException(parent ? parent->GetHandle() : nullptr);
    return false;
  }
}

void PrintAlbumCommand(TWindow* main, PhxPane* pane, PrnDevInfo& device) {
  RunPrintCommand<PrnAlbumPrintout>(main, pane, device);
}
