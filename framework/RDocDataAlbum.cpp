// RDocData in the album program: a document with no path is titled as having no
// category.
#include "framework/RDocData.h"

#include "framework/FrameworkIds.h"
#include "framework/RDocAppl.h"
#include "framework/RDocText.h"
#include "framework/RDocWind.h"
#include "platform/Sjis.h"

RDocData::RDocData(RDocAppl* application) : application_(application) {
  if (application_) application_->AddDocument(this);
}

RDocData::~RDocData() {
  // Windows delete themselves out of the list (their destructor calls RemoveWindow).
  while (RDocWind* w = windows_.First()) {
    w->Destroy(0);
    delete w;
  }
  if (application_) application_->RemoveDocument(this);
}

void RDocData::GetTitle(char* out) {
  if (!path_.empty()) {
    lstrcpynA(out, sjis::FileNamePart(path_.c_str()), MAX_PATH);
    return;
  }
  LoadDocText(application_, IDS_NO_CATEGORY, out, MAX_PATH);
}

void RDocData::ActivateWindow(RDocWind* window) {
  if (application_ && application_->ActiveDocument() == this && windows_.First() == window) return;
  windows_.MoveToFront(window);
  if (application_) application_->ActivateDocument(this);
}
