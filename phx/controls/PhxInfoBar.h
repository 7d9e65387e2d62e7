// PhxInfoBar: the second status bar along the bottom of the main window, describing one
// photo (the viewer's, else the focused one): its folder, picture, file and type, or its
// shooting information on one line. It keeps no data; every refresh sets its five panes.
// Pane 0 stays empty and takes what the right-aligned panes 1-4 leave.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/classlib/TControl.h"

// What the bar shows of a photo, filled by the program from its entry.
struct InfoBarPhoto {
  std::string path;           // full path; empty when the entry has none
  uint32_t flags = 0;         // entry flags: 0x1 part of a parts library, 0x18 rotation, media kinds
  int32_t colorType = 0;      // 0 mono, 1 grey, 2 palette, 3 full colour
  int32_t colors = 0;
  int32_t width = 0, height = 0;
  int32_t xResolution = 0, yResolution = 0;
  uint32_t fileSize = 0;
  uint16_t date = 0, time = 0;  // packed file date and time
  std::string typeName;       // display name of the file's type
  std::string exif;           // Exif display text
};

// The texts of the panes, as the bar shows them.
std::string InfoFolderText(const InfoBarPhoto& photo);
std::string InfoPictureText(const InfoBarPhoto& photo);
std::string InfoFileText(const InfoBarPhoto& photo);
std::string InfoTypeText(const InfoBarPhoto& photo);
std::string InfoShootingText(const InfoBarPhoto& photo);
// "ﾓﾉｸﾛ", "ｸﾞﾚｰ", "%d色", "ﾌﾙｶﾗｰ" or empty; shared with the status bar's photo pane.
std::string ColourKindText(int32_t colorType, int32_t colors);
// "※ " for a photo shown rotated, else empty.
const char* RotationMark(uint32_t flags);

// The main status bar's panes of the focused photo or the medium, and of the photo count.
// " ﾌﾙｶﾗｰ   ※ 1200 x 1600 ﾄﾞｯﾄ "
std::string StatusPhotoText(const InfoBarPhoto& photo);
// " ﾒﾃﾞｨｱ：%s " with the word for the drive type (-1: a network path).
std::string StatusMediumText(int32_t driveType);
// " %d 個 "
std::string StatusCountText(int count);

// Where the bar finds its photo and its layout; the program sets them once. Each finder
// fills the photo and answers true when there is one.
struct InfoBarSource {
  bool (*viewerPhoto)(InfoBarPhoto& photo) = nullptr;
  bool (*focusedPhoto)(InfoBarPhoto& photo) = nullptr;
  int (*layoutKind)() = nullptr;  // 0 picture information, anything else shooting information
};
void SetInfoBarSource(const InfoBarSource& source);

class PhxInfoBar : public TControl {
 public:
  static constexpr int kPanes = 5;
  PhxInfoBar(TWindow* parent, int id);
  const char* GetClassName() override { return "msctls_statusbar32"; }
  void SetupWindow() override;

  void Refresh();
  void Layout();
  // A pane's text as the control holds it.
  std::string PaneText(int index) const;
  bool PaneBorderless(int index) const;
  void EvSize(UINT sizeType, const TSize& size);
  void EvPaint();
  bool EvEraseBkgnd(HDC dc);

 private:
  void SetPane(int index, const std::string& text, bool borders);
  int TextWidth(HDC dc, const std::string& text) const;
  DECLARE_RESPONSE_TABLE(PhxInfoBar);
};

class PhxData;
// The frame's maker of the bar (id 200).
TWindow* MakeInfoBar(TWindow* frame, PhxData* catalog);
// Refreshes the frame's information bar, when it has one.
void RefreshInfoBar(TWindow* frame);
