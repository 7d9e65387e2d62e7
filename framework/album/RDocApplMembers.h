// The album program's part of RDocAppl, read inside the class: the view mode (the resource id
// of the main window's menu) and the command line kept for its switches.
 public:
  RDocAppl(const char* title, int defaultViewMode);

  virtual void SetViewMode(int mode);
  bool HasSwitch(const char* name) const { return HasCommandSwitch(argc_, argv_, name); }
  int GetViewMode() const { return viewMode_; }

 protected:
  int argc_ = 0;
  char** argv_ = nullptr;
  int defaultViewMode_;
  int viewMode_;
