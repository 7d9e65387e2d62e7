// Drawing tools of the document face on the class library's DCs and GDI objects: a
// window's client DC and its painting DC (BeginPaint to EndPaint), pens, brushes and
// fonts owned by their objects, and the hourglass for the length of a scope.
#pragma once
#include <windows.h>

#include <memory>

#include "platform/classlib/TGdiObject.h"
#include "platform/classlib/docview/CDC.h"
#include "platform/classlib/docview/CObject.h"

// The client area's DC of a window, given back when the object goes.
class CClientDC : public CDC {
 public:
  explicit CClientDC(HWND window);
};

// The DC of a WM_PAINT: BeginPaint when made, EndPaint when gone.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(HWND window);
  const PAINTSTRUCT& PaintInfo() const { return *ps_; }

 private:
  const PAINTSTRUCT* ps_;
};

// A GDI object owned by its wrapper (deleted with it or by DeleteObject).
class CGdiObject : public CObject {
 public:
  HGDIOBJ GetSafeHandle() const { return object_ ? object_->GetHandle() : nullptr; }
  BOOL DeleteObject();
  const TGdiObject* Get() const { return object_.get(); }

 protected:
  CGdiObject() {}
  // Takes the library's object, or false when it could not be made.
  BOOL Take(TGdiObject* object);

 private:
  std::unique_ptr<TGdiObject> object_;
};

class CPen : public CGdiObject {
 public:
  CPen() {}
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
  BOOL CreatePen(int style, int width, COLORREF colour);
  operator HPEN() const { return static_cast<HPEN>(GetSafeHandle()); }
};

class CBrush : public CGdiObject {
 public:
  CBrush() {}
  explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
  BOOL CreateSolidBrush(COLORREF colour);
  BOOL CreateHatchBrush(int hatch, COLORREF colour);
  operator HBRUSH() const { return static_cast<HBRUSH>(GetSafeHandle()); }
};

class CFont : public CGdiObject {
 public:
  CFont() {}
  BOOL CreateFontIndirect(const LOGFONTA* font);
  // A font of the face at a height in pixels (negative: the characters' height).
  BOOL CreateFont(int height, const char* face, int weight = FW_NORMAL);
  operator HFONT() const { return static_cast<HFONT>(GetSafeHandle()); }
};

// The hourglass from here to the end of the scope; Restore shows it again after something
// (a message box) changed the cursor.
class CWaitCursor {
 public:
  CWaitCursor() : previous_(::SetCursor(::LoadCursorA(nullptr, IDC_WAIT))) {}
  ~CWaitCursor() { ::SetCursor(previous_); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
  void Restore() { ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT)); }

 private:
  HCURSOR previous_;
};
