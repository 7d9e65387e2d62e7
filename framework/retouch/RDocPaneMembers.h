// The retouch program's part of RDocPane, read inside the class: the view's frame, scroll
// bars, rulers and item bars, laid out from one table of part identifiers (PaneGeometry).
 public:
  void Paint(TDC& dc, bool erase, TRect& rect) override;
  virtual void ItemClicked(int itemId) { (void)itemId; }
  virtual void ScrollTo(int x, int y, bool repaintNow);
  virtual void Relayout();
  virtual void GetLayout(int part, HWND& insertAfter, TRect& rect, UINT& flags);
  virtual void LayoutScrollBars();

  void SetupWindow() override;
  // The full layout: every part in one deferred batch, then scroll bars and rulers.
  void LayoutAll();

  RDocItem* FindItem(int id);
  void AddItem(RDocItem* item, bool horizontal);
  TRect GetVisibleRect();
  bool AutoScrollAtCursor();
  // The same for a given screen point (the cursor's position when dragging).
  bool AutoScrollAt(const TPoint& screenPoint);
  void Refresh(bool full);
  void SetRulerMarks(int x, int y);
  bool ClickRulerUnit(const TPoint& point);
  void SetScrollUnit(int n);
  void ShowScrollBars(bool show);
  void ShowItemBars();
  void PlaceRulers();

  void AttachView(RDocView* view);
  void DetachView(RDocView* view);
  RDocView* GetView() const { return view_; }
  TWindow* GetViewWindow() const;
  TWindow* GetFrame() const { return frame_; }
  TScrollBar* GetHScrollBar() const { return hBar_; }
  TScrollBar* GetVScrollBar() const { return vBar_; }
  TGadgetWindow* GetItemBar(bool horizontal) const { return horizontal ? hItems_ : vItems_; }
  PaneRuler& GetRuler(bool horizontal) { return horizontal ? hRuler_ : vRuler_; }
  bool IsLaidOut() const { return laidOut_; }

  void EvSize(UINT sizeType, const TSize& size);
  void EvSetFocus(HWND lost);
  void EvHScroll(UINT code, UINT pos, HWND ctl);
  void EvVScroll(UINT code, UINT pos, HWND ctl);
  void EvLButtonDown(UINT modKeys, const TPoint& p);

 protected:
  RDocView* view_ = nullptr;
  TScrollBar* hBar_ = nullptr;
  TGadgetWindow* hItems_ = nullptr;
  TScrollBar* vBar_ = nullptr;
  TGadgetWindow* vItems_ = nullptr;
  TWindow* frame_ = nullptr;
  PaneRuler hRuler_;
  PaneRuler vRuler_;
  bool laidOut_ = false;

 private:
  void ScrollNotify(TScrollBar* bar, UINT code);
  int ItemsExtent(TGadgetWindow* bar, bool horizontal) const;

  DECLARE_RESPONSE_TABLE(RDocPane);
