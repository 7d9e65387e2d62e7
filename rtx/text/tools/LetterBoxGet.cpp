/*
 * Turns a press in the picture into a block of text that is written in a modal dialog, shown as a
 * movable preview and finally stamped or made a layer. The first press only sets the anchor; its
 * release opens the dialog, and the answer goes through ReplaceText and LayOut into a cell table
 * and a line table. UpdateFrame places those cells relative to the anchor, and Repaint composes
 * the preview from them. Style changes take the same path: the program settings are written first,
 * then the engine reloads them, then the text is laid out again. A single snapshot of text and
 * style serves both undo and redo. Commit hands the tables over and clears them, while Cancel
 * drops the text.
 */
#include "rtx/text/tools/LetterBoxGet.h"

#include <algorithm>
#include <cstring>

#include "platform/Scoped.h"
#include "platform/Sjis.h"
#include "rtx/core/RtxSettings.h"
#include "rtx/core/base/Arithmetic.h"
#include "rtx/core/base/DrawingColours.h"
#include "rtx/core/base/PictureRecord.h"
#include "rtx/core/base/RtxIds.h"
#include "rtx/core/base/ViewCoordinates.h"
#include "rtx/core/base/ViewDrawing.h"
#include "rtx/document/ImagePreview.h"
#include "rtx/document/LayerDocument.h"
#include "rtx/document/LayerList.h"
#include "rtx/text/FontChooser.h"
#include "rtx/text/tools/LetterBlockDlg.h"
#include "rtx/text/tools/LetterLineGet.h"
#include "rtx/files/ClipBoard.h"
#include "rtx/text/tools/TextCommit.h"
#include "rtx/text/tools/TextToolNotices.h"
#include "rtx/tools/EditState.h"

namespace {

// Line tables hold 16-bit indices: characters beyond these are dropped.
constexpr int32_t kBoxTextMaxChars = 32767;
// Greatest width and height of the frame in pixels, counted inclusively: a frame that starts at 0
// ends at 9998 at the latest.
constexpr int32_t kFrameLimit = 9999;

HWND DialogOwner() { return gViewWindow ? ::GetAncestor(gViewWindow, GA_ROOT) : nullptr; }

// The layer's name: the text with each run of line breaks made one space.
std::string NameOf(const std::string& text) {
  // Any byte below 32 counts as a break. The space is held back until a further character arrives,
  // so breaks at either end leave none: "\r\nab\r\n\r\ncd\r\n" becomes "ab cd".
  std::string name;
  bool gap = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = uint8_t(text[i]);
    if (b < 32) {
      gap = !name.empty();
      continue;
    }
    if (gap) name.push_back(' ');
    gap = false;
    name.push_back(char(b));
    // The second byte of a double-byte character is copied along with its lead byte, so it is
    // never examined as a character of its own.
    if (sjis::IsLeadByte(b) && i + 1 < text.size()) name.push_back(text[++i]);
  }
  return name;
}

}  // namespace

LetterBoxGet::LetterBoxGet() : LetterBase(true) {
  ShowGuide(kGuideTextPosition);
  engine_.LoadSpacing();
  engine_.LoadSettings(gCurrentPicture);
  idleShortcutMask = 0x3F;
  activeShortcutMask = 0x1A;
}

// A text still open here is dropped, not committed, and a layer being re-edited goes back into
// place.
LetterBoxGet::~LetterBoxGet() { Cancel(); }

// The bounds are relative to the anchor, so moving the text needs only a new anchor. Without text
// the frame is empty but keeps its place: anchor (10, 20) gives left 10, right 9, top 20, bottom
// 19.
EdRect LetterBoxGet::Frame() const {
  if (bounds_.right < bounds_.left) return EdRect{anchor_.x, anchor_.x - 1, anchor_.y, anchor_.y - 1};
  return EdRect{anchor_.x + bounds_.left, anchor_.x + bounds_.right, anchor_.y + bounds_.top,
                anchor_.y + bounds_.bottom};
}

