/*
 * Keeps placement candidates in ascending order of score while holding the list to a length and
 * its entries apart in angle. Insert relies on the order already being right, and Prune relies on
 * it to cut only from the end.
 */
#include "mosaro/engine/Candidates.h"

#include <algorithm>
#include <cmath>

#include "mosaro/engine/Geometry.h"

void CandidateList::Clear() {
  items_.clear();
  items_.push_back(PlacementCandidate());
}

void CandidateList::CopyFrom(const CandidateList& other) {
  // The copied entries go in front of those present and nothing is sorted again; on a freshly
  // cleared list the end marker therefore stays last.
  items_.insert(items_.begin(), other.items_.begin(), other.items_.end());
}

double CandidateDistance(const PlacementCandidate& a, const PlacementCandidate& b) {
  double dy = WrapPi(a.yaw - b.yaw), dp = WrapPi(a.pitch - b.pitch);
  // Yaw counts for less away from the horizon: at a mean pitch of 60 degrees a yaw difference of
  // 0.2 weighs as 0.1.
  double c = dy * std::cos((a.pitch + b.pitch) / 2);
  return std::sqrt(c * c + dp * dp);
}

int CandidateList::Insert(const PlacementCandidate& c, int maxCount, double minDistance) {
  if (items_.empty()) {
    items_.push_back(c);
    return 1;
  }
  if ((int)items_.size() >= maxCount - 1 && items_.back().score < c.score) return 0;
  size_t at = 0;
  // Equal scores stay ahead of the new entry. A close neighbour met here is at least as good, so
  // the new one is refused before the list has changed.
  for (; at < items_.size() && !(items_[at].score > c.score); ++at)
    if (minDistance != 0 && CandidateDistance(items_[at], c) < minDistance) return 0;
  if (at == items_.size()) {
    if ((int)items_.size() >= maxCount) return 0;
    items_.push_back(c);
  } else {
    items_.insert(items_.begin() + (long)at, c);
  }
  if (minDistance != 0)
    for (size_t k = at + 1; k < items_.size(); ++k)
      if (CandidateDistance(items_[k], c) < minDistance) {
        // The erase shifts the later entries, and the loop ends with it.
        items_.erase(items_.begin() + (long)k);
        break;
      }
  if ((int)items_.size() > maxCount) items_.pop_back();
  return (int)at + 1;
}

void CandidateList::Prune(double factor, double cap, int maxCount) {
  if (items_.size() <= 1) return;
  // With a best score of 200, a factor of 3 and the default cap the limit is 600, which also
  // removes the end marker.
  double limit = std::min(std::min(items_.front().score * factor, cap), 1000000.0);
  while (!items_.empty() && items_.back().score > limit) items_.pop_back();
  if (maxCount > 0)
    while ((int)items_.size() > maxCount) items_.pop_back();
}
