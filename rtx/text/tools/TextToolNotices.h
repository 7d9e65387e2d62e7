// How the text panel and the text tools reach each other. The panel sets the text settings
// and tells the current text tool through the forwarders here (each does nothing when the
// current tool is no text tool); the tools tell the panel through the hooks the panel
// installs, since the panel lives above them.
#pragma once

#include <cstdint>

// The current text tool takes the current settings for its selected characters (the line
// tool) or its whole text (the box tool); the caret is shown again with the first form.
void ToolApplyTextStyle();
void ToolApplyTextStyleNoCaret();
// The spacing, the alignment or another layout setting changed: the text is laid out again.
void ToolTextSettingsChanged();
// The characters of the line-text tool's line; 0 when another tool is current.
int32_t LineToolTextLength();

struct TextPanelHooks {
  void (*refresh)() = nullptr;                 // every control shows the settings again
  void (*refreshSpacing)() = nullptr;          // the two spacing edits only
  void (*notifyTextPresence)(int32_t) = nullptr;  // the line tool has text (1) or none (0)
};
void SetTextPanelHooks(const TextPanelHooks& hooks);
void RefreshTextPanel();
void RefreshTextSpacingControls();
void NotifyTextPresence(int32_t hasText);