// Rebuilds both tables from the text in local vectors and swaps them in at the end. Only '\r'
// counts as a break; '\n' is skipped with the other control bytes, so "\r\n" is one break. The
// text is stored whole, even when characters were dropped from the tables.
bool LetterBoxGet::LayOut(const std::string& text) {
  std::vector<TextCharCell> cells;
  std::vector<TextObjectLine> lines;
  int32_t pendingBreaks = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t lead = uint8_t(text[i]);
    if (lead == '\r') {
      // A break before the first character is ignored; one after the last makes no line.
      if (!cells.empty()) ++pendingBreaks;
      continue;
    }
    if (lead < 32) continue;
    uint8_t trail = 0;
    if (sjis::IsLeadByte(lead) && i + 1 < text.size()) trail = uint8_t(text[++i]);
    if (int32_t(cells.size()) >= kBoxTextMaxChars) break;
    if (lines.empty()) lines.push_back(TextObjectLine{0, 0});
    // Breaks become lines only once a character follows them. "a\r\n\r\nb" gives the lines (first
    // 0, count 1), (1, 0) and (1, 1); the middle one is the empty line. The casts to 16 bits hold
    // because the cell count is still below the limit here.
    for (; pendingBreaks > 0; --pendingBreaks) lines.push_back(TextObjectLine{int16_t(cells.size()), 0});
    TextObjectLine& line = lines.back();
    // The cell is added before the pointer is taken, because growing the vector may move its
    // storage. A character the engine refuses gives its cell back, and the line's count stays as
    // it was.
    cells.emplace_back();
    if (!engine_.AddCell(cells.data() + line.first, line.count, lead, trail)) {
      cells.pop_back();
      continue;
    }
    ++line.count;
  }
  text_ = text;
  cells_ = std::move(cells);
  lines_ = std::move(lines);
  UpdateFrame();
  return true;
}

// Places the lines one after another and joins their rectangles into the bounds. It needs only the
// existing cells and the engine's spacing, so a spacing change can call it without a new LayOut.
void LetterBoxGet::UpdateFrame() {
  EdRect all{0, -1, 0, -1};
  POINT origin = anchor_;
  for (const TextObjectLine& line : lines_) {
    TextCharCell* cells = cells_.data() + line.first;
    EdRect r = engine_.LayOutLine(cells, line.count);
    // The engine lays out each line by itself; the distance of the line's origin from the anchor
    // is added to its cells and its rectangle afterwards.
    const int32_t dx = origin.x - anchor_.x, dy = origin.y - anchor_.y;
    for (int32_t i = 0; i < line.count; ++i) {
      cells[i].x += dx;
      cells[i].y += dy;
    }
    if (line.count > 0) all = JoinTextRects(all, EdRect{r.left + dx, r.right + dx, r.top + dy, r.bottom + dy});
    // Empty lines also move the origin on, which keeps their gap in the text although they add
    // nothing to the bounds.
    origin = engine_.NextLineOrigin(cells, line.count, origin);
  }
  if (all.right >= all.left) {
    // Only the frame is cut to the limit; the cells keep their positions.
    all.right = std::min(all.right, all.left + kFrameLimit - 1);
    all.bottom = std::min(all.bottom, all.top + kFrameLimit - 1);
  }
  bounds_ = all;
}

// Call it after the layout has changed, with the frame taken before the change. The old preview's
// area has to be read before FreePreview drops the preview.
void LetterBoxGet::Repaint(const EdRect& before) {
  // Where the old preview was goes with the rest.
  const EdRect old = JoinTextRects(before, TextArea());
  FreePreview();
  if (!cells_.empty()) {
    previewValid_ =
        engine_.ComposeTextImage(cells_.data(), int32_t(cells_.size()), anchor_, &preview_, &previewAt_, true);
  }
  RepaintText(old);
}

