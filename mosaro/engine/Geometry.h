// The sphere of directions and the composition plane: angle wrapping, spherical distances
// and bearings, the destination of a great-circle step, the three composition projections
// (11 linear, 21 panorama cylinder, 31 stereographic fisheye) with their markers for
// points that cannot be shown, and the rounding of points to integers.
//
// Bearings: 0 points down (growing pitch), π/2 points left (shrinking yaw), so that a plane
// point (x, y) has the bearing PlaneBearing(x, y).
#pragma once
#include "mosaro/engine/EngineTypes.h"

double WrapPi(double a);
double WrapHalfPi(double a);
double AngleFromAxis(double yaw, double pitch);
double AngularDistance(const Vec2d& d1, const Vec2d& d2);
double ApproxAngularDistance(const Vec2d& d1, const Vec2d& d2);
double ApproxAngularDistanceSq(const Vec2d& d1, const Vec2d& d2);
double SphericalSide(double p, double q, double angle);
double SphericalAngle(double p, double q, double s);
Vec2d DestinationDirection(const Vec2d& start, double bearing, double t);
Vec2d MidDirection(const Vec2d& d1, const Vec2d& d2);
double InitialBearing(const Vec2d& d1, const Vec2d& d2);
double InitialBearing2Pi(const Vec2d& d1, const Vec2d& d2);
double DirectionBearing(double yaw, double pitch);
double PlaneBearing(double x, double y);
double PlaneBearing2Pi(double x, double y);
double RayAngle(const Vec2d& point, double f);
double ImagePointsAngle(const Vec2d& p1, const Vec2d& p2, double f);
double RightAngleDeviation(double a);

// Direction → composition point by the method's projection, scale f.
Vec2d ProjectDirection(int method, const Vec2d& dir, double f);
// Composition point → direction, or the invalid direction.
Vec2d UnprojectPoint(int method, const Vec2d& point, double f);

// floor(v + 0.5), above 32766 → 32766, below −32766 → −32767.
CPoint RoundPoint(const Vec2d& p);
// floor(v) with the same limits (the renderer's per-pixel lookup).
CPoint FloorPoint(const Vec2d& p);
