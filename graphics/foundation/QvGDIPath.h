#pragma once
// The geometric path of the graphics library: an ordered list of absolute commands (move, line,
// cubic and quadratic Bezier, elliptical arc, close) with SVG path data as its text form, exact
// cached bounds, the renderer's cached form, and the editing and transforming operations.
#include "graphics/foundation/QvGDIGeometry.h"

#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum TQvGDIPathCommandType : uint8_t {
    qgpctMoveTo,
    qgpctLineTo,
    qgpctBezierTo,
    qgpctQBezierTo,
    qgpctArcTo,
    qgpctClose
};
inline constexpr const char* QvGDIPathCommandTypeId[] = {"M", "L", "C", "Q", "A", "Z"};
inline constexpr const char* QvGDIPathCommandTypeName[] = {"Move to",     "Line to", "Bezier to",
                                                           "Q Bezier to", "Arc to",  "Close"};

class TQvGDIPath;

// One absolute command. Values, by kind: move and line x, y; cubic x1, y1, x2, y2, x, y;
// quadratic x1, y1, x, y; arc rx, ry, rotation (degrees), large-arc flag, sweep flag, x, y
// (flags stored as 1 or 0); close none.
class TQvGDIPathCmd {
public:
    TQvGDIPath* FOwner = nullptr;      // not owned
    TQvGDIPathCommandType FCommand;    //
    TQvGDIPathCmd* FPrevCmd = nullptr; // the command before it in its path, not owned
    std::vector<double> FValues;       //

    TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind);
    TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind, std::span<const double> AValues);
    TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind, double AX, double AY);
    TQvGDIPathCmd(TQvGDIPath* AOwner, TQvGDIPathCommandType AKind, double AX, double AY,
                  std::span<const double> AValues);
    TQvGDIPathCmd(const TQvGDIPathCmd&) = delete;
    TQvGDIPathCmd& operator=(const TQvGDIPathCmd&) = delete;

    TQvGDIPath* Owner() const { return FOwner; }
    TQvGDIPathCommandType Command() const { return FCommand; }
    const std::vector<double>& Values() const { return FValues; }

    // Copies kind and values; owner and previous command stay.
    void Assign(const TQvGDIPathCmd& ACmd);
    // A copy owned by AOwner but not added to it.
    std::unique_ptr<TQvGDIPathCmd> Clone(TQvGDIPath* AOwner) const;

    bool HasEndPoint() const { return FCommand != qgpctClose; }
    // The end point; a close command leaves x, y untouched.
    void XY(double& x, double& y) const;
    // The end point of the previous command, (0, 0) for the first.
    void PrevXY(double& x, double& y) const;
    double GetX() const;
    double GetY() const;
    void SetX(double AX);
    void SetY(double AY);
    void SetXY(double AX, double AY);
    // Only with as many values as the command has: fires the owner's before-change event,
    // replaces every value that is not NaN, fires the after-change event.
    void SetValues(std::span<const double> AValues);

    // "M 10 20"; a single "Z" for a close command.
    std::string AsString() const;
    // AsString's text written at AOut (TextRoom() bytes of room); returns the end.
    char* WriteText(char* AOut) const;
    size_t TextRoom() const;
    std::string AsCmdString() const;
    // Display name, ": " and every value in one-decimal form followed by a blank (debugging).
    std::string AsText() const;
    // The centre form of an arc command starting at (x1, y1); angles in degrees. False for other
    // kinds and for an arc without extent (a zero radius or coinciding end points).
    bool ConvertArc(double x1, double y1, double& cx, double& cy, double& rx, double& ry,
                    double& AStartAngle, double& ASweepAngle) const;

private:
    void Changed();
};

std::unique_ptr<TQvGDIPathCmd> CreateCommand(TQvGDIPath* APath, TQvGDIPathCommandType AKind);

// The renderer's cached form of a path; each back-end derives its own.
class TQvGDIPathResource {
public:
    TQvGDIPath* FPath = nullptr; // not owned
    bool FHasPoly = false;
    double FLength = -100; // negative: not yet computed

    explicit TQvGDIPathResource(TQvGDIPath* APath) : FPath(APath) {}
    virtual ~TQvGDIPathResource() = default;

    virtual void CalcLength() = 0;
    // The point at ALength along the path and the normal there; the base has none.
    virtual bool PointAtLength(double ALength, double& X, double& Y, double& NormX, double& NormY);

    bool HasPoly() const { return FHasPoly; }
    double Length();
};

using TQvGDIPathNotifyEvent = std::function<void(TQvGDIPathCmd* ASender)>;
using TQvGDIPathCmdList = std::vector<std::unique_ptr<TQvGDIPathCmd>>;

class TQvGDIPath {
public:
    TQvGDIPath() = default;
    TQvGDIPath(const TQvGDIPath&) = delete;
    TQvGDIPath& operator=(const TQvGDIPath&) = delete;
    ~TQvGDIPath();

    const TQvGDIPathCmdList& Commands() const { return FCommands; }
    int Count() const { return static_cast<int>(FCommands.size()); }
    // The command at AIndex; raises "Index out of range" outside the list.
    TQvGDIPathCmd* Items(int AIndex) const;
    bool Closed() const { return FClosed; }

    TQvGDIPathResource* Resource() const { return FResource.get(); }
    // Frees the current resource and keeps AResource.
    void SetResource(std::unique_ptr<TQvGDIPathResource> AResource);
    // Frees the resource and marks the bounds stale.
    void ClearResource();

    TQvGDIPathNotifyEvent _OnBeforeChanged;
    TQvGDIPathNotifyEvent _OnAfterChanged;

    // Frees all commands and the resource, clears Closed.
    void Clear();