BoxTextStyle LetterBoxGet::CurrentStyle() const {
  BoxTextStyle s;
  s.charSpacing = engine_.charSpacing;
  s.lineSpacing = engine_.lineSpacing;
  s.mode = engine_.mode;
  s.textColour = engine_.textColour;
  s.decorationColour = engine_.decorationColour;
  s.shadowDx = engine_.shadowDx;
  s.shadowDy = engine_.shadowDy;
  s.style = engine_.style;
  s.size = engine_.size;
  s.opacity = engine_.opacity;
  s.factor = engine_.factor;
  s.fontOptions = TextFontOptions.Get();
  std::memcpy(s.japanese, ProgramSettings + kJapaneseFaceOffset, sizeof s.japanese);
  std::memcpy(s.western, ProgramSettings + kWesternFaceOffset, sizeof s.western);
  return s;
}

// Writes the style into the program settings and the picture's line colours, not into the engine:
// the caller must run LoadSettings and LoadSpacing before laying out. A stored colour carries its
// palette index in the top byte and RGB below it.
void LetterBoxGet::RestoreStyle(const BoxTextStyle& s) {
  if (vdatadef* p = gCurrentPicture) {
    DrawingColours& colours = ColoursOf(*p);
    colours.lineBasic = s.textColour & 0xFFFFFF;
    colours.lineBasicIndex = uint8_t(s.textColour >> 24);
    colours.lineGround = s.decorationColour & 0xFFFFFF;
    colours.lineGroundIndex = uint8_t(s.decorationColour >> 24);
  }
  TextShadowDx.Set(s.shadowDx);
  TextShadowDy.Set(s.shadowDy);
  TextStyleFlags.Set(s.style);
  TextSize.Set(s.size);
  // Full opacity is stored with the top bit set: 100 becomes 0xE4, while 60 stays 60.
  TextOpacity.Set(uint8_t(s.opacity >= 100 ? 0x80 | 100 : s.opacity));
  // Only bit 0x10 comes from the stored style; the other font options stay as they are now.
  // Current 0x03 with stored 0x1C gives 0x13.
  TextFontOptions.Set(uint8_t((TextFontOptions.Get() & ~0x10) | (s.fontOptions & 0x10)));
  TextOptions.Set(uint8_t(s.factor > 1 ? TextOptions.Get() | kTextOptAntialias : TextOptions.Get() & ~kTextOptAntialias));
  TextCharSpacing.Set(s.charSpacing);
  TextLineSpacing.Set(s.lineSpacing);
  TextLayoutMode.Set(uint8_t(s.mode));
  std::memcpy(ProgramSettings + kJapaneseFaceOffset, s.japanese, sizeof s.japanese);
  std::memcpy(ProgramSettings + kWesternFaceOffset, s.western, sizeof s.western);
}

// Has to run before the engine reloads its settings, since the style is read mostly from the
// engine. There is one level only: a new snapshot overwrites the last one, and with it a pending
// redo.
void LetterBoxGet::TakeSnapshot() {
  snapshot_ = text_;
  snapshotStyle_ = CurrentStyle();
  snapshotValid_ = true;
  undone_ = false;
}

// Replaces the whole text under the current settings and can be undone. An empty text is accepted
// too: input then stays active without cells, and the next release opens the dialog for a new
// text.
bool LetterBoxGet::ReplaceText(const std::string& text) {
  const EdRect before = Frame();
  TakeSnapshot();
  engine_.LoadSettings(gCurrentPicture);
  engine_.LoadSpacing();
  if (!LayOut(text)) return false;
  MarkTextChanged();
  Repaint(before);
  return true;
}

// Leaves the anchor, the input flag and the snapshot alone; callers reset those where they need
// to.
void LetterBoxGet::ClearText() {
  text_.clear();
  cells_.clear();
  lines_.clear();
  bounds_ = EdRect{0, -1, 0, -1};
  FreePreview();
}

