// What a frame or splitter hands to the window it is making: the class of the new view,
// the document it shows, and the template, view and frame it comes from (any may be null).
// A view finds it in its creation parameters (CREATESTRUCT's lpCreateParams).
#pragma once

// The id of the first (or only) view of a frame; a splitter numbers its panes from it.
#define AFX_IDW_PANE_FIRST 59648

struct CRuntimeClass;
class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;

struct CCreateContext {
  const CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};
