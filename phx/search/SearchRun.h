// The find command and its find-next keys. The command runs the find dialog, then either
// searches the photo entries of the chosen scope into the results album, or, in album-name
// mode, selects the next album or group of the tree pane whose name matches. F3 and
// Shift+F3 move to the next and previous match in an album pane or in the tree pane with
// the conditions of the last OK. Window thread only.
#pragma once
#include <cstdint>
#include <functional>

#include "phx/search/SearchResults.h"

class FindConditions;
class PhxItemInfo;

// The find command (24351): true when the dialog ended with OK.
bool RunSearch(PhxData& catalog);
// The photo search over the scope of the settings into the results album; true when the
// results album was filled.
bool RunEntrySearch(PhxData& catalog, FindConditions& conditions);
bool SearchGroup(FindConditions& conditions, PhxGroup& group, FoundItems& found, EnsureItems& loaded);
bool SearchAlbum(FindConditions& conditions, PhxCategory& album, FoundItems& found, EnsureItems& loaded);
bool SearchAlbumEntries(FindConditions& conditions, PhxCategory& album, FoundItems& found);
void ShowResults(FindConditions& conditions, PhxCategory& results);
PhxGroup* ScopeGroup(PhxData& catalog, int32_t id);
PhxCategory* ScopeAlbum(PhxData& catalog, int32_t id);

// F3 in an album pane: the index of the next (or previous) matching photo after the
// focused one (focus < 0: the pane has no focus), or -1. The focused photo is never the
// answer.
int32_t FindNextInView(int32_t focus, int32_t count, const std::function<PhxItemInfo*(int32_t)>& entryAt,
                       bool forward);
// F3 in the tree pane: selects the next (or previous) album or group whose name matches.
void FindNextAlbum(PhxData& catalog, bool forward);
bool TreeSearch(PhxData& catalog, FindConditions& conditions, bool forward);

// The dialog of the find command: true when it ended with OK (it fills the conditions and
// the settings). Another dialog may be put in its place (tests).
using FindDialogRunner = bool (*)(PhxData& catalog, FindConditions& conditions, uint32_t nodeId);
