#include "framework/RDocWind.h"

#include <cstdio>

#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "framework/RDocData.h"
#include "framework/RDocPane.h"

std::string FormatDocCaption(const char* title, bool titled, bool modified, int windowCount,
                             int number) {
  char buf[272];
  if (!titled) {
    std::snprintf(buf, sizeof buf, "%s<%d>", title, number);
  } else if (windowCount == 1) {
    std::snprintf(buf, sizeof buf, modified ? "%s *" : "%s", title);
  } else {
    std::snprintf(buf, sizeof buf, modified ? "%s:%d *" : "%s:%d", title, number);
  }
  return buf;
}

void RDocWind::CloseWindow(int retVal) {
  TWindow* main = application_ ? application_->GetMainWindow() : nullptr;
  if (main && main->GetHandle()) {
    ::PostMessageA(main->GetHandle(), kMsgDocWindowClosing, (WPARAM)retVal, (LPARAM)this);
  }
}

void RDocWind::UpdateCaption() {
  if (!document_) return;
  const std::string caption =
      FormatDocCaption(document_->CachedTitle().c_str(), document_->IsTitled(),
                       document_->IsModified(), document_->CountWindows(), number_);
  SetCaption(caption.c_str());
  // The window list of the frame's menu reads the captions only when it is rebuilt: a caption
  // changed after the window was made (a name given, a change mark) would leave its entry
  // naming the old one.
  if (Parent && Parent->GetHandle()) ::SendMessageA(Parent->GetHandle(), WM_MDIREFRESHMENU, 0, 0);
}

void RDocWind::RefreshPane() {
  if (pane_) pane_->RefreshAll();
}
