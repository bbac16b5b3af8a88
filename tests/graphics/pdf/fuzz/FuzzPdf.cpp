// Fuzz loop of the PDF drawing back-end: random drawings (shapes, paths, transforms, clips,
// gradients, dashes, opacities and texts, with extreme and non-finite values) are written
// through TQvGDIPDF, and qpdf --check must accept every file.
//   fuzz_pdf [iterations] [seed] [minutes]   (minutes > 0 runs until the time is up)
#include "graphics/pdf/QvGDIPDF.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>

namespace {

// One instance produces one drawing. Every choice and number comes from Rng, so the seed alone
// fixes the sequence within a given build. Adding, removing or reordering a draw changes
// everything generated after it for the same seed.
struct TFuzzer {
    std::mt19937 Rng;
    explicit TFuzzer(unsigned ASeed) : Rng(ASeed) {}

    // Both ends are included: Int(1) is a coin toss and Int(20) has 21 outcomes. A switch over
    // Int(N) therefore needs N + 1 branches, counting default, to give each branch one outcome.
    int Int(int AMax) { return std::uniform_int_distribution<int>(0, AMax)(Rng); }
    // Mostly page coordinates, sometimes extreme or not a number.
    double Value() {
        // Four of the 21 outcomes are special (NaN, plus or minus 1e30, infinity, zero); the other
        // 17 give a number from -100 up to 1100. Callers divide the result to reach a smaller
        // range, which leaves NaN and infinity as they are.
        switch (Int(20)) {
        case 0:
            return std::numeric_limits<double>::quiet_NaN();
        case 1:
            return Int(1) ? 1e30 : -1e30;
        case 2:
            return std::numeric_limits<double>::infinity();
        case 3:
            return 0;
        default:
            return std::uniform_real_distribution<double>(-100, 1100)(Rng);
        }
    }
    std::string Text() {
        // The pieces mix multi-byte UTF-8, bytes that are never valid UTF-8, a line break, and the
        // parentheses and backslash that have a meaning in PDF literal strings. The index drawn
        // below runs from 0 to 11, so its bound must follow the size of this table.
        static const char* const pieces[] = {"Göteborg", " ",        "ÅÄÖ", "€",
                                             "(",        ")",        "\\",  "\xF0\x9F\x98\x80",
                                             "α",        "\xFF\xFE", "\n",  "Hej"};
        std::string t;
        // Joins zero to six pieces, so the empty string occurs too.
        for (int n = Int(6); n > 0; --n)
            t += pieces[Int(11)];
        return t;
    }
    // Returns zero to eight points, so polygons and polylines are also tried with an empty list or
    // a single point.
    TQvGDIPointList Points() {
        TQvGDIPointList p;
        for (int n = Int(8); n > 0; --n)
            p.push_back({Value(), Value()});
        return p;
    }
    // Changes one aspect of the drawing state per call, picked from seven equally likely branches.
    // Draw calls it before each shape or nested group.
    void Style(TQvGDIPDF& AGDI) {
        uint32_t colour = static_cast<uint32_t>(Rng());
        switch (Int(6)) {
        case 0:
            // Ordinary values give widths from -1 to 11, so negative widths are covered as well.
            AGDI.SetStroke(colour, Value() / 100);
            break;
        case 1:
            AGDI.SetStroke(colour, Int(10) / 10.0, Value() / 50);
            break;
        case 2:
            AGDI.SetBrush(colour, Int(10) / 10.0);
            AGDI.Brush()->SetStyle(Int(3) ? qgbsSolid : qgbsClear);
            break;
        case 3:
            AGDI.Stroke()->SetDashes({Value() / 20, Value() / 20, Value() / 20});
            AGDI.Stroke()->SetStartCap(static_cast<TQvGDILineCapType>(Int(3)));
            AGDI.Stroke()->SetJoin(static_cast<TQvGDILineJoinType>(Int(2)));
            break;
        case 4:
            AGDI.Font()->SetValues(Int(1) ? "Times New Roman" : "Courier New", Value() / 10, Int(1),
                                   Int(1));
            AGDI.SetTextHAlign(static_cast<TQvGDIAlign>(Int(2)));
            AGDI.SetTextVAlign(static_cast<TQvGDIVertAlign>(Int(3)));
            break;
        case 5: {
            // The cast gives both branches of the conditional the common base type, which the two
            // unrelated pointer types would not find by themselves.
            TQvGDIGradientAbs* g = Int(1)
                                       ? static_cast<TQvGDIGradientAbs*>(AGDI.AddLinearGradient())
                                       : AGDI.AddRadialGradient();
            // Zero to four stops are added. Offsets run from about -0.1 to 1.1 and are not sorted,
            // so some lie outside 0 to 1 or go backwards.
            for (int n = Int(4); n > 0; --n)
                g->AddStop(static_cast<uint32_t>(Rng()), Int(10) / 10.0, Value() / 1000);
            g->SetSpread(Int(2));
            // Only the radial kind has a radius and only the linear kind has X2, so the casts pick
            // the setting that fits the gradient made above.
            if (auto* r = dynamic_cast<TQvGDIRadialGradientAbs*>(g)) r->SetR(Value() / 1000);
            if (auto* l = dynamic_cast<TQvGDILinearGradientAbs*>(g)) l->X2 = Value() / 1000;
            AGDI.SetGradient(Value(), Value(), Value(), Value(), Int(1), Int(1));
            break;
        }
        default:
            AGDI.ClearStroke();
        }
    }
    // Draws one primitive with fresh random arguments; radii are scaled down, for example Value()
    // / 5 gives -20 to 220.
    void Shape(TQvGDIPDF& AGDI) {
        switch (Int(11)) {
        case 0:
            AGDI.Line(Value(), Value(), Value(), Value());
            break;
        case 1:
            AGDI.FillRoundRectangle(Value(), Value(), Value(), Value(), Value() / 10, Value() / 10);
            break;
        case 2:
            AGDI.FillEllipse(Value(), Value(), Value(), Value());
            break;
        case 3:
            AGDI.DrawPolygon(Points());
            break;
        case 4:
            AGDI.DrawPolyline(Points());
            break;
        case 5:
            AGDI.FillArc(Value(), Value(), Value() / 5, Value() / 5, Value(), Value());
            break;
        case 6:
            AGDI.TextOut_(Value(), Value(), Text());
            break;
        case 7:
            AGDI.TextRect(Value(), Value(), Value(), Value(), Text(), {});
            break;
        case 8: {
            AGDI.BeginPath();
            AGDI.PathMoveTo(Value(), Value());
            AGDI.PathBezierTo(Value(), Value(), Value(), Value(), Value(), Value());
            AGDI.PathArcTo(Value(), Value(), Value() / 5, Value() / 5, Value(), Value());
            AGDI.PathQBezierTo(Value(), Value(), Value(), Value());
            // Half of the paths are ended while still open.
            if (Int(1)) AGDI.PathClose();
            AGDI.EndPath();
            break;
        }
        case 9:
            AGDI.TextOutVertical(Value(), Value(), Text());
            break;
        case 10:
            AGDI.DrawArc(Value(), Value(), Value() / 5, Value(), Value());
            break;
        default:
            AGDI.Pixel(Value(), Value());
        }
    }
    // Shapes under transforms and clips, nested up to ADepth.
    void Draw(TQvGDIPDF& AGDI, int ADepth) {
        // Each round sets a style, then has one chance in ten each for a transform, a path clip or
        // a rectangle clip. At depth 0 those three outcomes fall through to Shape, which ends the
        // recursion.
        for (int n = Int(12); n > 0; --n) {
            Style(AGDI);
            int what = Int(9);
            if (what == 0 && ADepth > 0) {
                // Each group is closed after its nested drawing, so Push and Pop, and the begin
                // and end calls of the clips below, stay balanced at every level.
                AGDI.MatrixDrawing()->Push();
                AGDI.MatrixDrawing()->Matrix(Value() / 500, Value() / 500, Value() / 500,
                                             Value() / 500, Value(), Value());
                Draw(AGDI, ADepth - 1);
                AGDI.MatrixDrawing()->Pop();
            } else if (what == 1 && ADepth > 0) {
                AGDI.ClipPath()->BeginClip();
                // The count may be zero, which gives a clip without any shape.
                for (int k = Int(2); k > 0; --k)
                    AGDI.ClipPath()->AddEllipse(Value(), Value(), Value(), Value());
                AGDI.ClipPath()->EndClipBitmap(Int(1));
                Draw(AGDI, ADepth - 1);
                AGDI.ClipPath()->EndClipGeometry();
            } else if (what == 2 && ADepth > 0) {
                AGDI.BeginClipRect(Value(), Value(), Value(), Value());
                Draw(AGDI, ADepth - 1);
                AGDI.EndClipRect();
            } else {
                Shape(AGDI);
            }
        }
    }
};

// Writes the bytes to APath, replacing the previous drawing, and runs qpdf on them. A pipe that
// cannot be opened counts as a refusal.
bool QpdfAccepts(const std::string& APdf, const std::string& APath) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before qpdf reads it.
    std::ofstream(APath, std::ios::binary) << APdf;
    // popen captures standard output only, so standard error is merged in to let the search below
    // see warnings.
    std::string command = "qpdf --check '" + APath + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    int status = pclose(pipe);
    // Exit status, success message and absence of warnings must all agree; otherwise the output of
    // qpdf is printed to explain the refusal.
    if (status == 0 && out.find("No syntax or stream encoding errors") != std::string::npos &&
        out.find("WARNING") == std::string::npos)
        return true;
    std::fprintf(stderr, "%s\n", out.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    const long iterations = argc > 1 ? std::atol(argv[1]) : 40;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 31u;
    const double minutes = argc > 3 ? std::atof(argv[3]) : 0;
    // Without qpdf nothing can be checked, so the run ends with status 0 and does not count as a
    // failure.
    if (std::system("command -v qpdf > /dev/null 2>&1") != 0) {
        std::printf("qpdf not installed: skipped\n");
        return 0;
    }
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/zvfuzzpdfXXXXXX";
    if (!mkdtemp(dir)) return 1;
    const std::string path = std::string(dir) + "/fuzz.pdf";
    const auto start = std::chrono::steady_clock::now();
    long done = 0;
    // With a time limit the iteration count is ignored. The clock is read between drawings, so one
    // already begun is finished; 0.5 minutes stops at the first check after 30 seconds.
    for (long i = 0; minutes > 0 || i < iterations; ++i) {
        if (minutes > 0 &&
            std::chrono::steady_clock::now() - start > std::chrono::duration<double>(minutes * 60))
            break;
        // Each iteration has its own seed, so a failure can be replayed alone: iteration 7 of seed
        // 31 uses seed 38, which "fuzz_pdf 1 38" draws first.
        TFuzzer fuzzer(seed + static_cast<unsigned>(i));
        auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
        fuzzer.Draw(*gdi, 3);
        // About one document in four gets a second page, with one level less of nesting.
        if (fuzzer.Int(3) == 0) {
            gdi->NewPage();
            fuzzer.Draw(*gdi, 2);
        }
        if (!QpdfAccepts(gdi->SaveToString(), path)) {
            std::fprintf(stderr, "iteration %ld (seed %u): qpdf refused the file, kept at %s\n", i,
                         seed + static_cast<unsigned>(i), path.c_str());
            // Returning before the cleanup keeps the refused file on disk for study.
            return 1;
        }
        ++done;
    }
    // The file has to go first, since rmdir removes only an empty directory.
    std::remove(path.c_str());
    rmdir(dir);
    std::printf("%ld drawings accepted by qpdf\n", done);
    return 0;
}
