// The object tree of a drawing as text.
#include "tools/svgdump/SvgDump.h"

#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"

#include <algorithm>
#include <cstdio>

namespace {

// One decimal keeps dumps comparable. A tiny negative such as -0.04 would print as "-0.0", so it
// is turned into "0.0".
std::string Num(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", x);
    std::string s = buf;
    if (s == "-0.0") s = "0.0";
    return s;
}

// The none value is tested first, since the mask would make it look like an ordinary colour. Only
// the low 24 bits are printed: 255 gives "#0000FF".
std::string Colour(uint64_t AColor) {
    if (AColor == QvGDIColorNone) return "none";
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", unsigned(AColor & 0xFFFFFF));
    return buf;
}

// Maps a point through the matrix, with m31 and m32 as the shift: an identity matrix with m31 = 10
// takes (2, 3) to (12, 3).
void Apply(const TQvGDIMatrix& M, double x, double y, double& ox, double& oy) {
    ox = M.m11 * x + M.m21 * y + M.m31;
    oy = M.m12 * x + M.m22 * y + M.m32;
}

// The casts are independent tests, not a chain, so an object that matches several classes gets the
// keys of each, in this order.
std::string KeyValues(TQvGDIObject* AObject) {
    std::string s;
    auto add = [&](const char* name, const std::string& value) {
        s += std::string(" ") + name + "=" + value;
    };
    if (auto* text = dynamic_cast<TQvGDITextObject*>(AObject))
        add("text", '"' + text->GetPlainText() + '"');
    if (auto* circle = dynamic_cast<TQvGDICircleObject*>(AObject))
        add("r", Num(circle->R()->GetAsFloat()));
    if (auto* rect = dynamic_cast<TQvGDIRectObject*>(AObject)) {
        add("size", Num(rect->Width()->GetAsFloat()) + "x" + Num(rect->Height()->GetAsFloat()));
    }
    if (auto* svg = dynamic_cast<TQvGDISvgObject*>(AObject)) {
        add("size", Num(svg->OrigWidth) + "x" + Num(svg->OrigHeight));
    }
    if (auto* control = dynamic_cast<TQvGDIControlObject*>(AObject)) {
        add("control", '"' + control->Control()->Value() + '"');
        add("values", '"' + control->CtrlValue()->Value() + '"');
    }
    if (auto* use = dynamic_cast<TQvGDIUseObject*>(AObject))
        add("ref", use->RefObj() ? use->RefObj()->Id() : std::string("none"));
    if (auto* fill = dynamic_cast<TQvGDIFillObject*>(AObject)) {
        // A gradient takes precedence over the colour value.
        std::string f = fill->Fill()->Gradient() ? std::string("gradient")
                                                 : Colour(fill->Fill()->Color()->Value());
        add("fill", f);
        add("stroke", fill->Stroke()->Assigned() ? Colour(fill->Stroke()->Color()->Value())
                                                 : std::string("none"));
    }
    return s;
}

// AMatrix is a copy, so an object's transforms reach its own bounds and its children but not its
// siblings.
void DumpObject(TQvGDIObject* AObject, TQvGDIMatrix AMatrix, int ADepth, std::string& AOut) {
    if (AObject->Transforms()) AObject->Transforms()->Apply(AMatrix);
    AOut += std::string(2 * ADepth, ' ') + QvGDIObjectTypeName[AObject->Type()] + " " +
            AObject->Id() + KeyValues(AObject);
    // Reflects the object's own flag only: children of a hidden group are still listed, without
    // the mark unless hidden themselves.
    if (!AObject->Visible()->GetAsBoolean()) AOut += " hidden";
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Groups get no bounds, and an object whose GetBounds fails is printed without them.
    if (!dynamic_cast<TQvGDIGroupObject*>(AObject) && AObject->GetBounds(x1, y1, x2, y2)) {
        // All four corners are needed once there is a rotation. A 10 x 10 box at the origin turned
        // by 45 degrees has two opposite corners at x = 0; the other two give the real extent,
        // -7.1 to 7.1.
        double xs[4], ys[4];
        Apply(AMatrix, x1, y1, xs[0], ys[0]);
        Apply(AMatrix, x2, y1, xs[1], ys[1]);
        Apply(AMatrix, x1, y2, xs[2], ys[2]);
        Apply(AMatrix, x2, y2, xs[3], ys[3]);
        double cx = 0, cy = 0;
        // The matrix maps midpoints to midpoints, so the centre is carried over directly; in that
        // example it is 0.0,7.1.
        Apply(AMatrix, (x1 + x2) / 2, (y1 + y2) / 2, cx, cy);
        AOut += " bounds=" + Num(*std::min_element(xs, xs + 4)) + "," +
                Num(*std::min_element(ys, ys + 4)) + "," + Num(*std::max_element(xs, xs + 4)) +
                "," + Num(*std::max_element(ys, ys + 4)) + " centre=" + Num(cx) + "," + Num(cy);
    }
    AOut += "\n";
    // Children follow their parent's line in list order and start from the matrix accumulated so
    // far.
    if (auto* group = dynamic_cast<TQvGDIGroupObject*>(AObject))
        for (const auto& child : group->ItemList())
            DumpObject(child.get(), AMatrix, ADepth + 1, AOut);
}

} // namespace

std::string QvGDIDumpDrawing(TQvGDIManager& AManager) {
    std::string out;
    DumpObject(AManager.RootSVG(), TQvGDIMatrix::Identity(), 0, out);
    return out;
}
