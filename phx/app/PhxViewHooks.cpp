/*
 * Answers the catalog's calls by finding the application, its frame and the album's window anew
 * each time. No window pointer is kept, so a refresh that arrives while one of them is missing
 * does nothing. The preference answers read the current settings, and opening, relinking and
 * progress go on to the functions that do that work. InstallProgramViewHooks registers the one
 * static object behind all this.
 */
#include "phx/app/PhxViewHooks.h"

#include <cstring>

#include "phx/app/PhxAppl.h"
#include "phx/app/PhxFrame.h"
#include "phx/controls/Progress.h"
#include "phx/core/settings/PhxPreferences.h"
#include "phx/core/catalog/CatalogHooks.h"
#include "phx/core/catalog/PhxCategory.h"
#include "phx/output/OpenAssociated.h"
#include "phx/search/PhxAlbumMatching.h"
#include "phx/search/SearchResults.h"
#include "phx/windows/PhxPane.h"
#include "phx/windows/PhxSpace.h"
#include "phx/windows/PhxWind.h"

namespace {

PhxWind* WindowOfAlbum(PhxCategory& album) {
  PhxAppl* app = GetAppl();
  PhxFrame* frame = app ? app->Frame() : nullptr;
  PhxSpace* space = frame ? dynamic_cast<PhxSpace*>(frame->GetClientWindow()) : nullptr;
  // The object can exist without its window, so HWindow is tested before the album is looked up.
  return space && space->HWindow ? space->WindOfAlbum(&album) : nullptr;
}

class ProgramViewHooks final : public CatalogViewHooks {
 public:
  void RefreshAlbumCaption(PhxCategory& album) override {
    if (PhxWind* w = WindowOfAlbum(album)) w->UpdateCaption();
  }
  // Only the results album names its search's source photo "元画像": a reference album
  // renamed to or from that name shows its photos' names anew.
  void AlbumRenamed(PhxCategory& album, const char* oldName) override {
    PhxWind* w = WindowOfAlbum(album);
    if (!w) return;
    w->UpdateCaption();
    const char* results = SearchResultsAlbumName();
    // Both names count, since the photos' names change when the album gains the results name and
    // when it loses it.
    const bool resultsName = std::strcmp(album.Name(), results) == 0 || std::strcmp(oldName, results) == 0;
    if (album.Kind() != kReferenceAlbum || !resultsName) return;
    if (PhxPane* pane = w->Pane())
      if (pane->HWindow) ::InvalidateRect(pane->HWindow, nullptr, FALSE);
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
  // The leading :: reaches the free function; without it the name would mean this method.
  bool OpenWithAssociatedProgram(PhxItemInfo& entry) override { return ::OpenWithAssociatedProgram(&entry, nullptr) != 0; }
  void AlbumRelocated(PhxCategory& album, const std::string& oldPath) override { RelinkRelocatedAlbum(album, oldPath); }
  // Shown only where a registration's progress display runs.
  void AddingEntry(const char* fileName) override { Progress::SetMessage(fileName, Progress::kRegister); }
  void EntriesAdded(int done, int total) override {
    // Entries may also be added with no progress display running; the step is then skipped.
    if (Progress::IsActive()) Progress::Step(done, total);
  }
};

// Static, because the catalog is given its address and uses it for the rest of the run.
ProgramViewHooks gProgramHooks;

}  // namespace

void InstallProgramViewHooks() { SetViewHooks(&gProgramHooks); }
