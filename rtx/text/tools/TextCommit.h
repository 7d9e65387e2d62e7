// What both text tools do when a text leaves the editor: the cells composed and stamped into
// the picture as one undo step, or made a layer that carries the text object; and the
// clipboard rules they share.
#pragma once

#include <cstdint>
#include <string>

#include "rtx/files/TextObject.h"
#include "rtx/text/tools/TextLayout.h"

struct vdatadef;

struct TextCommitRequest {
  const TextCharCell* cells = nullptr;
  int32_t count = 0;
  POINT anchor{0, 0};
  const TextObjectLine* lines = nullptr;  // the line table of the stored object
  int32_t lineCount = 0;
  uint8_t kind = 0;                       // 0 line text, 1 box text
  int32_t toolId = 0;                     // the undo step's tool
  std::string name;                       // the layer's name
  uint32_t replaces = 0;                  // the re-edited layer, 0 for a new text
};

// Whether a committed text becomes a layer, on a 24-bit or grey picture that has a layer
// list: always for a re-edit; a new text with the new-layer option, in the full menu, in a
// document that is not embedded in another program's.
bool CanMakeTextLayer(vdatadef* picture, bool reEdit);
// Composes the cells with the engine and stamps them, or makes or replaces the layer. The
// area repainted is returned in `repaint` (picture coordinates). False when nothing was
// composed.
bool CommitTextCells(LineLetterImage& engine, const TextCommitRequest& request, EdRect* repaint);
// The text commands' copy: at most 300 bytes, cut on a character (pastes take
// GetClipboardText).
void CopyTextToClipboard(const std::string& bytes);
// `bytes` cut to at most `limit` bytes without splitting a double-byte character.
std::string CutOnCharacter(const std::string& bytes, size_t limit);
// The text either tool committed last (at most 300 bytes), which "文字編集" offers when it
// opens for a new box text.
void SetLastCommittedText(const std::string& text);
const std::string& LastCommittedText();
// The smallest rectangle holding both (an empty one, right < left, adds nothing).
EdRect JoinTextRects(const EdRect& a, const EdRect& b);
// Shift held now (not "pressed since"; other programs share the input state).
bool TextShiftHeld();
