/*
 * Passes each OLE drag-and-drop call to the pane if there is one, else to the sink; once both
 * pointers are cleared the calls still succeed, and those that take an effect report none.
 */
#include "framework/ROleDropTarget.h"

#include "framework/RDocPane.h"

HRESULT ROleDropTarget::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *out = static_cast<IDropTarget*>(this);
    // The caller owns this reference and must balance it with a Release.
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ROleDropTarget::AddRef() { return (ULONG)InterlockedIncrement(&refs_); }

ULONG ROleDropTarget::Release() {
  // The count starts at 1 for the creator, and the last Release deletes the object, so it must
  // live on the heap. The result comes from n because refs_ is gone after the delete.
  const LONG n = InterlockedDecrement(&refs_);
  if (n == 0) delete this;
  return (ULONG)n;
}

HRESULT ROleDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  if (pane_) return pane_->DragEnter(data, keyState, pt.x, pt.y, effect);
  if (sink_) return sink_->DragEnter(data, keyState, pt.x, pt.y, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT ROleDropTarget::DragOver(DWORD keyState, POINTL pt, DWORD* effect) {
  if (pane_) return pane_->DragOver(keyState, pt.x, pt.y, effect);
  if (sink_) return sink_->DragOver(keyState, pt.x, pt.y, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}

HRESULT ROleDropTarget::DragLeave() {
  if (pane_) return pane_->DragLeave();
  if (sink_) return sink_->DragLeave();
  return S_OK;
}

HRESULT ROleDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) {
  if (pane_) return pane_->Drop(data, keyState, pt.x, pt.y, effect);
  if (sink_) return sink_->Drop(data, keyState, pt.x, pt.y, effect);
  if (effect) *effect = DROPEFFECT_NONE;
  return S_OK;
}
