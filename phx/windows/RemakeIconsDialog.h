// GetRemakeIconsPrefsDlg: before the thumbnails ("小画像") of albums are made again, asks how
// to make them (larger, fewer colours, quality first) and for which albums: one album, or
// the albums of a group with or without its sub-groups. "記憶(&R)" keeps the three options
// as the catalog's defaults for new albums.
#pragma once
#include <windows.h>

#include <cstdint>

#include "phx/controls/GroupTreeCombo.h"
#include "phx/controls/PhxDialogBase.h"

class PhxCategory;
class PhxData;
class PhxGroup;

enum RemakeIconsIds : int {
  IDD_REMAKE_ICONS = 19400,
  IDC_REMAKE_STORE = 19401,
  IDC_REMAKE_LARGE = 19402,
  IDC_REMAKE_FEWER_COLOURS = 19403,
  IDC_REMAKE_QUALITY = 19404,
  IDC_REMAKE_TARGET = 19405,
  IDC_REMAKE_SUBGROUPS = 19406,
};

// What the rebuild works on: one album (with its group), or the albums of a group.
struct RemakeIconsTarget {
  PhxCategory* album = nullptr;
  PhxGroup* group = nullptr;
  uint8_t includeSubgroups = 0;
  uint8_t selectAll = 0;
};

struct RemakeIconsOptions {
  bool larger = false;
  bool fewerColours = false;
  bool quality = false;
};

// Whether the id is the catalog's root group (the root node of the target trees).
bool IsRootGroupOfTree(uint32_t id);

class GetRemakeIconsPrefsDlg : public PhxDialogBase {
 public:
  // With an album: its own options and group; without: the catalog's defaults and its root
  // group with sub-groups. The target starts at the album tree's current node.
  GetRemakeIconsPrefsDlg(TWindow* parent, PhxData* catalog, PhxCategory* album);

  void SetupWindow() override;
  void CmOk() override;
  void CmStore();

  // The chosen node of the target picker: an album id, or a group id (with select-all
  // for the picker's "ﾌｫﾙﾀﾞ" node). The picker calls it as it closes; a direct call moves
  // the picker too.
  void SetTarget(uint32_t id, bool selectAll);
  uint32_t TargetId() const { return targetId_; }

  const RemakeIconsOptions& Options() const { return options_; }
  const RemakeIconsTarget& Target() const { return target_; }

 private:
  void ShowTarget();
  // The root of a tree as a node of its own, not as the picker's "ﾌｫﾙﾀﾞ" node.
  bool TargetIsTreeRoot() const { return !targetSelectAll_ && IsRootGroupOfTree(targetId_); }
  static void TargetClosed(GroupTreeCombo* combo, bool cancelled);

  PhxData* catalog_;
  RemakeIconsOptions options_;
  RemakeIconsTarget target_;
  uint32_t targetId_ = 0;
  bool targetSelectAll_ = false;
  GroupComboSetup targetSetup_{};
  GroupTreeCombo* combo_;

  DECLARE_RESPONSE_TABLE(GetRemakeIconsPrefsDlg);
};

// Runs the dialog; on OK the options and the target, and true when the target's group was
// found. Cancel, a target gone meanwhile or a failure (shown) answer false.
bool AskRemakeIconsSettings(PhxData* catalog, PhxCategory* album, RemakeIconsOptions& options,
                            RemakeIconsTarget& target);

// Makes the thumbnails of the target's albums again with the options: each album takes the
// three option bits, keeps a large cell large and a small one small at the new thumbnail
// size, and every shown entry is read anew (through its window when one is open). Folder
// and parts albums that cannot be reached are passed over; with select-all, reference
// albums are left out. A failure is shown and the walk goes on.
void RemakeThumbnails(PhxData* catalog, const RemakeIconsOptions& options, const RemakeIconsTarget& target);
