/*
 * Keeps one line of text as an array of character cells that is edited on the picture and handed
 * over as a whole on commit. A first press sets the anchor and turns input on; after that keys,
 * pastes and menu commands alter the cells. An edit takes a snapshot first and then goes through
 * Changed, which lays the cells out, composes the preview, repaints and puts the caret back.
 * DrawFeedback only shows that preview, the inverted selection and the frame. Commit must run
 * while input is still active, because it drops the text otherwise. The functions at the end make
 * the text tools and route the Edit menu's commands to the current one.
 */
#include "rtx/text/tools/LetterLineGet.h"

#include <algorithm>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/Memory.h"
#include "rtx/core/base/Messages.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/ImagePreview.h"
#include "rtx/document/ImageDocument.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/raster/Compositing.h"
#include "rtx/raster/UndoTiles.h"
#include "rtx/files/TextObject.h"
#include "rtx/text/FontChooser.h"
#include "rtx/text/TextToolCaret.h"
#include "rtx/text/tools/LetterBoxGet.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/text/tools/TextCommit.h"
#include "rtx/text/tools/TextToolNotices.h"
#include "rtx/tools/EditState.h"

namespace {

// The cell array is made at this size and never grows. InsertBytes shifts the tail into the slot
// after the last character, so the text limit has to stay below this number.
constexpr int32_t kCellSlots = 151;

// The tool that the caret handler reaches. The handler is a plain function without an object, so
// the constructor sets this pointer and the destructor clears it.
LetterLineGet* gTextTool = nullptr;

void ShowCaretOfTool(int show) {
  if (gTextTool) gTextTool->RestInput(show != 0);
}

// The composition window's height in view pixels, and how far it keeps from the visible
// picture's right edge.
constexpr int32_t kCompositionHeight = 16;
constexpr int32_t kCompositionRightRoom = 40;

}  // namespace

LetterLineGet::LetterLineGet() : LetterBase(false), cells_(kCellSlots) {
  ShowGuide(kGuideTextPosition);
  engine_.LoadSpacing();
  engine_.LoadSettings(gCurrentPicture);
  idleShortcutMask = 0x3F;
  activeShortcutMask = 0x1A;
  gTextTool = this;
  SetTextToolCaretHandler(ShowCaretOfTool);
}

// Uncommitted text is discarded here; a caller that wants it kept has to go through CancelAll
// first.
LetterLineGet::~LetterLineGet() {
  Cancel();
  // If a newer tool has already registered itself, its pointer and handler must survive the end of
  // this one.
  if (gTextTool == this) {
    gTextTool = nullptr;
    SetTextToolCaretHandler(nullptr);
  }
}

// A trail of 0 marks a one-byte character, so a one-byte character followed by a two-byte one
// gives three bytes.
std::string LetterLineGet::Text() const {
  std::string s;
  for (int32_t i = 0; i < count_; ++i) {
    s.push_back(char(cells_[i].lead));
    if (cells_[i].trail) s.push_back(char(cells_[i].trail));
  }
  return s;
}

// Leaves out cells in the symbol face (bit 2 of faceFlags), whose codes do not read as text.
// Commit uses the result as the name of the committed text.
std::string LetterLineGet::TextWithoutSymbols() const {
  std::string s;
  for (int32_t i = 0; i < count_; ++i) {
    if (cells_[i].faceFlags & 2) continue;
    s.push_back(char(cells_[i].lead));
    if (cells_[i].trail) s.push_back(char(cells_[i].trail));
  }
  return s;
}

// selAnchor_ is the end that stays and caret_ the end that moves, in either order; -1 means no
// selection. The range is half open: anchor 5 and caret 2 give 2 to 5, which is characters 2, 3
// and 4.
int32_t LetterLineGet::SelectionStart() const { return selAnchor_ < 0 ? -1 : std::min(selAnchor_, caret_); }
int32_t LetterLineGet::SelectionEnd() const { return selAnchor_ < 0 ? -1 : std::max(selAnchor_, caret_); }

// lineBounds_ is relative to the anchor, so moving the anchor moves the frame without a new
// layout.
EdRect LetterLineGet::Frame() const {
  return EdRect{anchor_.x + lineBounds_.left, anchor_.x + lineBounds_.right, anchor_.y + lineBounds_.top,
                anchor_.y + lineBounds_.bottom};
}

// Needs active input and at least one selected character; in every other state both commands are
// withdrawn. It has to run after each change of selection, which PlaceCaret and Reset see to.
void LetterLineGet::PublishCopyCut() {
  const bool selected = (flags & kToolInputActive) && count_ > 0 && selAnchor_ >= 0 && SelectionEnd() > SelectionStart();
  SetCopyCutAvailable(selected ? kEditCopyPossible | kEditCutPossible : 0);
}

