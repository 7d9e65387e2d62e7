/*
 * Passes catalog events through one connected function table; without a table or the entry in
 * question, checks do nothing and registration returns false.
 */
#include "phx/core/catalog/GroupTreeMirror.h"

namespace {
const GroupTreeMirror* gMirror = nullptr;
}  // namespace

void ConnectGroupTreeMirror(const GroupTreeMirror* mirror) { gMirror = mirror; }

void MirrorCheckGroupTree(PhxGroup* root) {
  if (gMirror && gMirror->checkTree) gMirror->checkTree(root);
}

bool MirrorRegisterAlbum(PhxCategory* album, const char* oldPath) {
  return gMirror && gMirror->registerAlbum && gMirror->registerAlbum(album, oldPath);
}
