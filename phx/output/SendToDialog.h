// Sending photos: the album frame's command sends the marked photos of the active pane (all
// of them when none is marked), the quick viewer's the photo it shows. SendToDialog lets the
// user pick a SendTo target and a method (a list picture, the original files, small or large
// pictures); the files are prepared, confirmed when they come to 300 KB or more
// (SendConfirmDialog) and handed to the target. The last method and target are remembered
// for the program run.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "phx/controls/PhxDialogBase.h"
#include "phx/output/SendToTarget.h"
#include "platform/Scoped.h"

class PhxItemInfo;
class PhxPane;

enum SendDialogIds : int {
  kSendDialog = 14300,
  kSendTargetList = 14302,
  kSendMethodGroup = 14303,
  kSendSmall = 14304,
  kSendLarge = 14305,
  kSendOriginals = 14306,
  kSendList = 14307,
  kSendDescription = 14308,
  kSendConfirmDialog = 14500,
  kSendConfirmText = 14501,
  kSendChooseAgain = 14502,
  kSendReselect = 4,
};

// Mode 0: the marked photos of a pane; 2: one photo (no list method).
class SendToDialog : public PhxDialogBase {
 public:
  SendToDialog(TWindow* parent, int mode, int method);
  ~SendToDialog() override;
  void SetupWindow() override;
  void CmOk() override;
  INT_PTR DialogFunction(UINT msg, WPARAM wp, LPARAM lp) override;

  int Method() const { return method_; }
  const SendTarget* Chosen() const { return chosen_; }
  static void GetMaxSize(int method, int32_t& width, int32_t& height);
  // The kind chosen in the dialog run on the pane's photos, or on one photo.
  int SendMarked(PhxPane& pane, HWND owner);
  int SendOne(PhxItemInfo* entry, HWND owner);

 private:
  void FillTargets();
  void HideListMethod();
  void UpdateDescription();
  int Send(PhxPane* pane, PhxItemInfo* entry, HWND owner, HWND deliverOwner);

  int mode_;
  int method_;
  std::vector<SendTarget> targets_;
  ScopedImageList icons_;
  const SendTarget* chosen_ = nullptr;
};

// 6, 7, 14502 or 4, as the user answers "送信確認".
int RunSendConfirmDialog(HWND owner, int count, uint32_t kilobytes, int mode);
// 1234567 as "1,234,567".
std::string FormatThousands(uint32_t value);

// The commands: 6 sent, 7 nothing sent (14502 shows the dialog again).
int SendPicturesCommand(PhxPane& pane, int mode);
int SendPictureCommand(PhxItemInfo* entry, HWND owner);

// What the user chose last in this run (method 0 and no caption at start); tests set it back.
void ResetSendChoices();