// Spans the full frame across the writing and only the chosen characters along it. Edges are
// inclusive, hence the -1. Without a selection the right edge lies left of the left one, which
// DrawFeedback tests for.
EdRect LetterLineGet::SelectionRect() const {
  const int32_t first = SelectionStart(), last = SelectionEnd();
  if (first < 0 || last <= first || last > count_) return EdRect{0, -1, 0, -1};
  const EdRect f = Frame();
  const TextCharCell& a = cells_[first];
  const TextCharCell& b = cells_[last - 1];
  if (engine_.Vertical()) return EdRect{f.left, f.right, anchor_.y + a.y, anchor_.y + b.y + b.advance - 1};
  return EdRect{anchor_.x + a.x + a.a, anchor_.x + b.x + b.a + b.advance - 1, f.top, f.bottom};
}

// Brings everything that depends on the caret or selection up to date: the menu state, the
// inverted area, the system caret and the composition window. It reads cell positions, so the
// cells must have been laid out before.
void LetterLineGet::PlaceCaret() {
  PublishCopyCut();
  // Compared with the selection last drawn, so that a plain caret step costs no repaint of the
  // text.
  if (SelectionStart() != shownSelStart_ || SelectionEnd() != shownSelEnd_) {
    // The selection shows inverted over the text.
    const EdRect was = Frame();
    shownSelStart_ = SelectionStart();
    shownSelEnd_ = SelectionEnd();
    RepaintText(was);
  }
  if (!gViewWindow || !(flags & kToolInputActive)) return;
  // The view scale counts in sixteenths: 16 is one to one, and at 32 a character 24 high gets a
  // caret of 48 view pixels.
  const int32_t scale = gViewScale > 0 ? gViewScale : 16;
  if (engine_.Vertical()) {
    // Across the column: a bar as wide as the character at its top.
    int32_t x, y, width;
    if (count_ == 0) {
      x = anchor_.x - engine_.averageWidth / 2;
      y = anchor_.y - 1;
      width = engine_.averageWidth;
    } else {
      const TextCharCell& c = cells_[caret_ < count_ ? caret_ : count_ - 1];
      x = anchor_.x + c.x;
      // Behind the last character there is no cell to point at, so the place is worked out from
      // that cell's advance plus the character spacing.
      y = anchor_.y + c.y + (caret_ < count_ ? 0 : c.advance + engine_.charSpacing);
      width = c.height;
    }
    int32_t vx = 0, vy = 0;
    PictureToView(x, y, &vx, &vy);
    ::CreateCaret(gViewWindow, nullptr, std::max(1, width * scale / 16), 3);
    ::SetCaretPos(vx, vy);
    ::ShowCaret(gViewWindow);
    caretMade_ = true;
    PlaceComposition(x, y);
    return;
  }
  int32_t x, top, height;
  if (count_ == 0) {
    x = anchor_.x - 1;
    // The anchor of a horizontal line lies on the baseline, so the top of an empty line is found
    // by going up by the ascent.
    top = anchor_.y - engine_.ascent;
    height = engine_.size;
  } else if (caret_ < count_) {
    x = anchor_.x + cells_[caret_].x + cells_[caret_].a;
    top = anchor_.y + cells_[caret_].y;
    height = cells_[caret_].height;
  } else {
    const TextCharCell& c = cells_[count_ - 1];
    x = anchor_.x + c.x + c.a + c.advance + engine_.charSpacing;
    top = anchor_.y + c.y;
    height = c.height;
  }
  int32_t vx = 0, vy = 0;
  PictureToView(x, top, &vx, &vy);
  ::CreateCaret(gViewWindow, nullptr, 3, std::max(1, height * scale / 16));
  ::SetCaretPos(vx, vy);
  ::ShowCaret(gViewWindow);
  caretMade_ = true;
  PlaceComposition(x, top + height);
}

void LetterLineGet::PlaceComposition(int32_t x, int32_t bottom) {
  if (!gViewWindow) return;
  // The input control is made at the first caret placement and kept until EndInput, and it opens
  // in the mode saved there.
  if (!fep_) {
    fep_.reset(new FepControl(gViewWindow));
    if (TextInputMode.Get()) fep_->Open(TextInputMode.Get());
  }
  const int32_t scale = gViewScale > 0 ? gViewScale : 16;
  // View pixels are turned into picture pixels: the height of 16 is 16 picture pixels at scale 16
  // but 8 at scale 32.
  int32_t y = bottom - kCompositionHeight * 16 / scale;
  EdRect visible{0, -1, 0, -1};
  if (TheToolHost.visiblePictRect && TheToolHost.visiblePictRect(&visible) && visible.right >= visible.left) {
    // The left limit is applied last, so it wins when the visible part is narrower than the room
    // kept at the right.
    x = std::max(visible.left, std::min(x, visible.right - kCompositionRightRoom * 16 / scale));
    y = std::max(visible.top, std::min(y, visible.bottom));
  }
  int32_t vx = 0, vy = 0;
  PictureToView(x, y, &vx, &vy);
  fep_->SetCompositionPos(vx, vy);
}

// The input mode has to be read before the control is destroyed; the next PlaceComposition opens a
// new control with it.
void LetterLineGet::EndInput() {
  if (!fep_) return;
  TextInputMode.Set(uint8_t(fep_->GetInputMode()));
  fep_.reset();
}

