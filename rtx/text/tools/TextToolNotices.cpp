#include "rtx/text/tools/TextToolNotices.h"

#include "rtx/text/tools/BoxTextTool.h"
#include "rtx/text/tools/LineTextTool.h"

namespace {

TextPanelHooks gHooks;

}  // namespace

void ToolApplyTextStyle() {
  if (auto* line = dynamic_cast<LineTextTool*>(CurrentTool())) line->ApplyTextStyle(true);
  else if (auto* box = dynamic_cast<BoxTextTool*>(CurrentTool())) box->ApplyTextStyle();
}

void ToolApplyTextStyleNoCaret() {
  if (auto* line = dynamic_cast<LineTextTool*>(CurrentTool())) line->ApplyTextStyle(false);
  else if (auto* box = dynamic_cast<BoxTextTool*>(CurrentTool())) box->ApplyTextStyle();
}

void ToolTextSettingsChanged() {
  if (auto* line = dynamic_cast<LineTextTool*>(CurrentTool())) line->TextSettingsChanged();
  else if (auto* box = dynamic_cast<BoxTextTool*>(CurrentTool())) box->TextSettingsChanged();
}

int32_t LineToolTextLength() {
  auto* line = dynamic_cast<LineTextTool*>(CurrentTool());
  return line ? line->TextLength() : 0;
}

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
