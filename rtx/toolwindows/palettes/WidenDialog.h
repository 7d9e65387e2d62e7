// The dialog that asks by how many dots the selection widens (or, negative, narrows) and
// how the new edge is made: fading ("ぼかし") or of a fixed transparency ("指定値"), and in
// which colour the surroundings of a lifted selection are filled ("周りの色"). The amount is
// -40 to 40 dots; the edge value an opacity of 1 to 100 percent, bit 31 set for a fading
// edge.
#pragma once
#include <windows.h>

#include <cstdint>

#include "framework/RDialog.h"

class RsampleColor;

// The colour chooser the small dialogs open beside their colour samples: parent, start
// value (blue in byte 0 on full-colour pictures, else a level or an index), title, help id
// and the sample it opens beside. Answers the colour in the same convention, or -1. The
// program sets it; without one the sample does nothing.
using DialogColourPicker = int (*)(HWND parent, uint32_t start, const char* title, int helpId, HWND anchor);
void SetDialogColourPicker(DialogColourPicker picker);
DialogColourPicker CurrentDialogColourPicker();

// The platform colour a sample shows for a program colour value: on a grey picture the
// value is a level.
COLORREF SampleColourOf(uint32_t value, bool grey);

struct WidenAnswers {
  int32_t amount = 1;
  uint32_t edge = 100;
  uint32_t colour = 0;
};

struct WidenPicture {
  bool gradedEdges = false;  // 24 bits or grey: the edge choices can be used
  bool grey = false;
  bool noColour = false;     // the surroundings show the picture: no colour is asked
};

class GetSelExpSize : public RDialog {
 public:
  GetSelExpSize(TWindow* parent, WidenAnswers* answers, const WidenPicture& picture);
  void SetupWindow() override;
  void CmOk() override;

 private:
  void SizeChanged();
  void EdgeChoiceChanged();
  void PickColour();
  void EvHScroll(UINT code, UINT position, HWND control);
  void EnableEdgeChoices(bool on);
  int32_t Size() const;

  WidenAnswers* answers_;
  WidenPicture picture_;
  uint32_t colour_;
  RsampleColor* sample_;
  bool edgeOn_ = false;
  bool ready_ = false;

  DECLARE_RESPONSE_TABLE(GetSelExpSize);
};

// Runs the dialog; true on OK, which stores the answers (the colour only when one is
// asked).
bool RunSelectionExpandDialog(WidenAnswers* answers, const WidenPicture& picture, TWindow* parent = nullptr);
