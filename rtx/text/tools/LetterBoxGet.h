// The box-text tool (tool 85, "複数文字入力"): a click sets the anchor and opens "文字編集";
// the text that comes back is laid out in lines with one set of attributes. A press on the
// frame's edge moves the text, a press inside opens the dialog with the text again, Enter
// commits and goes on below, a press outside commits, Esc clears. Committed text is stamped
// into the picture or, with the new-layer option on a 24-bit or grey picture, becomes a layer
// that carries its text object (kind 1) and that command 84 edits again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtx/files/TextObject.h"
#include "rtx/text/tools/LetterBase.h"
#include "rtx/text/tools/TextLayout.h"

// The attributes a box text was laid out with, kept with its undo snapshot so that undo
// brings back the text's look with its words.
struct BoxTextStyle {
  int32_t charSpacing = 0, lineSpacing = 0, mode = 0;
  uint32_t textColour = 0, decorationColour = 0;
  uint8_t shadowDx = 0, shadowDy = 0, style = 0, fontOptions = 0;
  uint16_t size = 24;
  int32_t opacity = 100, factor = 1;
  char japanese[34] = {}, western[34] = {};
};

class LetterBoxGet : public LetterBase {
 public:
  LetterBoxGet();
  ~LetterBoxGet() override;
  int32_t OnButton() override;
  void OnMouseMove() override;
  void DrawFeedback(const EdRect* rect) override;
  int32_t OnKey() override;
  void Commit() override;
  bool WantsContextMenu() override;
  void Cancel() override;
  void CancelAll() override;

  // The Edit menu's text commands while input is active: 1 undo, 16 redo, 2 copy, 3 cut,
  // 4 paste (31 has nothing to select here). True when taken.
  bool DoTextCommand(int32_t command) override;
  // -1 none, 1 undo, 16 redo (a one-level swap with the snapshot).
  int32_t TextUndoState() const override;
  // The panel's notifications: the whole text is laid out again with the current settings;
  // after a spacing or layout change only what changed is taken.
  void ApplyTextStyle(bool showCaret = false) override;
  void TextSettingsChanged() override;
  int32_t GetTextLength() const override { return int32_t(cells_.size()); }

  // The text as given (lines ended by "\r\n"), its lines, cells and frame.
  const std::string& Text() const { return text_; }
  const std::vector<TextObjectLine>& Lines() const { return lines_; }
  const std::vector<TextCharCell>& Cells() const { return cells_; }
  EdRect Frame() const override;  // picture coordinates, inclusive
  // Replaces the text (after a snapshot) and lays it out; false when it cannot be held.
  bool ReplaceText(const std::string& text);
  bool LoadTextObject(const void* text);

 private:
  bool LayOut(const std::string& text);
  void UpdateFrame();
  void Repaint(const EdRect& before);
  void TakeSnapshot();
  void ClearText();
  // Copy and cut are offered exactly while a text is being edited.
  void PublishCopyCut();
  int32_t Button();
  bool RunTextCommand(int32_t command);
  void OpenDialog(bool withCurrent);
  // The longest line fits the new width, the lines share the new height.
  void FitToFrame(const EdRect& before, const EdRect& after) override;

  std::string text_;
  std::vector<TextCharCell> cells_;
  std::vector<TextObjectLine> lines_;
  EdRect bounds_{0, -1, 0, -1};  // relative to the anchor
  // One-level undo: the text before the last change.
  bool snapshotValid_ = false;
  std::string snapshot_;
  BoxTextStyle snapshotStyle_;
  bool undone_ = false;
  BoxTextStyle CurrentStyle() const;
  // The style goes back into the settings and the picture's colours.
  void RestoreStyle(const BoxTextStyle& style);
  // A press inside the text opens the dialog at the release.
  bool pressedInside_ = false;
};

EdBase* MakeBoxTextTool(int32_t id);
// The box-text tool with a layer's box text (kind 1) loaded for editing; null when it
// cannot be read.
EdBase* MakeBoxTextReEdit(const void* text, uint32_t layer);