// Suspends or resumes input without destroying caret or control. Windows counts the hide calls, so
// each one needs its own show before the caret is seen again.
void LetterLineGet::RestInput(bool resume) {
  if (resume) {
    if (fep_) fep_->Resume();
    if (caretMade_ && gViewWindow) ::ShowCaret(gViewWindow);
  } else {
    if (fep_) fep_->Suspend();
    if (caretMade_ && gViewWindow) ::HideCaret(gViewWindow);
  }
}

// With the option set, the settings take the look of the character before the caret, so that what
// is typed next matches it. Caret 3 reads cell 2; caret 0 has nothing before it and reads cell 0.
void LetterLineGet::FollowCaretAttributes() {
  vdatadef* p = gCurrentPicture;
  if (!p || !(TextOptions.Get() & kTextOptCaretTakesAttributes) || count_ == 0) return;
  const TextCharCell& c = cells_[caret_ > 0 ? caret_ - 1 : 0];
  DrawingColours& colours = ColoursOf(*p);
  // The symbol bit is tested first because it decides the slot whatever the Japanese bit says.
  const int slot = (c.faceFlags & 2) ? kSymbolFaceOffset : (c.faceFlags & 1) ? kJapaneseFaceOffset : kWesternFaceOffset;
  // Windows marks the vertical variant of a face with a leading '@'; the settings are compared and
  // stored without it.
  const char* face = c.face[0] == '@' ? c.face + 1 : c.face;
  const uint8_t opacity = TextOpacity.Get();
  // With the top bit set the setting counts as 100 percent, whatever the lower seven bits hold.
  const int32_t shownOpacity = (opacity & 0x80) ? 100 : (opacity & 0x7F);
  // Packed like a cell's colour, RGB in the low 24 bits and the palette index in the top byte, so
  // both can be compared in one step.
  const uint32_t colour = (colours.lineBasic & 0xFFFFFF) | uint32_t(colours.lineBasicIndex) << 24;
  // When nothing differs the settings stay untouched and the panel is not refreshed on every caret
  // move.
  if (c.style == TextStyleFlags.Get() && c.opacity == shownOpacity && c.size == TextSize.Get() && c.colour == colour &&
      std::strncmp(face, reinterpret_cast<const char*>(ProgramSettings + slot), kFaceSlotSize) == 0)
    return;
  TextStyleFlags.Set(c.style);
  TextSize.Set(c.size);
  TextOpacity.Set(uint8_t((opacity & 0x80) | std::clamp(c.opacity, 0, 100)));
  colours.lineBasic = c.colour & 0xFFFFFF;
  colours.lineBasicIndex = uint8_t(c.colour >> 24);
  // The slot is zeroed and at most one byte less than its size is copied, so the name stays
  // terminated and no rest of a longer name remains.
  std::memset(ProgramSettings + slot, 0, kFaceSlotSize);
  std::memcpy(ProgramSettings + slot, face, strnlen(face, kFaceSlotSize - 1));
  RefreshTextPanel();
}

// Every edit of the cells ends here. The caller takes the old frame before editing, since the new
// layout overwrites lineBounds_. Layout comes first because the preview, the frame and the caret
// all read the positions it sets.
void LetterLineGet::Changed(const EdRect& before) {
  // The old frame and preview go with the rest.
  const EdRect old = JoinTextRects(before, TextArea());
  lineBounds_ = engine_.LayOutLine(cells_.data(), count_);
  FreePreview();
  if (count_ > 0) {
    previewValid_ = engine_.ComposeTextImage(cells_.data(), count_, anchor_, &preview_, &previewAt_);
  }
  MarkTextChanged();
  RepaintText(old);
  PlaceCaret();
  NotifyTextPresence(count_ > 0 ? 1 : 0);
}

// Has to be called before the cells change. There is one level only: a new snapshot replaces the
// last one, and clearing undone_ gives up any redo. A snapshotCount_ of -1 means there is none.
void LetterLineGet::TakeSnapshot() {
  snapshot_.assign(cells_.begin(), cells_.begin() + count_);
  snapshotCount_ = count_;
  snapshotCaret_ = caret_;
  undone_ = false;
}

// Puts bytes in at the caret, in place of the selection if there is one. The settings are loaded
// once for the run, so new characters take the current look while the existing ones keep theirs.
void LetterLineGet::InsertBytes(const std::string& bytes, bool fromPaste, bool symbol) {
  // An empty line has no laid-out frame, so the single point at the anchor stands for it.
  const EdRect before = count_ ? Frame() : EdRect{anchor_.x, anchor_.x, anchor_.y, anchor_.y};
  TakeSnapshot();
  if (selAnchor_ >= 0) {
    DeleteRange(SelectionStart(), SelectionEnd());
  }
  engine_.LoadSettings(gCurrentPicture);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t lead = uint8_t(bytes[i]);
    // Line breaks and other control codes are left out of a paste, which joins several lines into
    // one: "AB\r\nCD" arrives as "ABCD".
    if (fromPaste && (lead == '\r' || lead == '\n' || lead < 32)) continue;
    uint8_t trail = 0;
    // Symbol codes are never paired, since a high one could pass for a lead byte. A lead byte at
    // the very end has no partner and stays a single byte.
    if (!symbol && sjis::IsLeadByte(lead) && i + 1 < bytes.size()) trail = uint8_t(bytes[++i]);
    if (count_ + 1 >= kLineTextMaxChars + 1) break;  // the 150th character is dropped
    // Opens a gap at the caret, working from the back because the ranges overlap. With caret 1 and
    // 3 characters, cells 1 and 2 go to slots 2 and 3.
    std::move_backward(cells_.begin() + caret_, cells_.begin() + count_, cells_.begin() + count_ + 1);
    if (!engine_.AddCell(cells_.data(), caret_, lead, trail, symbol)) {
      // The engine refused the character: the gap is closed again and neither count nor caret
      // moves.
      std::move(cells_.begin() + caret_ + 1, cells_.begin() + count_ + 1, cells_.begin() + caret_);
      continue;
    }
    ++caret_;
    ++count_;
  }
  Changed(before);
}

