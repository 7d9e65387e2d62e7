// The album program's part of RDocWind, read inside the class: each window belongs to one
// view mode, which becomes the program's when the window gets the focus.
 public:
  RDocWind(RDocData* document, int viewMode);
  virtual void UpdateCaption();
  int GetViewMode() const { return viewMode_; }

 protected:
  int viewMode_;
