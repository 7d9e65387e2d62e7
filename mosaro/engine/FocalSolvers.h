// Focal lengths from corresponding marks of the reference photo A and a photo B being
// placed: the focal length that makes two rays enclose an angle, the mark pair records,
// and the one-dimensional three-point searches over focal lengths.
#pragma once
#include "mosaro/engine/EngineTypes.h"

class CKpic;

struct MarkPairRecord {
  Vec2d a1, a2;  // image-plane points of two of A's marks
  double cachedAngle = 0.0;
  Vec2d b1, b2;  // the corresponding points of B
};

constexpr int kMarkPairRecords = 100;
extern MarkPairRecord gMarkPairs[kMarkPairRecords];

double FocalFromAngle(double angle, const Vec2d& p1, const Vec2d& p2);
int CollectMarkPairs(CKpic* a, CKpic* b);
double PairAngleRms(const MarkPairRecord* records, int n, double fA, double fB);
double EstimateSecondFocal(MarkPairRecord* records, int n, double fA);
double RefineSecondFocal(const MarkPairRecord* records, int n, double fA, double& fB);
double FitTwoFocals(MarkPairRecord* records, int n, double& fA);
double FitCommonFocal(const MarkPairRecord* records, int n, double f0);
bool TwoPairCheck(const MarkPairRecord& record);
double TwoPairFocal(const MarkPairRecord& record);
double FocalRatio(const MarkPairRecord* records, int n);