// Only closes the gap and sets the caret to its start; snapshot and Changed are the caller's part.
// Removing 1 to 3 out of 5 moves cells 3 and 4 to slots 1 and 2 and leaves 3. Limits outside the
// text are clamped.
void LetterLineGet::DeleteRange(int32_t first, int32_t last) {
  first = std::clamp(first, 0, count_);
  last = std::clamp(last, first, count_);
  std::move(cells_.begin() + last, cells_.begin() + count_, cells_.begin() + first);
  count_ -= last - first;
  caret_ = first;
  selAnchor_ = -1;
}

// Finds the gap nearest to the point by comparing it with the middle of each character. For a
// character at 0 with advance 20 and no spacing, 9 gives the gap before it and 10 the gap after
// it. Beyond the last middle the result is count_.
int32_t LetterLineGet::CharIndexAt(int32_t x, int32_t y) const {
  const bool vertical = engine_.Vertical();
  for (int32_t i = 0; i < count_; ++i) {
    const TextCharCell& c = cells_[i];
    int32_t mid = vertical ? anchor_.y + c.y + c.advance / 2 : anchor_.x + c.x + c.advance / 2;
    // Half the spacing moves the border on, so the space between two characters is shared by both.
    if (i + 1 < count_) mid += engine_.charSpacing / 2;
    if (mid > (vertical ? y : x)) return i;
  }
  return count_;
}

int32_t LetterLineGet::OnButton() {
  const int32_t code = ToolEvents.eventCode;
  vdatadef* p = gCurrentPicture;
  if (code == kToolLeftUp) {
    selecting_ = false;
    if (EndDrag(count_)) PlaceCaret();
    PublishCopyCut();
    return 0;
  }
  if (!(code & 1) || !p) return 0;
  const int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  if (!(flags & kToolInputActive)) {
    anchor_ = AnchorForNewText(x, y);
    Reset();
    flags |= kToolInputActive;
    engine_.LoadSettings(p);
    engine_.LoadSpacing();
    // No character has been measured yet, so the ascent is estimated from the size for the empty
    // line's caret: 24 gives 21. The size comes from LoadSettings, which has to run first.
    engine_.ascent = engine_.size * 7 / 8;
    PlaceCaret();
    return 0;
  }
  // While nothing has been typed, another press just moves the anchor.
  if (count_ == 0) {
    anchor_ = POINT{x, y};
    PlaceCaret();
    return 0;
  }
  const int32_t hit = HitTest(x, y);
  if (hit == kTextHitOutside) {
    // The order matters: with the input flag already cleared, Commit would drop the text instead
    // of committing it.
    Commit();
    flags &= ~kToolInputActive;
    EndInput();
    return 1;
  }
  if (hit >= kTextHitHandle) {
    // The edge, or a handle: the text moves, or its frame is resized.
    StartDrag(hit, count_);
    return 0;
  }
  // Inside: the caret goes before the character, and a drag from here selects.
  caret_ = CharIndexAt(x, y);
  // The press alone selects nothing. selectFrom_ keeps the starting gap, and OnMouseMove makes it
  // the fixed end once the pointer has gone far enough.
  selAnchor_ = -1;
  selecting_ = true;
  selectPress_ = POINT{x, y};
  selectFrom_ = caret_;
  FollowCaretAttributes();
  PlaceCaret();
  return 0;
}

void LetterLineGet::OnMouseMove() {
  if (!selecting_) {
    if (DragOrTrackCursor(count_)) PlaceCaret();
    return;
  }
  // The button is no longer down although no release was handled, so the selection drag ends here.
  if (!(ToolEvents.eventCode & 1) || count_ == 0) {
    selecting_ = false;
    return;
  }
  // A small move from the press selects nothing yet: half the advance of the character there.
  const bool vertical = engine_.Vertical();
  const int32_t along = vertical ? ToolEvents.pictY - selectPress_.y : ToolEvents.pictX - selectPress_.x;
  // With an advance of 24 the pointer has to go 12 pixels. A press behind the last character gives
  // an index without a cell, so the last cell is used.
  if (std::abs(along) < cells_[std::min(selectFrom_, count_ - 1)].advance / 2) return;
  // The pointer is taken on the line's middle, inside the frame along the writing.
  const EdRect f = Frame();
  int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (vertical) {
    // The upper limit is raised to the lower one for a very small frame, because std::clamp needs
    // its limits in order.
    y = std::clamp(y, f.top + 1, std::max(f.top + 1, f.bottom - 1));
    x = (f.left + f.right) / 2;
  } else {
    x = std::clamp(x, f.left + 1, std::max(f.left + 1, f.right - 1));
    y = (f.top + f.bottom) / 2;
  }
  caret_ = std::min(CharIndexAt(x, y), count_);
  // Back at the starting gap the range is empty, which counts as no selection.
  selAnchor_ = caret_ == selectFrom_ ? -1 : selectFrom_;
  PlaceCaret();
}

