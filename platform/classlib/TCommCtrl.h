// The platform's common controls as class-library controls: tool tips, up-down, gauge
// (progress bar), slider (track bar), tab control, column header and image lists.
// Constructing any of them makes sure the common-control classes are registered; a
// failure there is a TXCommCtrl.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "platform/Scoped.h"
#include "platform/classlib/TControl.h"

void EnsureCommonControls(DWORD classes);

// Orders two items of a list or tree window by their item data (for sorting).
class TItemComparator {
 public:
  virtual ~TItemComparator() {}
  virtual int Compare(LPARAM item1, LPARAM item2, LPARAM extra) const = 0;
};

class TTooltip : public TControl {
 public:
  explicit TTooltip(TWindow* parent, bool alwaysTip = true, TModule* module = nullptr);
  const char* GetClassName() override { return TOOLTIPS_CLASSA; }
  bool PerformCreate(INT_PTR menuOrId) override;
  bool AddTool(HWND owner, UINT id, const TRect& rect, const char* text);
  bool AddTool(HWND owner, HWND tool, const char* text);  // a window as the tool
  void DelTool(HWND owner, UINT id);
  void Activate(bool activate = true) { SendMessage(TTM_ACTIVATE, activate); }
  int GetToolCount() const { return (int)SendMessage(TTM_GETTOOLCOUNT); }
};

// An up-down (spin) control, optionally attached to a buddy window.
class TUpDown : public TControl {
 public:
  TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy = nullptr,
          int lower = 0, int upper = 100, int pos = 0, TModule* module = nullptr);
  TUpDown(TWindow* parent, int resourceId, TWindow* buddy = nullptr, TModule* module = nullptr);
  const char* GetClassName() override { return UPDOWN_CLASSA; }
  void SetupWindow() override;
  void SetRange(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int SetPos(int pos);
  int GetPos() const;
  void SetBuddy(HWND buddy) { SendMessage(UDM_SETBUDDY, (WPARAM)buddy); }

 protected:
  TWindow* Buddy;
  int Lower, Upper, Pos;
};

// A progress bar.
class TGauge : public TControl {
 public:
  TGauge(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TGauge(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return PROGRESS_CLASSA; }
  void SetupWindow() override;
  void SetRange(int min, int max);
  void SetValue(int value);
  int GetValue() const { return Value; }
  void SetStep(int step) { SendMessage(PBM_SETSTEP, step); }

 protected:
  int Min = 0, Max = 100, Value = 0;
};

// A track bar (slider) with its range, position, tick marks and a transfer record.
struct TSliderData {
  int Min, Max, Position;
};

class TSlider : public TControl {
 public:
  // thumbResId names a bitmap drawn as the thumb (the class library's own is 32000, in
  // ClasslibBitmaps.rc); 0, or a bitmap the module lacks, leaves the system's thumb.
  TSlider(TWindow* parent, int id, int x, int y, int w, int h, bool vertical,
          TModule* module = nullptr, int thumbResId = 0);
  TSlider(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return TRACKBAR_CLASSA; }
  void SetupWindow() override;
  UINT Transfer(void* buffer, TTransferDirection direction) override;
  void SetRange(int min, int max, bool redraw = true);
  void GetRange(int& min, int& max) const { min = Min; max = Max; }
  void SetPosition(int pos, bool redraw = true);
  int GetPosition() const;
  // Tick marks every freq positions (SetRuler in the old sense).
  void SetRuler(int freq);
  void SetTic(int pos) { SendMessage(TBM_SETTIC, 0, pos); }
  void ClearTics(bool redraw = true) { SendMessage(TBM_CLEARTICS, redraw); }
  void CleanupWindow() override;

 protected:
  int Min = 0, Max = 100, Pos = 0, TicFreq = 0;

 private:
  LRESULT EvCustomDraw(NMHDR& header);
  int ThumbResId = 0;
  ScopedGdiObject<HBITMAP> Thumb;
  SIZE ThumbSize = {0, 0};
  DECLARE_RESPONSE_TABLE(TSlider);
};

class THSlider : public TSlider {
 public:
  THSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr, int thumbResId = 0)
      : TWindow(parent, nullptr, module), TSlider(parent, id, x, y, w, h, false, module, thumbResId) {}
  THSlider(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TSlider(parent, resourceId, module) {}
};

class TVSlider : public TSlider {
 public:
  TVSlider(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TSlider(parent, id, x, y, w, h, true, module) {}
  TVSlider(TWindow* parent, int resourceId, TModule* module = nullptr)
      : TWindow(parent, nullptr, module), TSlider(parent, resourceId, module) {}
};

class TTabControl : public TControl {
 public:
  TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TTabControl(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return WC_TABCONTROLA; }
  int Add(const char* text, LPARAM data = 0);
  int Insert(const char* text, int index, LPARAM data = 0);
  bool Delete(int index) { return SendMessage(TCM_DELETEITEM, index) != 0; }
  void DeleteAll() { SendMessage(TCM_DELETEALLITEMS); }
  int GetCount() const { return (int)SendMessage(TCM_GETITEMCOUNT); }
  int GetSel() const { return (int)SendMessage(TCM_GETCURSEL); }
  int SetSel(int index) { return (int)SendMessage(TCM_SETCURSEL, index); }
  LPARAM GetItemData(int index) const;
};

// A header control (the column titles of a list).
class TColumnHeader : public TControl {
 public:
  TColumnHeader(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
  TColumnHeader(TWindow* parent, int resourceId, TModule* module = nullptr);
  const char* GetClassName() override { return WC_HEADERA; }
  int Add(const char* text, int width, int format = HDF_LEFT);
  int Insert(const char* text, int index, int width, int format = HDF_LEFT);
  bool Delete(int index) { return SendMessage(HDM_DELETEITEM, index) != 0; }
  int GetCount() const { return (int)SendMessage(HDM_GETITEMCOUNT); }
  int GetItemWidth(int index) const;
  bool SetItemWidth(int index, int width);
  // Its place and height inside a rectangle (the rectangle shrinks by the header).
  void Layout(TRect& r, WINDOWPOS& pos) const;
};

// An image list; owns its handle unless made from a borrowed one.
class TImageList {
 public:
  TImageList(const TSize& imageSize, UINT flags, int initCount, int growBy);
  TImageList(HINSTANCE instance, TResId bitmap, int imageWidth, int growBy, TColor mask,
             UINT type = IMAGE_BITMAP, UINT flags = LR_CREATEDIBSECTION);
  TImageList(HIMAGELIST handle, bool autoDelete = false);
  ~TImageList();
  TImageList(const TImageList&) = delete;
  TImageList& operator=(const TImageList&) = delete;
  operator HIMAGELIST() const { return handle_; }
  int Add(HBITMAP image, HBITMAP mask = nullptr) { return ImageList_Add(handle_, image, mask); }
  int Add(HBITMAP image, TColor maskColor) { return ImageList_AddMasked(handle_, image, maskColor.GetValue()); }
  int AddIcon(HICON icon) { return ImageList_AddIcon(handle_, icon); }
  bool Remove(int index) { return ImageList_Remove(handle_, index) != 0; }
  int GetImageCount() const { return ImageList_GetImageCount(handle_); }
  TSize GetImageSize() const;
  TColor SetBkColor(TColor c) { return ImageList_SetBkColor(handle_, c.GetValue()); }
  bool Draw(int index, HDC dc, int x, int y, UINT style = ILD_NORMAL) const {
    return ImageList_Draw(handle_, index, dc, x, y, style) != 0;
  }

 private:
  HIMAGELIST handle_;
  bool owned_;
};
