// The album program's part of RDocPane, read inside the class: a plain child window that
// accepts OLE drops (ROleDropTarget).
 public:
  // A pane made as a child of any window, attached to it when that is a document window
  // (none leaves the pane without one until it is given a parent).
  explicit RDocPane(TWindow* parent);
  void SetupWindow() override;
  void CleanupWindow() override;
  virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect);
  virtual HRESULT DragOver(DWORD keyState, int x, int y, DWORD* effect);
  virtual HRESULT DragLeave();
  virtual HRESULT Drop(IDataObject* data, DWORD keyState, int x, int y, DWORD* effect);
  ROleDropTarget* DropTarget() const { return dropTarget_; }
  TWindow* GetViewWindow() const { return nullptr; }

 protected:
  // Whether the window registers as a drop target when it is made (every pane unless a
  // derived one says otherwise).
  virtual bool TakesDrops() const { return true; }

 private:
  ROleDropTarget* dropTarget_;
  bool dropRegistered_ = false;
  void MakeDropTarget();
