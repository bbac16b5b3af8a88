// Developer driver: reads SVG path data and prints the absolute path data the library keeps,
// its exact bounds, and optionally the path after a fillet or chamfer of every corner.
// Usage: zv_pathdata "M0 0 L10 0 L10 10" [fillet R | chamfer S]
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s PATHDATA [fillet R | chamfer S]\n", argv[0]);
        return 2;
    }
    TQvGDIPath path;
    path.SetAsString(argv[1]);
    if (argc == 4) {
        double v = 0;
        if (!XmlTryStrToFloat(argv[3], v)) {
            std::fprintf(stderr, "not a number: %s\n", argv[3]);
            return 2;
        }
        if (std::strcmp(argv[2], "fillet") == 0)
            path.Fillet(v);
        else if (std::strcmp(argv[2], "chamfer") == 0)
            path.Chamfer(v);
        else {
            std::fprintf(stderr, "unknown operation: %s\n", argv[2]);
            return 2;
        }
    }
    double x1, y1, x2, y2;
    path.GetBounds(x1, y1, x2, y2);
    std::printf("%s\n", path.GetAsString().c_str());
    if (path.Count() > 0)
        std::printf("bounds %s %s %s %s\n", XmlFloatToStr(x1).c_str(), XmlFloatToStr(y1).c_str(),
                    XmlFloatToStr(x2).c_str(), XmlFloatToStr(y2).c_str());
    return 0;
}
