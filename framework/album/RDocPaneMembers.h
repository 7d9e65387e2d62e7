// The album program's part of RDocPane, read inside the class: a plain child window that
// accepts OLE drops (ROleDropTarget).
 public:
  void SetupWindow() override;
  void CleanupWindow() override;
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect);
  virtual HRESULT DragOver(DWORD keyState, int x, int y, DWORD* effect);
  virtual HRESULT DragLeave();
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect);
  ROleDropTarget* DropTarget() const { return dropTarget_; }
  TWindow* GetViewWindow() const { return nullptr; }

 private:
  ROleDropTarget* dropTarget_;
