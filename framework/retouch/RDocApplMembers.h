// The retouch program's part of RDocAppl, read inside the class: the "Embedding" switch and
// the OLE 1 server (ROleServer.cpp).
 public:
  explicit RDocAppl(const char* title);

  void InitInstance() override;
  int TermInstance(int status) override;
  virtual const char* GetOleClassName();
  virtual ole1::Status ServerOpen(ole1::LHServerDoc doc, const char* path, ole1::ServerDoc** out);
  virtual ole1::Status ServerCreate(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out);
  virtual ole1::Status ServerCreateFromTemplate(ole1::LHServerDoc doc, const char* name,
                                             const char* templatePath, ole1::ServerDoc** out);
  virtual ole1::Status ServerEdit(ole1::LHServerDoc doc, const char* name, ole1::ServerDoc** out);
  virtual ole1::Status ServerExecute(HGLOBAL commands);

  int CountFileDocuments();
  bool IsEmbedding() const { return embedding_; }

  // ---- the OLE 1 server (ROleServer.cpp) ----
  ole1::LHServer RegisterServer(const char* className);
  void RevokeServer();
  void OleServerBlock();
  void OleServerUnblock();
  ole1::LHServer ServerHandle() const { return server_; }
  int BlockCount() const { return blockCount_; }
  bool ServerReleased() const { return serverReleased_; }
  ole1::Server* ServerRecord() { return reinterpret_cast<ole1::Server*>(&serverRecord_); }
  static UINT NativeClipboardFormat();
  static UINT OwnerLinkClipboardFormat();
  static UINT ObjectLinkClipboardFormat();

  // Holds the OLE server blocked while the program is in the middle of something; guards
  // nest and only the outermost pair reaches the library. The application may be null.
  class BlockOle {
   public:
    explicit BlockOle(RDocAppl* app) : app_(app) {
      if (app_) app_->OleServerBlock();
    }
    ~BlockOle() {
      if (app_) app_->OleServerUnblock();
    }
    BlockOle(const BlockOle&) = delete;
    BlockOle& operator=(const BlockOle&) = delete;

   private:
    RDocAppl* app_;
  };

 protected:
  bool embedding_ = false;
  const char* embeddingFile_ = nullptr;
  ROleServerRecord serverRecord_;
  ole1::LHServer server_ = 0;
  int blockCount_ = 0;
  bool serverReleased_ = false;

  friend struct ROleServerCallbacks;