void LetterBoxGet::FitToFrame(const EdRect& before, const EdRect& after) {
  const EdRect old = Frame();
  if (lines_.empty()) return;
  // The longest line (the first of equal ones) fits the new width; the lines share the rest
  // of the new height.
  const TextObjectLine* longest = &lines_[0];
  // Longest means the most characters, not the widest in pixels.
  for (const TextObjectLine& l : lines_)
    if (l.count > longest->count) longest = &l;
  // Both frames are inclusive, so right - left - 1 is the width without its two border pixels: 0
  // to 101 leaves 100. A direction the drag did not change keeps its spacing.
  const int32_t wasAlong = before.right - before.left - 1, along = after.right - after.left - 1;
  if (along != wasAlong) engine_.FitCharSpacing(cells_.data() + longest->first, longest->count, along);
  const int32_t wasAcross = before.bottom - before.top - 1, across = after.bottom - after.top - 1;
  if (across != wasAcross && lines_.size() >= 2) {
    int32_t extents = 0;
    for (const TextObjectLine& l : lines_) extents += engine_.LineExtent(cells_.data() + l.first, l.count);
    // The height left over by the lines is shared among the gaps between them: 100 across with
    // three lines of 20 gives (100 - 60) / 2 = 20. The test for two lines also keeps the divisor
    // from being zero.
    const int32_t spacing = std::clamp((across - extents) / int32_t(lines_.size() - 1), -80, 255);
    if (spacing != engine_.lineSpacing) {
      engine_.lineSpacing = spacing;
      TextLineSpacing.Set(spacing);
    }
  }
  UpdateFrame();
  MarkTextChanged();
  Repaint(old);
}

// Without an active text only the engine takes the new settings. Otherwise the cells are built
// anew, as they carry the attributes they were added with.
void LetterBoxGet::ApplyTextStyle(bool) {
  if (!(flags & kToolInputActive) || text_.empty()) {
    engine_.LoadSettings(gCurrentPicture);
    return;
  }
  const EdRect before = Frame();
  TakeSnapshot();  // with the style the text had
  engine_.LoadSettings(gCurrentPicture);
  engine_.LoadSpacing();
  if (!LayOut(text_)) return;
  MarkTextChanged();
  Repaint(before);
}

// No snapshot is taken here, so an undo goes back to the state before the last change that took
// one.
void LetterBoxGet::TextSettingsChanged() {
  engine_.LoadSpacing();
  if (!(flags & kToolInputActive) || text_.empty()) return;
  const EdRect before = Frame();
  // A stored mode above 4 is treated as mode 0.
  const int32_t mode = TextLayoutMode.Get() > 4 ? 0 : TextLayoutMode.Get();
  if (mode != engine_.mode) {
    // Another writing direction or alignment places every character anew.
    engine_.mode = mode;
    const std::string text = text_;
    if (!LayOut(text)) return;
  } else {
    UpdateFrame();
  }
  MarkTextChanged();
  Repaint(before);
}

// With `withCurrent` the present text is edited; without it a new text begins, with the last
// committed one as a proposal.
void LetterBoxGet::OpenDialog(bool withCurrent) {
  const std::string initial = withCurrent ? text_ : LastCommittedText();
  std::string result;
  const int answer = RunLetterBlockDlg(DialogOwner(), initial.empty() && !withCurrent ? nullptr : initial.c_str(),
                                       &result);
  // A proposal closed without modification still becomes the new text, whereas the current text
  // closed unchanged needs no new layout and no snapshot. Cancelling changes nothing, and input
  // stays active at the anchor.
  if (answer == kLetterBlockText) ReplaceText(result);
  else if (answer == kLetterBlockUnchanged && !withCurrent && !initial.empty()) ReplaceText(initial);
}

void LetterBoxGet::PublishCopyCut() {
  SetCopyCutAvailable((flags & kToolInputActive) && !text_.empty() ? kEditCopyPossible | kEditCutPossible : 0);
}

// A press may commit the text (its stamped selection offers copy and cut of its own) or
// start a new one, and the release may lay a text out: the Edit menu follows each.
int32_t LetterBoxGet::OnButton() {
  const int32_t answer = Button();
  PublishCopyCut();
  return answer;
}