void LetterLineGet::DrawFeedback(const EdRect*) {
  if (previewValid_ && count_ > 0) DrawImageToView(&preview_, previewAt_.x, previewAt_.y, 0);
  const EdRect s = SelectionRect();
  if (s.right >= s.left && !Dragging()) {
    int32_t x1, y1, x2, y2;
    PictureToView(s.left, s.top, &x1, &y1);
    // The far corner is converted one picture pixel further on and then drawn back by one view
    // pixel, so that an enlarged last pixel is covered whole.
    PictureToView(s.right + 1, s.bottom + 1, &x2, &y2);
    FillViewRect(x1, y1, x2 - 1, y2 - 1, 0, 1);
  }
  DrawTextFrame();
}

// Only the length along the writing counts: the spacing is fitted to it, and a change across the
// line leaves the spacing as it was. The line is laid out again in both cases.
void LetterLineGet::FitToFrame(const EdRect& before, const EdRect& after) {
  const bool vertical = engine_.Vertical();
  const int32_t was = vertical ? before.bottom - before.top - 1 : before.right - before.left - 1;
  const int32_t now = vertical ? after.bottom - after.top - 1 : after.right - after.left - 1;
  if (now != was) engine_.FitCharSpacing(cells_.data(), count_, now);
  Changed(Frame());
}

int32_t LetterLineGet::OnKey() {
  if (ToolEvents.modifiers & kToolSymbolKey) {
    // A character of the symbol window: one byte in the symbol face, whatever its code;
    // nothing before a click has placed the line.
    if ((flags & kToolInputActive) && ToolEvents.key >= 32) InsertBytes(std::string(1, char(ToolEvents.key)), false, true);
    return 0;
  }
  if (selecting_) return 0;
  if (!(flags & kToolInputActive) || Dragging()) return EdBase::OnKey();
  const uint8_t key = ToolEvents.key;
  // Key events carry virtual key codes, which overlap character codes: VK_LEFT has the same value
  // as '%'. They must therefore be handled apart from typed characters.
  if (ToolEvents.modifiers & kToolKeyEvent) {
    const EdRect before = count_ ? Frame() : EdRect{anchor_.x, anchor_.x, anchor_.y, anchor_.y};
    switch (key) {
      case VK_BACK:
        // The snapshot is taken only when something will be deleted, so Backspace at the start of
        // the line does not use up the undo.
        if (selAnchor_ >= 0 || caret_ > 0) {
          TakeSnapshot();
          if (selAnchor_ >= 0) DeleteRange(SelectionStart(), SelectionEnd());
          else DeleteRange(caret_ - 1, caret_);
          Changed(before);
        }
        break;
      case VK_DELETE:
        if (selAnchor_ >= 0 || caret_ < count_) {
          TakeSnapshot();
          if (selAnchor_ >= 0) DeleteRange(SelectionStart(), SelectionEnd());
          else DeleteRange(caret_, caret_ + 1);
          Changed(before);
        }
        break;
      case VK_HOME:
      case VK_END:
        caret_ = key == VK_HOME ? 0 : count_;
        selAnchor_ = -1;
        FollowCaretAttributes();
        PlaceCaret();
        break;
      case VK_LEFT:
      case VK_RIGHT:
      case VK_UP:
      case VK_DOWN: {
        // Previous and next go along the writing: Left/Right on a line, Up/Down in a column.
        const bool vertical = engine_.Vertical();
        if ((key == VK_UP || key == VK_DOWN) != vertical) break;
        const int32_t step = key == VK_LEFT || key == VK_UP ? -1 : 1;
        // The first step with Shift fixes the anchor at the caret. From 3, a step right selects 3
        // to 4, and a step back meets the anchor and ends the selection.
        if (TextShiftHeld()) {
          if (caret_ + step < 0 || caret_ + step > count_) break;
          if (selAnchor_ < 0) selAnchor_ = caret_;
          caret_ += step;
          if (selAnchor_ == caret_) selAnchor_ = -1;
        } else {
          selAnchor_ = -1;
          caret_ = std::clamp(caret_ + step, 0, count_);
          FollowCaretAttributes();
        }
        PlaceCaret();
        break;
      }
      case VK_RETURN: {
        const int32_t lineCount = count_;
        // The next origin is worked out from the cells, so it has to be taken before Commit
        // empties them.
        const POINT next = engine_.NextLineOrigin(cells_.data(), lineCount, anchor_);
        Commit();
        anchor_ = next;
        flags |= kToolInputActive;
        PlaceCaret();
        break;
      }
      case VK_ESCAPE:
        // Discarded, but the text command undo brings it back; input stays at the anchor.
        // An empty line has nothing to bring back: a snapshot of it would take the Edit
        // menu's undo from the picture (a text committed just before would stay).
        if (count_ > 0) TakeSnapshot();
        count_ = caret_ = 0;
        selAnchor_ = -1;
        Changed(before);
        EndReEdit();
        break;
      default:
        break;
    }
    return 0;
  }
  if (key < 32) return 0;
  std::string bytes(1, char(key));
  // Both halves of a two-byte character come with the same event and go in together.
  if (sjis::IsLeadByte(key)) bytes.push_back(char(ToolEvents.keyTrail));
  InsertBytes(bytes, false);
  return 0;
}

