#pragma once
// A spur gear as a drawing: one tooth outline of straight segments and circular arcs repeated
// about the centre into one closed path, with the pitch circle; and the smooth-curve fitter that
// turns knot points into cubic Bezier control points.
#include <cstdint>
#include <utility>
#include <vector>

class TQvGDIGroupObject;

class TQvGDIGearGenerator {
public:
    // Appends a group holding the outline path (blue, no fill) and the pitch circle (red) of a
    // gear of ATeeth teeth and pitch radius ARadius about (ACX, ACY); APressureAngle in
    // degrees; ARotate turns the outline by half a tooth pitch. Needs ATeeth >= 1, ARadius > 0.
    TQvGDIGroupObject* GenerateGear(TQvGDIGroupObject* AGroup, double ACX, double ACY,
                                    int32_t ATeeth, double ARadius, bool ARotate,
                                    double APressureAngle);

    using TPoints = std::vector<std::pair<float, float>>;
    // The first and second control points of the cubic segments of a smooth curve through the
    // knots (at least two).
    static void GetCurveControlPoints(const TPoints& AKnots, TPoints& AFirst, TPoints& ASecond);
};

// The gear about the origin; the new group.
TQvGDIGroupObject* QvGDIGenerateGear(TQvGDIGroupObject* AGroup, int32_t ATeeth, double ARadius,
                                     bool ARotate, double APressureAngle);
