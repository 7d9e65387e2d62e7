#include "phx/app/PhxViewHooks.h"

#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/output/OpenAssociated.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"

namespace {

class ProgramViewHooks final : public CatalogViewHooks {
 public:
  void RefreshAlbumCaption(PhxCategory& album) override {
    PhxAppl* app = GetAppl();
    PhxFrame* frame = app ? app->Frame() : nullptr;
    PhxSpace* space = frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
    if (!space || !space->HWindow) return;
    if (PhxWind* w = space->WindOfAlbum(&album)) w->UpdateCaption();
  }
  void RefreshFrame() override {
    PhxAppl* app = GetAppl();
    PhxFrame* frame = app ? app->Frame() : nullptr;
    if (frame && frame->HWindow) frame->RefreshItemPanes(true);
  }
  bool MonitorNetworkDrives() override {
    return (GetGeneralSettingsA().displayFlags & kMonitorNetworkFolders) != 0;
  }
  bool OpenPicturesInRetouchProgram() override { return GetGeneralSettingsA().openInRetouch != 0; }
  bool OpenWithAssociatedProgram(PhxItemInfo& entry) override { return ::OpenWithAssociatedProgram(&entry, nullptr) != 0; }
  void AlbumRelocated(PhxCategory& album, const std::string& oldPath) override { RelinkRelocatedAlbum(album, oldPath); }
};

ProgramViewHooks gProgramHooks;

}  // namespace

void InstallProgramViewHooks() { SetViewHooks(&gProgramHooks); }
