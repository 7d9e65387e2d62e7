/*
 * Carries calls between panel and tools: each forwarder casts the current tool afresh, so no tool
 * pointer is kept, and a null current tool fails the cast too.
 */
#include "rtx/text/tools/TextToolNotices.h"

#include "rtx/text/tools/LetterLineGet.h"

namespace {

TextPanelHooks gHooks;

}  // namespace

void ToolApplyTextStyle() {
  if (auto* tool = dynamic_cast<LetterBase*>(CurrentTool())) tool->ApplyTextStyle(true);
}

void ToolApplyTextStyleNoCaret() {
  if (auto* tool = dynamic_cast<LetterBase*>(CurrentTool())) tool->ApplyTextStyle(false);
}

void ToolTextSettingsChanged() {
  if (auto* tool = dynamic_cast<LetterBase*>(CurrentTool())) tool->TextSettingsChanged();
}

int32_t LineToolTextLength() {
  // The cast names the line tool, not LetterBase, so the box tool also gives 0.
  auto* line = dynamic_cast<LetterLineGet*>(CurrentTool());
  return line ? line->TextLength() : 0;
}

// Replaces the whole set: a member left null drops that notice, and a default TextPanelHooks drops
// all three.
void SetTextPanelHooks(const TextPanelHooks& hooks) { gHooks = hooks; }
void RefreshTextPanel() {
  if (gHooks.refresh) gHooks.refresh();
}
void RefreshTextSpacingControls() {
  if (gHooks.refreshSpacing) gHooks.refreshSpacing();
}
void NotifyTextPresence(int32_t hasText) {
  if (gHooks.notifyTextPresence) gHooks.notifyTextPresence(hasText);
}
