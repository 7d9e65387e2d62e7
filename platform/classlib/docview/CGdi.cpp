/*
 * Builds the document face's DCs and GDI objects from class library ones. Each create call makes a
 * library object and hands it to Take, which replaces the old one; a TXOwl thrown on the way
 * leaves the wrapper empty and gives FALSE.
 */
#include "platform/classlib/docview/CGdi.h"

#include <cstring>

#include "platform/classlib/TDC.h"
#include "platform/classlib/TXOwl.h"

CClientDC::CClientDC(HWND window) { Adopt(new TClientDC(window)); }

CPaintDC::CPaintDC(HWND window) {
  auto* dc = new TPaintDC(window);
  ps_ = &dc->Ps;
  Adopt(dc);
}

BOOL CGdiObject::DeleteObject() {
  if (!object_) return FALSE;
  object_.reset();
  return TRUE;
}

BOOL CGdiObject::Take(TGdiObject* object) {
  // Ownership passes here on every path: a valid object is kept, an invalid one is deleted on the
  // next line, and the previous object goes either way.
  object_.reset(object && object->IsValid() ? object : nullptr);
  if (object && !object_) delete object;
  return object_ != nullptr;
}

// The library's objects throw when the platform refuses one; here that is a FALSE.
#define CGDI_MAKE(expression)        \
  try {                              \
    return Take(expression);         \
  } catch (const TXOwl&) {           \
    DeleteObject();                  \
    return FALSE;                    \
  }

BOOL CPen::CreatePen(int style, int width, COLORREF colour) { CGDI_MAKE(new TPen(TColor(colour), width, style)) }

BOOL CBrush::CreateSolidBrush(COLORREF colour) { CGDI_MAKE(new TBrush(TColor(colour))) }

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF colour) { CGDI_MAKE(new TBrush(TColor(colour), hatch)) }

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) {
  if (!font) return FALSE;
  CGDI_MAKE(new TFont(*font))
}

BOOL CFont::CreateFont(int height, const char* face, int weight) {
  LOGFONTA lf = {};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  // The structure starts zeroed and the last byte is left alone, so a longer name is cut but still
  // terminated.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}
