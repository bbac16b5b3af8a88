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
    // The outline points of all teeth of an involute gear (pitch diameter APitchDiameter,
    // diametral pitch ADiametralPitch, pressure angle in degrees), scaled for display
    // (x * 400 + 200, y * 400 + 200).
    static void createGear(TPoints& APoints, int32_t ATeeth, double APitchDiameter,
                           double ADiametralPitch, double APressureAngle, bool AInternal);
    // A path (no fill, red stroke) with one cubic through the points 1, 8, 13 and 15 of at least
    // 16 points, its outer handles pushed to twice their length.
    static void MakeBezier(TQvGDIGroupObject* AGroup, const TPoints& APoints);
    // The first and second control points of the cubic segments of a smooth curve through the
    // knots (at least two).
    static void GetCurveControlPoints(const TPoints& AKnots, TPoints& AFirst, TPoints& ASecond);
};

// The gear about the origin; the new group.
TQvGDIGroupObject* QvGDIGenerateGear(TQvGDIGroupObject* AGroup, int32_t ATeeth, double ARadius,
                                     bool ARotate, double APressureAngle);
