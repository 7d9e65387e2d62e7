// ROleDropTarget: the album program's pane as an OLE drop target. A small COM object with
// its own reference count that hands the four drop operations, unchanged, to the pane.
#pragma once
#include <ole2.h>

class RDocPane;

class ROleDropTarget : public IDropTarget {
 public:
  explicit ROleDropTarget(RDocPane* pane) : pane_(pane) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL pt,
                                      DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL pt,
                                 DWORD* effect) override;

  // The pane forgets itself here before it goes, so a late caller reaches nothing.
  void DetachPane() { pane_ = nullptr; }
  ULONG RefCount() const { return refs_; }

 private:
  virtual ~ROleDropTarget() = default;
  LONG refs_ = 1;
  RDocPane* pane_;
};
