// The composition program's entry: every floating-point exception masked for the whole
// run, the main window where it was last closed, and the photos of the command line (each
// a path with an optional "/90", "/180" or "/270") registered once the window shows.
#include <windows.h>

#include <float.h>

#include <string>
#include <vector>

#include "mosaro/app/MosaroDoc.h"
#include "mosaro/app/MosaroFrame.h"
#include "platform/classlib/TApplication.h"

namespace {

class MosaroApp : public TApplication {
 public:
  MosaroApp(std::vector<std::string> photos)
      : TApplication(mosaro::kApplicationName), photos_(std::move(photos)) {}

  void InitMainWindow() override {
    frame_ = new mosaro::MosaroFrame(doc_);
    SetMainWindow(frame_);
  }

  void InitInstance() override {
    InitMainWindow();
    frame_->SetFlag(wfMainWindow);
    frame_->Create();
    if (!frame_->LoadPlacement()) frame_->ShowWindow(SW_SHOW);
    ::UpdateWindow(frame_->HWindow);
    if (!photos_.empty()) doc_.RegisterPhotos(photos_);
  }

 private:
  mosaro::MosaroDoc doc_;
  mosaro::MosaroFrame* frame_ = nullptr;
  std::vector<std::string> photos_;
};

// The control word found at start, put back at exit.
class MaskedFloatingPoint {
 public:
  MaskedFloatingPoint() : saved_(_controlfp(0, 0)) { _controlfp(_MCW_EM, _MCW_EM); }
  ~MaskedFloatingPoint() { _controlfp(saved_, _MCW_EM); }

 private:
  unsigned saved_;
};

}  // namespace

int OwlMain(int argc, char* argv[]) {
  MaskedFloatingPoint masked;
  std::vector<std::string> photos;
  for (int i = 1; i < argc; ++i) photos.push_back(argv[i]);
  MosaroApp app(std::move(photos));
  return app.Run();
}
