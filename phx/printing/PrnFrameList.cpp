/*
 * Paints the frames of a frame file in a grid of three columns, loading a thumbnail only when its
 * cell is first painted. Fill counts the file's entries and makes that many empty slots; PaintItem
 * later fills a slot from path_ and its index, so path_ and thumbnails_ must change together. The
 * two cell painters keep no state and work for other lists as well.
 */
#include "phx/printing/PrnFrameList.h"

#include <algorithm>

#include "albumpicture/ImageRecord.h"
#include "phx/imaging/PhxParts.h"
#include "phx/imaging/PhxPicture.h"
#include "platform/Scoped.h"

// The card leaves two pixels around it, and the shadow fills them at the right and bottom. A cell
// of 0,0,100,80 gives the card 2,2,98,78 and shadows 98,4,100,80 and 4,78,100,80.
RECT PaintPreviewCell(HDC dc, const RECT& cell, bool selected, bool focused) {
  ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_BTNFACE));
  RECT card = cell;
  ::InflateRect(&card, -2, -2);
  if (selected && focused) {
    // DrawFocusRect inverts what lies beneath it, so the highlight stays one pixel inside and the
    // dotted ring falls on the plain button face painted above.
    RECT inner = card;
    ::InflateRect(&inner, -1, -1);
    ::FillRect(dc, &inner, ::GetSysColorBrush(COLOR_HIGHLIGHT));
    ::DrawFocusRect(dc, &card);
  } else {
    ::FillRect(dc, &card, selected ? ::GetSysColorBrush(COLOR_HIGHLIGHT) : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  }
  HBRUSH shadow = ::GetSysColorBrush(COLOR_BTNSHADOW);
  const RECT right{card.right, card.top + 2, card.right + 2, card.bottom + 2};
  const RECT bottom{card.left + 2, card.bottom, card.right + 2, card.bottom + 2};
  ::FillRect(dc, &right, shadow);
  ::FillRect(dc, &bottom, shadow);
  return card;
}

void GreyPreviewCell(HDC dc, const RECT& cell) {
  // Alternating rows make a checkerboard. In a monochrome brush 0 bits take the text colour and 1
  // bits the background colour, so ANDing keeps the pixels under white and turns white pixels
  // under the others into the button face.
  static const WORD kPattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  ScopedGdiObject<HBITMAP> bits(::CreateBitmap(8, 8, 1, 1, kPattern));
  ScopedGdiObject<HBRUSH> brush(::CreatePatternBrush(bits.Get()));
  const COLORREF text = ::SetTextColor(dc, ::GetSysColor(COLOR_BTNFACE));
  const COLORREF back = ::SetBkColor(dc, RGB(255, 255, 255));
  {
    ScopedSelectObject selected(dc, brush.Get());
    ::PatBlt(dc, cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top, 0x00A000C9);  // pattern AND dest
  }
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, back);
}

PrnFrameList::PrnFrameList(TWindow* parent, int resourceId) : PhxMultiListBox(parent, resourceId, 3, 0) {}

PrnFrameList::~PrnFrameList() = default;

// At least 1, so that a window without a client area gives no zero cell size.
int PrnFrameList::GetCellWidth() { return std::max(1, static_cast<int>(GetClientRect().Width() / 3)); }
int PrnFrameList::GetRowHeight() { return std::max(1, static_cast<int>(GetClientRect().Height() / 4)); }

void PrnFrameList::PaintBackground(HDC dc, const RECT& rect) { ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE)); }

void PrnFrameList::Fill(const std::string& path, int wanted) {
  thumbnails_.clear();
  path_ = path;
  int count = 0;
  if (!path.empty()) try {
      count = PartsCountInFile(path.c_str());
    } catch (...) {
      count = 0;  // a frame file that cannot be read offers no frames
    }
  thumbnails_.resize(static_cast<size_t>(count));
  SetItemCount(count, false);
  // With no entries the clamp's upper bound would be -1, below its lower one. For ten entries a
  // wanted 99 becomes 9, which is in row 3.
  if (count > 0) {
    const int at = std::clamp(wanted, 0, count - 1);
    ClampTopRow(at / Columns(), false);
    SetSelection(at, false);
  }
  // Without a window yet, a null handle would make Windows repaint all windows.
  if (GetHandle()) ::InvalidateRect(GetHandle(), nullptr, TRUE);
}

void PrnFrameList::PaintItem(HDC dc, const RECT& rect, int index) {
  try {
    RECT inner = PaintPreviewCell(dc, rect, index == Selection(), Focused());
    ::InflateRect(&inner, -1, -1);
    const int w = inner.right - inner.left, h = inner.bottom - inner.top;
    if (index >= 0 && index < static_cast<int>(thumbnails_.size()) && w > 0 && h > 0) {
      std::unique_ptr<PhxPicture>& thumb = thumbnails_[static_cast<size_t>(index)];
      // The thumbnail is fitted to the cell at its first painting and kept at that size until the
      // next Fill.
      if (!thumb) {
        ImageRecord r;
        ClearImage(r);
        LoadPartPreviewFromFile(path_.c_str(), index, r, w, h);
        DropImageMask(r);
        // Still larger than the cell: the first of 100 %, 99 %, ... that fits.
        if (r.width > w || r.height > h) {
          int tw = r.width, th = r.height;
          // Each percentage is taken of the original size, so rounding does not add up: 400 x 300
          // in a cell of 106 x 80 stops at 26 %, 104 x 78.
          for (int n = 100; n >= 1; --n) {
            tw = std::max(1, r.width * n / 100);
            th = std::max(1, r.height * n / 100);
            if (tw <= w && th <= h) break;
          }
          ResizeImage(r, tw, th);
        }
        thumb = std::make_unique<PhxPicture>(r, 72, 72);
        FreeImage(r);
      }
      const int tw = thumb->Record().width, th = thumb->Record().height;
      const RECT at{inner.left + (w - tw) / 2, inner.top + (h - th) / 2, inner.left + (w - tw) / 2 + tw,
                    inner.top + (h - th) / 2 + th};
      thumb->Draw(dc, at);
    }
    // Greyed last, since the pattern is ANDed with the finished picture.
    if (!::IsWindowEnabled(GetHandle())) GreyPreviewCell(dc, rect);
  } catch (...) {
    ::FillRect(dc, &rect, ::GetSysColorBrush(COLOR_BTNFACE));  // a thumbnail that cannot be made
  }
}
