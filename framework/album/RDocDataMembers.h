// The album program's part of RDocData, read inside the class: its documents set their
// titled and modified states directly.
 public:
  virtual void SetTitled(bool titled);
  virtual void SetModified(bool modified);
