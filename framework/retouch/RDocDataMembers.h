// The retouch program's part of RDocData, read inside the class: the OLE 1 server document
// and object a container reaches the document by (ROleDocument.cpp), its views and the File
// menu that changes with the served state.
 public:
  virtual ole1::Status OleSave();
  virtual ole1::Status OleSetHostNames(const char* documentName);
  virtual ole1::Status OleGetObject(const char* item, ole1::Object** out, ole1::Client* client);
  virtual ole1::Status OleSetDocDimensions(const RECT* rect);
  virtual ole1::Status OleSetDocColorScheme(const LOGPALETTE* palette);
  virtual ole1::Status OleExecute(HGLOBAL commands);
  virtual ole1::Status Show(bool takeFocus);
  virtual ole1::Status DoVerb(UINT verb, bool show, bool takeFocus);
  virtual ole1::Status OleGetData(ole1::ClipFormat format, HANDLE* out);
  virtual ole1::Status OleSetData(ole1::ClipFormat format, HANDLE data);
  virtual ole1::Status OleSetTargetDevice(HGLOBAL device);
  virtual ole1::ClipFormat OleEnumFormats(ole1::ClipFormat format);
  virtual ole1::Status OleSetObjectColorScheme(const LOGPALETTE* palette);
  // Makes and shows a window of the derived document's own class; none in the base.
  virtual RDocWind* CreateWindow();
  virtual void UpdateFileMenu();

  void InvalidateViews(RDocView* except);

  // ---- OLE 1 (see ROleServer.cpp) ----
  ole1::Status RegisterOleDocument(ole1::LHServerDoc handle, const char* servedName, bool linked);
  void NotifyClient(int notification);
  void OleRename();
  void OleSaved();
  ole1::Status RevokeServerDocument();
  void RevokeAndWait();
  bool IsServed() const { return served_; }
  bool IsLinked() const { return linked_; }
  bool IsReleased() const { return released_; }
  bool IsUntitled() const { return untitled_; }
  ole1::LHServerDoc ServerDocHandle() const { return serverDoc_; }
  ole1::ServerDoc* ServerDocRecord() { return reinterpret_cast<ole1::ServerDoc*>(&docRecord_); }
  ole1::Object* ObjectRecord() { return reinterpret_cast<ole1::Object*>(&objectRecord_); }
  const std::string& HostTitle() const { return hostTitle_; }
  ole1::Client* Client() const { return client_; }

 protected:
  bool untitled_ = false;
  bool served_ = false;
  bool linked_ = false;
  ROleDocRecord docRecord_;
  ole1::LHServerDoc serverDoc_ = 0;
  std::string servedName_;
  ROleObjectRecord objectRecord_;
  std::string hostTitle_;
  bool released_ = false;
  ole1::Client* client_ = nullptr;

  friend struct ROleDocCallbacks;