bool LetterLineGet::WantsContextMenu() { return (flags & kToolInputActive) != 0; }

// With -1 there is no text change to take back, and DoTextCommand then declines undo and redo.
int32_t LetterLineGet::TextUndoState() const {
  if (!(flags & kToolInputActive) || snapshotCount_ < 0) return -1;
  return undone_ ? 16 : 1;
}

bool LetterLineGet::DoTextCommand(int32_t command) {
  if (!(flags & kToolInputActive)) return false;
  const EdRect before = count_ ? Frame() : EdRect{anchor_.x, anchor_.x, anchor_.y, anchor_.y};
  switch (command) {
    case CM_RTX_UNDO:
    case CM_RTX_REDO: {
      if (snapshotCount_ < 0) return false;  // the picture's own undo
      // Undo after an undo, or redo without one, is taken but changes nothing.
      if ((command == CM_RTX_UNDO) == undone_) return true;
      // Text and snapshot change places, so the same steps serve for undo and redo. The present
      // cells must be copied before the snapshot overwrites them.
      std::vector<TextCharCell> now(cells_.begin(), cells_.begin() + count_);
      const int32_t nowCaret = caret_;
      std::copy(snapshot_.begin(), snapshot_.end(), cells_.begin());
      count_ = snapshotCount_;
      caret_ = std::min(snapshotCaret_, count_);
      snapshot_ = std::move(now);
      snapshotCount_ = int32_t(snapshot_.size());
      snapshotCaret_ = nowCaret;
      selAnchor_ = -1;
      undone_ = command == CM_RTX_UNDO;
      Changed(before);
      return true;
    }
    case CM_RTX_COPY:
    case CM_RTX_CUT: {
      // Taken even without a selection, leaving the clipboard as it is.
      if (selAnchor_ < 0) return true;
      std::string bytes;
      for (int32_t i = SelectionStart(); i < SelectionEnd(); ++i) {
        bytes.push_back(char(cells_[i].lead));
        if (cells_[i].trail) bytes.push_back(char(cells_[i].trail));
      }
      CopyTextToClipboard(bytes);
      if (command == CM_RTX_CUT) {
        TakeSnapshot();
        DeleteRange(SelectionStart(), SelectionEnd());
        Changed(before);
      }
      return true;
    }
    case CM_RTX_PASTE: {
      const std::string text = GetClipboardText().value_or(std::string());
      if (!text.empty()) InsertBytes(text, true);
      return true;
    }
    case CM_RTX_SELECT_ALL:
      selAnchor_ = 0;
      caret_ = count_;
      PlaceCaret();
      return true;
    default:
      return false;
  }
}

// Hands the cells over as a text of one line and empties the tool. Input stays active, and a
// caller that wants it ended clears the flag and calls EndInput itself.
void LetterLineGet::Commit() {
  vdatadef* p = gCurrentPicture;
  if (caretMade_) {
    ::DestroyCaret();
    caretMade_ = false;
  }
  if (count_ == 0 || !p || !(flags & kToolInputActive) || ReEditState() == 2) {
    EndReEdit();
    Reset();
    return;
  }
  // Reset clears the bounds, so the frame for the last repaint is kept here.
  const EdRect frame = Frame();
  TextCommitRequest request;
  request.cells = cells_.data();
  request.count = count_;
  request.anchor = anchor_;
  // The one line starts at character 0 and holds them all. The request points to it and to the
  // cells, so both must stay unchanged until CommitTextLayer returns.
  const TextObjectLine line{0, int16_t(count_)};
  request.lines = &line;
  request.lineCount = 1;
  request.kind = 0;
  request.toolId = kLineTextTool;
  request.name = TextWithoutSymbols();
  EdRect area{0, -1, 0, -1};
  if (!CommitTextLayer(request, &area)) {
    EndReEdit();
    Reset();
    return;
  }
  SetLastCommittedText(request.name);
  if (TheToolHost.repaintPictRect && area.right >= area.left) TheToolHost.repaintPictRect(&area);
  Reset();
  RepaintText(frame);
}