// A text takes several clicks: the first press activates input, its release opens the dialog, a
// press inside followed by the release edits again, and a press outside commits. The answer is 1
// only for that last case.
int32_t LetterBoxGet::Button() {
  const int32_t code = ToolEvents.eventCode;
  vdatadef* p = gCurrentPicture;
  if (!p) return 0;
  const int32_t x = ToolEvents.pictX, y = ToolEvents.pictY;
  if (code == kToolLeftUp) {
    // Drags are ended first, so that letting go of the frame does not open the dialog. Releases
    // are handled ahead of the picture's limits, so a drag can also end outside the picture.
    if (EndDrag(GetTextLength())) return 0;
    if (!(flags & kToolInputActive)) return 0;
    if (cells_.empty()) {
      OpenDialog(false);
    } else if (pressedInside_) {
      pressedInside_ = false;
      OpenDialog(true);
    }
    return 0;
  }
  if (!(code & 1)) return 0;
  // A press outside the picture is ignored and does not commit the text.
  if (x < 0 || y < 0 || x >= p->width || y >= p->height) return 0;
  if (!(flags & kToolInputActive)) {
    anchor_ = AnchorForNewText(x, y);
    ClearText();
    snapshotValid_ = false;
    flags |= kToolInputActive;
    engine_.LoadSettings(p);
    engine_.LoadSpacing();
    return 0;
  }
  // Input is active but nothing was written, as after a cancelled dialog: the press just moves the
  // starting point.
  if (cells_.empty()) {
    anchor_ = POINT{x, y};
    return 0;
  }
  switch (const int32_t hit = HitTest(x, y)) {
    case kTextHitOutside:
      Commit();
      flags &= ~kToolInputActive;
      return 1;
    case kTextHitInside:
      pressedInside_ = true;
      return 0;
    default:
      StartDrag(hit, GetTextLength());
      return 0;
  }
}

void LetterBoxGet::OnMouseMove() { DragOrTrackCursor(GetTextLength()); }

// The frame is drawn last because it inverts what lies beneath it, the preview included.
void LetterBoxGet::DrawFeedback(const EdRect*) {
  if (previewValid_ && !cells_.empty()) DrawImageToView(&preview_, previewAt_.x, previewAt_.y, 0);
  DrawTextFrame();
}

int32_t LetterBoxGet::OnKey() {
  if (ToolEvents.modifiers & kToolSymbolKey) return 0;  // box text takes no symbols
  if (!(flags & kToolInputActive)) return EdBase::OnKey();
  if (!(ToolEvents.modifiers & kToolKeyEvent)) return 0;  // typing goes to "文字編集"
  const EdRect before = Frame();
  switch (ToolEvents.key) {
    case VK_RETURN: {
      if (cells_.empty()) break;
      // Down by the line spacing and the last character's height, as one line of all of it.
      const POINT next = engine_.NextLineOrigin(cells_.data(), int32_t(cells_.size()), anchor_);
      // The next origin is worked out above because Commit clears the cells. Input stays active
      // there without cells, ready for the next text.
      Commit();
      anchor_ = next;
      flags |= kToolInputActive;
      break;
    }
    // Drops the text and puts a re-edited layer back, but the tool keeps its anchor and stays
    // active.
    case VK_ESCAPE:
      ClearText();
      EndReEdit();
      RepaintText(before);
      break;
    default:
      break;
  }
  PublishCopyCut();
  return 0;
}

bool LetterBoxGet::WantsContextMenu() { return false; }

int32_t LetterBoxGet::TextUndoState() const {
  if (!(flags & kToolInputActive) || !snapshotValid_) return -1;
  return undone_ ? 16 : 1;
}

bool LetterBoxGet::DoTextCommand(int32_t command) {
  const bool done = RunTextCommand(command);
  PublishCopyCut();
  return done;
}