    // SVG path data: upper-case letters, absolute coordinates, every command with its letter.
    std::string GetAsString() const;
    // GetAsString's text written at AOut, which has TextRoom() bytes of room; returns the end.
    // Writers put path data straight into their output this way, with no string per number.
    char* WriteText(char* AOut) const;
    size_t TextRoom() const;
    // Parses SVG path data and appends its commands (relative, horizontal, vertical and
    // shorthand forms made absolute; arc flags may be written without separators, as SVG
    // allows). Malformed data never raises: as SVG says, the path keeps what came before the
    // first error.
    void SetAsString(std::string_view AText);
    std::string AsString() const { return GetAsString(); }

    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double x1, double y1, double x2, double y2, double x, double y);
    void QuadraticTo(double x1, double y1, double x, double y);
    // Both radii set to ARadius.
    void ArcTo(double x, double y, double ARadius, double ARotation, bool ALargeArc, bool ASweep);
    void Close();
    void AddCommand(TQvGDIPathCommandType AKind, std::span<const double> AValues);
    // The commands an SVG path-data letter with its numbers stands for; a count of numbers that
    // does not fill whole groups appends nothing, another character appends nothing.
    void AddCommand(char ALetter, std::span<const double> AValues);
    // A command of the kind ending at (x, y) with default values for the rest.
    void AddCommand(TQvGDIPathCommandType AKind, double x, double y);

    // The exact bounding box (curves and arcs included); an empty path gives
    // (2147483647, 2147483647, -2147483647, -2147483647).
    void GetBounds(double& x1, double& y1, double& x2, double& y2);
    // Appends the end point of every command except close commands.
    void GetPoints(TQvGDIPointList& AList) const;
    // End point of command i, a negative i counting from the end; out of range: untouched.
    void GetXY(int i, double& x, double& y) const;
    int FindCommand(const TQvGDIPathCmd* ACmd) const;
    // The nearest move command before i, or -1.
    int FindMoveTo(int i) const;
    // The point at fraction t from command i's end point to the next one's (the first after the
    // last); raises "Index out of range" for an index outside the list.
    double MidX(int i, double t) const;
    double MidY(int i, double t) const;
    double MidX(const TQvGDIPathCmd* ACmd, double t) const;
    double MidY(const TQvGDIPathCmd* ACmd, double t) const;
    std::string AsText() const;

    // ---- Transforms (an arc moves only its end point) ----
    void Move(double dx, double dy);
    void MoveAbs(double x, double y);
    void Scale(double sx, double sy);
    void Rotate(double AAngle, double cx, double cy);
    void Mirror(double x1, double y1, double x2, double y2);
    void Matrix(const TQvGDIMatrix& M);
    // Flips in place by default, else about the bounds' X2 shifted to x0.
    void FlipX(double x0 = DBL_MAX);
    void FlipY(double y0 = DBL_MAX);

    // ---- Copying ----
    void Assign(const TQvGDIPath& APath);
    // Appends copies of APath's commands continuing the current figure: a leading move of APath
    // itself becomes a line first.
    void Append(TQvGDIPath& APath);

    // ---- Single commands ----
    TQvGDIPathCmd* InsertMoveTo(int i, double x, double y);
    TQvGDIPathCmd* InsertLineTo(int i, double x, double y);
    TQvGDIPathCmd* InsertBezierTo(int i, double x, double y);
    TQvGDIPathCmd* InsertQBezierTo(int i, double x, double y);
    TQvGDIPathCmd* InsertArcTo(int i, double x, double y, double ARadius, double ARotation,
                               bool ALargeArc, bool ASweep);
    TQvGDIPathCmd* InsertClose(int i);
    TQvGDIPathCmd* InsertCmd(int i, std::unique_ptr<TQvGDIPathCmd> ACmd);
    void DeleteLast();
    // The command's former index, or -1 when it is not in the path.
    int DeleteCommand(TQvGDIPathCmd* ACmd);
    // Removes the command without freeing it; empty when it is not in the path.
    std::unique_ptr<TQvGDIPathCmd> DetachCommand(TQvGDIPathCmd* ACmd);
    bool UpdateCmd(TQvGDIPathCmd* ACmd, const TQvGDIPathCmd& ASrc);
    void ChangeLast(TQvGDIPathCommandType AKind);

    // ---- Corners between straight segments ----
    bool Fillet(int i, double ARadius);
    bool Chamfer(int i, double ASize);
    void Fillet(double ARadius);
    void Chamfer(double ASize);

    // Each value of a command becomes from + (to - from) * t where this path, AFrom and ATo have
    // commands of one kind at an index; raises "Index out of range" when AFrom or ATo is shorter.
    void Animate(const TQvGDIPath& AFrom, const TQvGDIPath& ATo, double t);

private:
    friend class TQvGDIPathCmd;

    TQvGDIPathCmdList FCommands;
    double FX1 = 0, FY1 = 0, FX2 = 0, FY2 = 0; // cached bounds
    bool FBCalced = false;
    bool FClosed = false;
    std::unique_ptr<TQvGDIPathResource> FResource;

    TQvGDIPathCmd* Append(std::unique_ptr<TQvGDIPathCmd> ACmd);
    TQvGDIPathCmd* Insert(int i, std::unique_ptr<TQvGDIPathCmd> ACmd);
    void RemoveAt(int i);
    void Relink();
    void CheckIndex(int i) const;
    double Mid(int i, double t, double (TQvGDIPathCmd::*AGet)() const) const;
    void CurrentPoint(double& x, double& y) const;
    void ReflectedControl(char ALetter, double& rx, double& ry) const;
    void TransformPoints(const std::function<void(double&, double&)>& AFunc);
    bool CornerPoints(int i, double d, double& ax, double& ay, double& bx, double& by) const;
    template <typename TCorner> void AllCorners(TCorner ACorner);
};