// With a selection, its characters are made again with the current settings and the rest keep
// theirs. Without one, no existing character changes and only the caret is placed anew.
void LetterLineGet::ApplyTextStyle(bool showCaret) {
  engine_.LoadSettings(gCurrentPicture);
  if ((flags & kToolInputActive) && selAnchor_ >= 0 && SelectionEnd() > SelectionStart()) {
    const EdRect before = Frame();
    TakeSnapshot();
    for (int32_t i = SelectionStart(); i < SelectionEnd(); ++i) {
      // AddCell writes over the slot, so the old cell is kept to be put back when the engine
      // refuses the character.
      const TextCharCell was = cells_[i];
      if (!engine_.AddCell(cells_.data(), i, was.lead, was.trail)) {
        cells_[i] = was;
        continue;
      }
      if (was.faceFlags & 2) {
        // A symbol keeps its symbol face; only its other attributes change.
        std::memcpy(cells_[i].face, was.face, sizeof was.face);
        cells_[i].faceFlags = was.faceFlags;
        // The cell was measured in another face, so its measures have to be taken again once the
        // symbol face is back.
        engine_.MeasureCell(cells_[i]);
      }
    }
    Changed(before);
  } else {
    PlaceCaret();
  }
  // PlaceCaret has just shown the caret again, so it is hidden here unless the caller wants it
  // seen.
  if (!showCaret && caretMade_) ::HideCaret(gViewWindow);
}

// The spacing is loaded even when idle. An active line is laid out again as a whole, but unlike in
// ApplyTextStyle no cell is made anew.
void LetterLineGet::TextSettingsChanged() {
  engine_.LoadSpacing();
  if (!(flags & kToolInputActive)) return;
  const EdRect before = count_ ? Frame() : EdRect{anchor_.x, anchor_.x, anchor_.y, anchor_.y};
  engine_.LoadSettings(gCurrentPicture);
  Changed(before);
}

// Empties the text, selection and undo but leaves the anchor, the input flag and the caret window
// alone; Enter relies on this to go on at the next line. Copy and cut are published last, when the
// count is already 0.
void LetterLineGet::Reset() {
  count_ = caret_ = 0;
  selAnchor_ = -1;
  snapshotCount_ = -1;
  snapshot_.clear();
  undone_ = false;
  lineBounds_ = EdRect{0, 0, 0, 0};
  selecting_ = false;
  FreePreview();
  PublishCopyCut();
}

void LetterLineGet::Cancel() {
  // Both are read before Reset, which clears the count and the bounds that the repaint needs.
  const bool had = count_ > 0;
  const EdRect frame = Frame();
  if (caretMade_) {
    ::DestroyCaret();
    caretMade_ = false;
  }
  EndReEdit();
  Reset();
  flags &= ~kToolInputActive;
  EndInput();
  if (had) RepaintText(frame);
}

// Keeps the text by committing it first; Cancel then finds an empty line and only ends the input.
void LetterLineGet::CancelAll() {
  if (count_ > 0) Commit();
  Cancel();
}

// Rebuilds the line from a stored text object and leaves it active with the caret at its end. An
// object that fails the check is refused before any setting is touched. Afterwards the text
// settings hold the values of the last stored character.
bool LetterLineGet::LoadTextObject(const void* text) {
  if (!text || !TextObjectIsSound(text, TextObjectSize(text))) return false;
  anchor_ = POINT{TextObjectInt(text, kTextObjOriginX), TextObjectInt(text, kTextObjOriginY)};
  TextLayoutMode.Set(uint8_t(TextObjectInt(text, kTextObjLayoutMode)));
  TextCharSpacing.Set(TextObjectInt(text, kTextObjCharSpacing));
  TextLineSpacing.Set(TextObjectInt(text, kTextObjLineSpacing));
  const auto* b = static_cast<const unsigned char*>(text);
  TextShadowDy.Set(b[kTextObjShadowDy]);
  TextShadowDx.Set(b[kTextObjShadowDx]);
  TextShadowOpacity.Set(uint8_t(std::clamp(TextObjectInt(text, kTextObjShadowOpacity), 0, 100)));
  TextOptions.Set(uint8_t(b[kTextObjAntialiased] ? (TextOptions.Get() | kTextOptAntialias)
                                                 : (TextOptions.Get() & ~kTextOptAntialias)));
  const int32_t n = std::min(TextObjectInt(text, kTextObjCharCount), kLineTextMaxChars);
  // The colours first: the cells take the ground colour for their shadow and border.
  if (n > 0) TakeStoredTextColours(text, uint32_t(TextCharInt(TextObjectCharAt(text, n - 1), kTextCharColor)));
  {
    ScopedGetDC dc(nullptr);
    GetInstalledFontList(dc.Get());  // which stored faces are there still
  }
  engine_.LoadSpacing();
  engine_.LoadSettings(gCurrentPicture);
  // Comes before the loop, which fills the cells from slot 0 by way of count_.
  Reset();
  for (int32_t i = 0; i < n; ++i) {
    const unsigned char* c = TextObjectCharAt(text, i);
    const int32_t opacity = std::clamp(TextCharInt(c, kTextCharOpacity), 0, 100);
    // The engine takes a character's look from the settings, so each stored character's values are
    // set there and loaded before its cell is made.
    TextStyleFlags.Set(c[kTextCharStyle]);
    TextSize.Set(TextCharSizeOf(c));
    // Full opacity is stored with the top bit set, a smaller value plain: 100 becomes 0x80 | 100
    // and 60 stays 60.
    TextOpacity.Set(uint8_t(opacity >= 100 ? 0x80 | 100 : opacity));
    engine_.LoadSettings(gCurrentPicture);
    // Set after LoadSettings, which would otherwise put the current drawing colour in its place.
    engine_.textColour = StoredTextColour(uint32_t(TextCharInt(c, kTextCharColor)));
    const char* face = TextObjectFaceAt(text, TextCharInt(c, kTextCharFaceIndex));
    // A refused character does not advance count_, so the next one takes its slot.
    if (!engine_.AddStoredCell(cells_.data(), count_, c[kTextCharLead], c[kTextCharTrail], c[kTextCharFaceKind], face))
      continue;
    ++count_;
  }
  caret_ = count_;
  // The flag has to be set before Changed, since PlaceCaret makes no caret while input is
  // inactive.
  flags |= kToolInputActive;
  Changed(Frame());
  return true;
}

