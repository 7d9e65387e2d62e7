// GroupTreeMirror: the catalog's side of the text mirror of the folder tree that the album
// windows keep for the retouch and composition programs (the group-tree index file). The
// catalog tells the mirror when it has been read and when an album's name or place
// changed; the album program connects the mirror at start-up. Unconnected (tests, tools)
// the calls do nothing. Window thread only; the calls never throw and report nothing.
#pragma once

class PhxGroup;
class PhxCategory;

struct GroupTreeMirror {
  // The catalog has been read (root), or there was no catalog file (null).
  void (*checkTree)(PhxGroup* root);
  // The album's name or place changed; oldPath is the place it left, or null.
  bool (*registerAlbum)(PhxCategory* album, const char* oldPath);
};

// The mirror the catalog calls from now on (null: none). The table must outlive its use.
void ConnectGroupTreeMirror(const GroupTreeMirror* mirror);

void MirrorCheckGroupTree(PhxGroup* root);
bool MirrorRegisterAlbum(PhxCategory* album, const char* oldPath);
