// Placement candidates of the position search (and of the placement order of the
// composition run), and the short list that keeps them sorted by score, lowest first,
// with a suppression of candidates too close to a better one.
#pragma once
#include <vector>

#include "mosaro/engine/EngineTypes.h"

class CKpic;

struct PlacementCandidate {
  CKpic* photo = nullptr;
  double yaw = 0.0, pitch = 0.0, roll = 0.0;
  double focal = 1000.0;
  int32_t anchorX = 0, anchorY = 0;  // the aligned pixel, or direction number and level
  CKpic* neighbour = nullptr;
  double targetYaw = 0.0, targetPitch = 0.0;
  double score = 1000000.0;
};

class CandidateList {
 public:
  CandidateList() { Clear(); }
  // Everything removed, then the end marker (score 1 000 000, no photo) appended.
  void Clear();
  void CopyFrom(const CandidateList& other);
  // The 1-based position of the new entry, or 0 when it was not kept.
  int Insert(const PlacementCandidate& c, int maxCount, double minDistance);
  void Prune(double factor, double cap = 1000000.0, int maxCount = 32766);
  PlacementCandidate Head() const { return items_.empty() ? PlacementCandidate() : items_.front(); }
  int Count() const { return (int)items_.size(); }
  const std::vector<PlacementCandidate>& Items() const { return items_; }
  std::vector<PlacementCandidate>& Items() { return items_; }

 private:
  std::vector<PlacementCandidate> items_;
};

// Angular distance of two candidates' yaw and pitch (each difference wrapped).
double CandidateDistance(const PlacementCandidate& a, const PlacementCandidate& b);