namespace {

// With no tool, or one that is not a text tool, the cast gives null and the answer is that there
// is nothing to undo.
int32_t CurrentTextUndoState() {
  auto* tool = dynamic_cast<LetterBase*>(CurrentTool());
  return tool ? tool->TextUndoState() : -1;
}

// Setting the same two pointers again does no harm, so the tool makers can call it each time.
void InstallTextCommands() {
  TheTextCommands.run = RunTextToolCommand;
  TheTextCommands.undoState = CurrentTextUndoState;
}

}  // namespace

void InstallTextTools() {
  InstallTextCommands();
  RegisterToolMaker(kLineTextTool, MakeLineTextTool);
  RegisterToolMaker(kBoxTextTool, MakeBoxTextToolWithCommands);
  RegisterToolMaker(kEditLayerTextCommand, MakeLayerTextTool);
}

EdBase* MakeLineTextTool(int32_t) {
  InstallTextCommands();
  TextOptions.Set(uint8_t(TextOptions.Get() & ~kTextOptBoxText));
  return new LetterLineGet();
}

EdBase* MakeBoxTextToolWithCommands(int32_t id) {
  InstallTextCommands();
  return MakeBoxTextTool(id);
}


// Opens the current layer's text for editing, in the tool that suits its kind. Null comes back
// when there is no editable layer, no sound text, or the text cannot be loaded.
EdBase* MakeLayerTextTool(int32_t) {
  vdatadef* p = gCurrentPicture;
  // A text is set again only where layers are made: a palette picture keeps its text layers
  // as they were drawn.
  VDefLayerList* list = LayerEditableDepth(p) ? LayerListOf(p) : nullptr;
  VDefLayer* layer = list ? list->Current() : nullptr;
  const void* text = layer ? layer->GetTextObject() : nullptr;
  if (!text || !TextObjectIsSound(text, TextObjectSize(text))) return nullptr;
  // The layer is made anew from its text: what was painted on it since goes.
  if (!SuppressMessages.Get()) AskId(kMsgOkOnly, kMsgReEditRemakesLayer);
  InstallTextCommands();
  // Box text (kind 1) goes back to the box-text tool, line text to the line-text tool.
  EdBase* made = nullptr;
  if (TextObjectInt(text, kTextObjKind) == 1) {
    made = MakeBoxTextReEdit(text, layer->Id());
  } else {
    // The tool is started by a layer command but has to work under the line-text tool's own id.
    ToolEvents.toolId = kLineTextTool;
    auto* tool = new LetterLineGet();
    tool->toolId = kLineTextTool;
    if (!tool->LoadTextObject(text)) {
      delete tool;
      return nullptr;
    }
    // Ties the loaded text to its layer by id, once loading has succeeded.
    tool->MarkReEdit(layer->Id());
    made = tool;
  }
  // The text's settings are now those of the next text: the panel shows them (with the
  // text tool already chosen, nothing else tells it).
  if (made) RefreshTextPanel();
  // The command came from the layer palette's menu: the keys go to the text at once.
  if (made && gViewWindow && ::GetFocus() != gViewWindow) ::SetFocus(gViewWindow);
  return made;
}

// The result tells whether the command was taken. Copy and cut count as taken whenever a line or
// box tool is current, even if the tool declines them; other commands pass on the tool's own
// answer.
bool RunTextToolCommand(int32_t command) {
  // Copy and cut take the text tool's characters or nothing: never the picture (a stamped
  // text lies selected under the tool, for 図形の複写 and the selection tools).
  const bool clipboard = command == CM_RTX_COPY || command == CM_RTX_CUT;
  if (auto* box = dynamic_cast<LetterBoxGet*>(CurrentTool())) return box->DoTextCommand(command) || clipboard;
  auto* tool = dynamic_cast<LetterLineGet*>(CurrentTool());
  if (!tool) return false;
  if (!tool->DoTextCommand(command)) return clipboard;
  // The alignment may change only while the line is empty.
  NotifyTextPresence(tool->TextLength() > 0 ? 1 : 0);
  return true;
}
