// Registration marks shared rules: finding a mark's partner on an earlier photo, refreshing
// links before a fit, deleting pairs, resetting a photo, and setting the origin mark.
#include "mosaro/engine/VkCore.h"

using namespace vk;

CKpic* CVkCore::FindLinkedPartner(CKpic* photo, int key, int* slot) const {
  CKpic* found = nullptr;
  CObList& list = const_cast<CObList&>(photos);
  for (POSITION pos = list.GetHeadPosition(); pos && !found;) {
    CKpic* q = static_cast<CKpic*>(list.GetNext(pos));
    // Stopping at the photo itself makes links point backwards in the list, so fitting in list
    // order uses partners that were handled before. Among several earlier photos with the key, the
    // first in state 3 or above wins.
    if (q == photo) break;
    if (q->layoutState < 3) continue;
    for (int i = 0; i < CKpic::kMarkSlots; ++i)
      if (q->marks[i].state != 0 && q->marks[i].key == key) {
        if (slot) *slot = i;
        found = q;
        break;
      }
  }
  return found;
}

static int SlotWithKey(const CKpic* q, int key) {
  for (int i = 0; i < CKpic::kMarkSlots; ++i)
    if (q->marks[i].state != 0 && q->marks[i].key == key) return i;
  return -1;
}

// Answers only when the key stands on exactly one earlier photo and on no later one, whatever
// their layout state. A key shared by three photos therefore has no unique partner.
CKpic* CVkCore::FindUniquePartner(CKpic* photo, int key, int* slot) const {
  CObList& list = const_cast<CObList&>(photos);
  POSITION pos = list.GetHeadPosition();
  CKpic* last = nullptr;
  int lastSlot = -1, count = 0;
  bool reached = false;
  while (pos) {
    CKpic* q = static_cast<CKpic*>(list.GetNext(pos));
    if (q == photo) {
      reached = true;
      break;
    }
    int s = SlotWithKey(q, key);
    if (s >= 0) {
      ++count;
      last = q;
      lastSlot = s;
    }
  }
  if (!reached || count != 1) return nullptr;
  // The walk goes on from where the first loop stopped, just behind the photo.
  while (pos)
    if (SlotWithKey(static_cast<CKpic*>(list.GetNext(pos)), key) >= 0) return nullptr;
  if (slot) *slot = lastSlot;
  return last;
}

void CVkCore::RefreshLinks(CKpic* photo) {
  if (!photo) return;
  for (MarkRecord& m : photo->marks) {
    if (m.state == 0) continue;
    int s = -1;
    CKpic* partner = FindLinkedPartner(photo, m.key, &s);
    if (partner) {
      // Only a link of 0 is raised to 3 when a partner turns up; other values, such as 2 or -1
      // from matching, are kept.
      if (m.link == 0) m.link = 3;
      m.partnerDir = partner->marks[s].dir;
    } else if (m.key != kOriginKey) {
      m.link = 0;
    }
  }
}

// Clears the mark and, if the key has a unique partner, that mark too; marks of a key shared more
// widely stay on the other photos. Only the partner's photo is packed, so a caller looping over
// this photo's slots keeps valid indexes and packs it afterwards.
void CVkCore::DeleteMarkPair(CKpic* photo, int slot) {
  if (!photo || slot < 0 || slot >= CKpic::kMarkSlots) return;
  MarkRecord& m = photo->marks[slot];
  int key = m.key;
  m.key = 0;
  m.state = 0;
  m.link = 0;
  int s = -1;
  CKpic* partner = FindUniquePartner(photo, key, &s);
  if (!partner) return;
  partner->marks[s].key = 0;
  partner->marks[s].state = 0;
  partner->marks[s].link = 0;
  partner->PackMarks();
}

void CVkCore::DropFoundPairs(CKpic* photo) {
  if (!photo) return;
  int n = photo->GetMarkCount();
  int found = 0;
  for (int i = 0; i < n; ++i)
    if (photo->marks[i].state > 2 && photo->marks[i].link != 0) ++found;
  if (found == 0) return;
  if (photo->CountSetLinkedMarks() == 1)
    Status("この動作を行うと元写真の配置位置が不確定になる恐れがありますが、続行します。");
  for (int i = 0; i < n; ++i)
    if (photo->marks[i].state > 2 && photo->marks[i].link != 0) DeleteMarkPair(photo, i);
  photo->PackMarks();
}

// Gives marks with link 3 or more a new partner when the old one is no longer found, at the
// direction last remembered for it. Where no placed photo covers that direction, the mark is
// cleared.
void CVkCore::ReanchorLinks(CKpic* photo) {
  if (!photo) return;
  bool dropped = false;
  for (MarkRecord& m : photo->marks) {
    if (m.state <= 0 || m.link <= 2) continue;
    if (FindLinkedPartner(photo, m.key, nullptr)) continue;
    if (AddMarkOnCoveringPhoto(photo, m.key, m.partnerDir)) continue;
    m.state = 0;
    m.link = 0;
    dropped = true;
  }
  if (dropped) photo->PackMarks();
}

void CVkCore::UnplacePhoto(CKpic* photo) {
  if (!photo) return;
  int n = photo->GetMarkCount();
  photo->layoutState = 0;
  photo->yaw = photo->pitch = photo->roll = 0.0;
  // The longer side in pixels stands in as focal length: 3000 by 2000 gives 3000.
  photo->focal = (double)std::max(photo->Width(), photo->Height());
  photo->residual = 0.0;
  for (int i = 0; i < CKpic::kMarkSlots; ++i) {
    if (i < n) DeleteMarkPair(photo, i);
    photo->marks[i].key = 0;
    photo->marks[i].state = 0;
    photo->marks[i].link = 0;
  }
  photo->PackMarks();
}

int CVkCore::CountLinkedAfterReference() const {
  int sum = 0, i = 0;
  bool stop = false;
  ForEachPhoto(photos, [&](CKpic* p) {
    if (i++ == 0 || stop) return;
    // Counting ends at the first photo that is not fixed, so the sum is complete only while
    // SortFixedFirst's order holds.
    if (p->layoutState < 3) {
      stop = true;
      return;
    }
    sum += p->CountLinkedMarks();
  });
  return sum;
}

int CVkCore::SetOriginMarkAt(const CString& path, int x, int y) {
  CKpic* photo = FindPhotoByPath(path);
  if (!photo) return 0;
  MarkRecord m;
  m.key = kOriginKey;
  m.link = -4;
  m.state = 1;
  m.partnerDir = Vec2d(0.0, 0.0);
  m.pos = Vec2d(x, y);
  int slot = photo->FreeMarkSlot();
  photo->marks[slot] = m;
  photo->SetMarkRay(slot);
  // A layout state of 2 or more drops to 1, anything lower to 0.
  if (callback) callback->SetLayoutState(callback->GetLayoutState() >= 2 ? 1 : 0);
  return 1;
}
