// ROleDropTarget: a window of the album program as an OLE drop target. A small COM object
// with its own reference count that hands the four drop operations, unchanged, to the pane
// or to another window that takes them (ROleDropSink, the album trees).
#pragma once
#include <ole2.h>

class RDocPane;

// What a window other than a pane implements to take the four drop operations; the point
// is in screen coordinates.
class ROleDropSink {
 public:
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect) = 0;
  virtual HRESULT DragOver(DWORD keyState, int x, int y, DWORD* effect) = 0;
  virtual HRESULT DragLeave() = 0;
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect) = 0;

 protected:
  ~ROleDropSink() = default;
};

class ROleDropTarget : public IDropTarget {
 public:
  explicit ROleDropTarget(RDocPane* pane) : pane_(pane) {}
  explicit ROleDropTarget(ROleDropSink* sink) : sink_(sink) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL pt,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL pt,
                                 DWORD* effect) override;

  // The pane (or sink) forgets itself here before it goes, so a late caller reaches nothing.
  void DetachPane() {
    pane_ = nullptr;
    sink_ = nullptr;
  }

 private:
  virtual ~ROleDropTarget() = default;
  LONG refs_ = 1;
  RDocPane* pane_ = nullptr;
  ROleDropSink* sink_ = nullptr;
};