bool LetterBoxGet::RunTextCommand(int32_t command) {
  if (!(flags & kToolInputActive)) return false;
  const EdRect before = Frame();
  switch (command) {
    case CM_RTX_UNDO:
    case CM_RTX_REDO: {
      if (!snapshotValid_) return false;  // the picture's own undo
      // An undo after an undo, or a redo with nothing undone, is taken as handled and changes
      // nothing.
      if ((command == CM_RTX_UNDO) == undone_) return true;
      // Text and style change places with the snapshot, so the same steps serve undo and redo.
      // With "ab" changed to "abc", undo shows "ab" and keeps "abc" for the redo. The present
      // state is saved before RestoreStyle and LayOut overwrite it, and snapshot_ is replaced only
      // after LayOut has read it.
      std::string now = text_;
      const BoxTextStyle nowStyle = CurrentStyle();
      RestoreStyle(snapshotStyle_);
      engine_.LoadSettings(gCurrentPicture);
      engine_.LoadSpacing();
      LayOut(snapshot_);
      snapshot_ = std::move(now);
      snapshotStyle_ = nowStyle;
      undone_ = command == CM_RTX_UNDO;
      RefreshTextPanel();
      MarkTextChanged();
      Repaint(before);
      return true;
    }
    case CM_RTX_COPY:
    case CM_RTX_CUT:
      if (text_.empty()) return true;
      CopyTextToClipboard(text_);
      if (command == CM_RTX_CUT) {
        // The snapshot makes the cut undoable like any other change of the text.
        TakeSnapshot();
        ClearText();
        MarkTextChanged();
        Repaint(before);
      }
      return true;
    case CM_RTX_PASTE: {
      const std::string text = GetClipboardText().value_or(std::string());
      // Pasting replaces the whole text instead of inserting into it; a clipboard without text
      // leaves everything as it is.
      if (!text.empty()) ReplaceText(text);
      return true;
    }
    case CM_RTX_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

// Ends with no text, no snapshot and no re-edit on either path. The input flag is left to the
// caller: a press outside clears it, Enter keeps it.
void LetterBoxGet::Commit() {
  vdatadef* p = gCurrentPicture;
  pressedInside_ = false;
  // State 2 is a layer's text loaded and not changed: the layer goes back as it was instead of
  // being composed again.
  if (cells_.empty() || !p || !(flags & kToolInputActive) || ReEditState() == 2) {
    EndReEdit();
    ClearText();
    snapshotValid_ = false;
    return;
  }
  const EdRect frame = Frame();
  TextCommitRequest request;
  // The request points into the tool's own tables, so they may be cleared only after
  // CommitTextLayer has returned.
  request.cells = cells_.data();
  request.count = int32_t(cells_.size());
  request.anchor = anchor_;
  request.lines = lines_.data();
  request.lineCount = int32_t(lines_.size());
  request.kind = 1;
  request.toolId = kBoxTextTool;
  request.name = NameOf(text_);
  EdRect area{0, -1, 0, -1};
  // Only a text that was really committed becomes the proposal for the next new one.
  if (CommitTextLayer(request, &area)) SetLastCommittedText(text_);
  EndReEdit();
  ClearText();
  snapshotValid_ = false;
  const EdRect all = JoinTextRects(area, frame);
  RepaintText(all);
}

// The frame and whether there was text are noted first, since ClearText wipes both and the area
// still has to be repainted.
void LetterBoxGet::Cancel() {
  const EdRect frame = Frame();
  const bool had = !cells_.empty();
  ClearText();
  snapshotValid_ = false;
  pressedInside_ = false;
  EndReEdit();
  flags &= ~kToolInputActive;
  if (had) RepaintText(frame);
}

// Text already written is committed, not lost; Commit leaves no cells, so Cancel then only resets
// the state and repaints nothing.
void LetterBoxGet::CancelAll() {
  if (!cells_.empty()) Commit();
  Cancel();
}

// Writes the stored text's attributes into the program settings, then lets the engine load them
// and lays the plain text out as if newly written. An unsound object is refused before any setting
// changes. A text without characters leaves the current character style and colours in force.
bool LetterBoxGet::LoadTextObject(const void* text) {
  if (!text || !TextObjectIsSound(text, TextObjectSize(text))) return false;
  const auto* b = static_cast<const unsigned char*>(text);
  anchor_ = POINT{TextObjectInt(text, kTextObjOriginX), TextObjectInt(text, kTextObjOriginY)};
  TextLayoutMode.Set(uint8_t(TextObjectInt(text, kTextObjLayoutMode)));
  TextCharSpacing.Set(TextObjectInt(text, kTextObjCharSpacing));
  TextLineSpacing.Set(TextObjectInt(text, kTextObjLineSpacing));
  TextShadowDy.Set(b[kTextObjShadowDy]);
  TextShadowDx.Set(b[kTextObjShadowDx]);
  TextShadowOpacity.Set(uint8_t(std::clamp(TextObjectInt(text, kTextObjShadowOpacity), 0, 100)));
  TextOptions.Set(uint8_t(b[kTextObjAntialiased] ? (TextOptions.Get() | kTextOptAntialias)
                                                 : (TextOptions.Get() & ~kTextOptAntialias)));
  uint32_t colour = 0;
  const bool anyChar = TextObjectInt(text, kTextObjCharCount) > 0;
  if (anyChar) {
    // One set of attributes for the whole text: the first character's.
    const unsigned char* c = TextObjectCharAt(text, 0);
    const int32_t opacity = std::clamp(TextCharInt(c, kTextCharOpacity), 0, 100);
    TextStyleFlags.Set(c[kTextCharStyle]);
    TextSize.Set(TextCharSizeOf(c));
    TextOpacity.Set(uint8_t(opacity >= 100 ? 0x80 | 100 : opacity));
    colour = uint32_t(TextCharInt(c, kTextCharColor)) & 0xFFFFFF;
  }
  if (anyChar) TakeStoredTextColours(text, colour);
  // The stored faces that are still installed go back into their slots: a Japanese one into
  // the Japanese slot, any other into the Western one.
  {
    ScopedGetDC dc(nullptr);
    GetInstalledFontList(dc.Get());
  }
  for (int32_t i = 0; i < TextObjectInt(text, kTextObjFaceCount); ++i) {
    const char* stored = TextObjectFaceAt(text, i);
    // Windows puts '@' before the name of a font's vertical variant; the slots take the name
    // without it.
    if (stored[0] == '@') ++stored;
    const int32_t fontFlags = GetInstalledFontFlags(stored);
    // A face that is not installed leaves its slot unchanged. If several stored faces belong to
    // one slot, the last one stays.
    if (fontFlags < 0) continue;
    const int slot = (fontFlags & 0x21) ? kJapaneseFaceOffset : kWesternFaceOffset;
    std::memset(ProgramSettings + slot, 0, kFaceSlotSize);
    // At most one byte less than the slot is copied into the zeroed slot, so the name always ends
    // with a null.
    std::memcpy(ProgramSettings + slot, stored, strnlen(stored, kFaceSlotSize - 1));
  }
  engine_.LoadSpacing();
  engine_.LoadSettings(gCurrentPicture);
  ClearText();
  LayOut(TextObjectPlainText(text));
  TakeSnapshot();
  // The snapshot is filled but not offered: loading the text is not a step that can be undone.
  snapshotValid_ = false;
  flags |= kToolInputActive;
  PublishCopyCut();
  Repaint(Frame());
  return true;
}

EdBase* MakeBoxTextTool(int32_t) {
  TextOptions.Set(uint8_t(TextOptions.Get() | kTextOptBoxText));
  return new LetterBoxGet();
}

// Returns null when the stored text cannot be loaded. The layer is marked only after a successful
// load, so a failed one never lifts it out of the composite.
EdBase* MakeBoxTextReEdit(const void* text, uint32_t layer) {
  ToolEvents.toolId = kBoxTextTool;
  auto* tool = new LetterBoxGet();
  tool->toolId = kBoxTextTool;
  if (!tool->LoadTextObject(text)) {
    delete tool;
    return nullptr;
  }
  tool->MarkReEdit(layer);
  return tool;
}
