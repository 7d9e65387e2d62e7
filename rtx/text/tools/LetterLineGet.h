// The line-text tool (tool 66, "１行文字入力"): a click sets the anchor, typed characters
// (WM_CHAR through the view) go onto one line with a caret and a selection, Enter commits
// and goes on one line below, a click outside the text commits, Esc discards. Committed
// text is stamped into the picture, or with the new-layer option on a 24-bit or grey
// picture becomes a layer named by its text that carries its text object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtx/core/base/FepControl.h"
#include "rtx/text/tools/LetterBase.h"
#include "rtx/text/tools/TextLayout.h"

enum : int32_t {
  kLineTextTool = 66,
  kBoxTextTool = 85,
};

// The most characters a line holds.
constexpr int32_t kLineTextMaxChars = 149;

class LetterLineGet : public LetterBase {
 public:
  LetterLineGet();
  ~LetterLineGet() override;
  int32_t OnButton() override;
  // A drag from a press inside the text selects characters; the frame's edge and handles
  // move and resize the text.
  void OnMouseMove() override;
  void DrawFeedback(const EdRect* rect) override;
  int32_t OnKey() override;
  void Commit() override;
  bool WantsContextMenu() override;
  void Cancel() override;
  void CancelAll() override;

  // The text commands of the Edit menu while input is active: 1 undo, 16 redo, 2 copy,
  // 3 cut, 4 paste, 31 select all. True when taken.
  bool DoTextCommand(int32_t command) override;
  // Whether undo or redo of the typed text is what the Edit menu offers now (-1 none, 1 undo,
  // 16 redo).
  int32_t TextUndoState() const override;
  // The panel's notifications: the selected characters take the current settings (the
  // caret shown again when asked); the spacing and layout settings are taken again.
  void ApplyTextStyle(bool showCaret) override;
  void TextSettingsChanged() override;
  int32_t GetTextLength() const override { return count_; }
  int32_t TextLength() const { return count_; }
  EdRect Frame() const override;  // picture coordinates, inclusive
  // After a handle drag the character spacing fits the line into the frame's new length.
  void FitToFrame(const EdRect& before, const EdRect& after) override;
  const TextCharCell* Cells() const { return cells_.data(); }

  // For tests and the re-edit: the text as bytes, the anchor, the caret and the selection.
  std::string Text() const;
  // The text the last text and the new layer's name keep: the bytes of the characters that
  // are not in a symbol face (a symbol's byte means nothing in the other faces).
  std::string TextWithoutSymbols() const;
  int32_t Caret() const { return caret_; }
  int32_t SelectionStart() const;
  int32_t SelectionEnd() const;
  // Loads a text layer's object for editing; false when it cannot be read.
  bool LoadTextObject(const void* text);
  // While a dialog or the colour palette has the input: the caret and the input method
  // rest (false) and come back (true).
  void RestInput(bool resume);

 private:
  void InsertBytes(const std::string& bytes, bool fromPaste, bool symbol = false);
  void DeleteRange(int32_t first, int32_t last);
  void TakeSnapshot();
  void Changed(const EdRect& before);
  void Reset();
  // The character index a point of the text falls before (the count past the last).
  int32_t CharIndexAt(int32_t x, int32_t y) const;
  // The selected characters' rectangle, picture coordinates (right < left: none).
  EdRect SelectionRect() const;
  void PlaceCaret();
  // Copy and cut are offered exactly while characters of the line are selected.
  void PublishCopyCut();
  // The input method of the view, made on first use and opened in the stored mode, its
  // composition window at the caret (x, bottom in picture coordinates); EndInput stores
  // the mode it was left in and closes it.
  void PlaceComposition(int32_t x, int32_t bottom);
  void EndInput();
  // With the option on, the settings and the basic colour take the attributes of the
  // character before the caret (the first one at the start), so that typing goes on in them.
  void FollowCaretAttributes();

  std::vector<TextCharCell> cells_;
  int32_t count_ = 0;
  int32_t caret_ = 0;
  int32_t selAnchor_ = -1;
  EdRect lineBounds_{0, 0, 0, 0};
  // One-level undo of the typed text.
  std::vector<TextCharCell> snapshot_;
  int32_t snapshotCount_ = -1;  // -1: no snapshot
  int32_t snapshotCaret_ = 0;
  bool undone_ = false;
  bool caretMade_ = false;
  // Selecting with the mouse: where the press was and the character it fell before; the
  // selection the view shows.
  bool selecting_ = false;
  POINT selectPress_{0, 0};
  int32_t selectFrom_ = 0;
  int32_t shownSelStart_ = -1, shownSelEnd_ = -1;
  std::unique_ptr<FepControl> fep_;
};

// Registers the line-text tool (66), the box-text tool (85) and the text re-edit (84) with the tool factory and the
// Edit menu's text commands.
void InstallTextTools();
EdBase* MakeLineTextTool(int32_t id);
EdBase* MakeBoxTextToolWithCommands(int32_t id);
// The text tool of the current layer's text object (command 84): the line-text tool with
// the layer's text loaded, or null when the current layer holds no text.
EdBase* MakeLayerTextTool(int32_t id);
// The text commands of the Edit menu go to the current text tool first.
bool RunTextToolCommand(int32_t command);
