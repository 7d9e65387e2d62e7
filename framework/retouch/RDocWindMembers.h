// The retouch program's part of RDocWind, read inside the class: MDI activation, and the
// pane's client edge that follows the maximised state.
 public:
  explicit RDocWind(RDocData* document);
  bool PerformCreate(INT_PTR menuOrId) override;
  void UpdateCaption();
  bool CreatedMaximised() const { return maximised_ != 0; }

  void EvMDIActivate(HWND activated, HWND deactivated);
  void EvSize(UINT sizeType, const TSize& size);
  void MatchPaneEdge(bool maximised);

 protected:
  int maximised_ = 0;
  int created_ = 0;
