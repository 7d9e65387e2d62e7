#include "phx/windows/TreePaneSettings.h"

namespace {

// Until the program points the pane at its stored block: the values a fresh preferences
// file starts with.
TreePaneSettings gOwnSettings{};
int16_t gOwnPosition = 0;
int32_t gOwnWidth = 0;
int32_t gOwnHeight = 0;

TreePaneSettings* gSettings = &gOwnSettings;
TreePaneGeometry gGeometry{&gOwnPosition, &gOwnWidth, &gOwnHeight};

}  // namespace

void SetTreePaneSettings(TreePaneSettings* settings, const TreePaneGeometry& geometry) {
  gSettings = settings ? settings : &gOwnSettings;
  gGeometry.position = geometry.position ? geometry.position : &gOwnPosition;
  gGeometry.width = geometry.width ? geometry.width : &gOwnWidth;
  gGeometry.height = geometry.height ? geometry.height : &gOwnHeight;
}

TreePaneSettings& GetTreePaneSettings() { return *gSettings; }
int16_t TreePanePosition() { return *gGeometry.position; }
int32_t& TreePaneWidth() { return *gGeometry.width; }
int32_t& TreePaneHeight() { return *gGeometry.height; }
