// The album tree pane's share of the program's general settings. The pane reads and writes
// them in place, so they reach the preferences file with the rest of the block; the program
// points them at its stored block at start-up, tests at a block of their own.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Values per tree come in pairs: [0] the folder tree, [1] the album tree.
struct TreePaneSettings {
  int32_t split;              // lead tree's share in percent plus 1 (1-101); 0 unset
  int16_t captionHidden[2];   // inverse of the list-mode caption switch
  int16_t viewMode[2];        // 1 hierarchy, 2 list (0 read as 1)
  int16_t treeIconSize[2];    // icon size in hierarchy mode: 1 small, 2 large (0 read as 1)
  int16_t catalogOrder[2];    // inverse of the name order
  int32_t showPaths;          // path display of the folder tree (written, never read)
  int32_t designNumber;       // chosen window design; 0 none
  int32_t leadTree;           // 0 the folder tree leads, 1 the album tree
  int16_t listIconSize[2];    // icon size in list mode (0 read as 2)
};
#pragma pack(pop)
static_assert(sizeof(TreePaneSettings) == 36, "the tree pane's settings are 36 bytes");
static_assert(offsetof(TreePaneSettings, viewMode) == 8, "view modes 8 bytes after the split");
static_assert(offsetof(TreePaneSettings, leadTree) == 28, "lead tree 28 bytes after the split");
static_assert(offsetof(TreePaneSettings, listIconSize) == 32, "list icon sizes at 32");

// Where the pane sits and how large it is, kept beside the block above.
struct TreePaneGeometry {
  int16_t* position;   // 0 left, 1 right, 2 top, 3 bottom
  int32_t* width;      // pane width at the left or right; 0 unset
  int32_t* height;     // pane height at the top or bottom; 0 unset
};

// Points the pane at the program's settings (null: the pane's own defaults).
void SetTreePaneSettings(TreePaneSettings* settings, const TreePaneGeometry& geometry);
TreePaneSettings& GetTreePaneSettings();
int16_t TreePanePosition();
int32_t& TreePaneWidth();
int32_t& TreePaneHeight();
