// Writes a waybill-size page (boxes, rules, shaded fields, a logo circle and about 200 texts in
// Helvetica) 1,000 times into a PDF in memory through the PDF drawing back-end, and the same
// primitives with libharu (content streams deflated, as ours) in the same run. Prints wall and
// CPU time and page faults (medians of five runs), the ratio (ours / libharu; below 1 is
// faster) and both file sizes; fails when pdftotext reads other words from the two files or
// their pages rasterised by pdftoppm differ in more than a few edge pixels. A
// third row times the fixture page drawn by the painter from its SVG (parsing excluded).
// bench/pdf/size.py compares file sizes with rsvg-convert over the rendering conformance set.
#include "graphics/formula/QvGDIFormulaEngine.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/pdf/QvGDIPDF.h"
#include "graphics/render/QvGDIPaintObjects.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include "bench/Measure.h"

#include <hpdf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int KPages = 1000;

// One field of the form: a box with a caption and a value.
struct TField {
    double X, Y, W, H;
    std::string Caption, Value;
};

std::vector<TField> Fields() {
    std::vector<TField> fields;
    const char* captions[] = {"Avsändare", "Mottagare", "Godsslag",      "Vikt kg",     "Volym m³",
                              "Kolli",     "Märkning",  "Fraktbetalare", "Leveransort", "Datum"};
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 3; ++col) {
            const double x = 40 + col * 238, y = 120 + row * 38;
            fields.push_back({x, y, 238, 38, captions[(row + col) % 10],
                              "Göteborg Hamn " + std::to_string(row * 3 + col) + " ÅÄÖ"});
        }
    return fields;
}

// Drawing units (1/96 inch, y down) to libharu's points (y up on the 842-point page).
double Px(double AX) {
    return AX * 0.75;
}
double Py(double AY) {
    return 842 - AY * 0.75;
}

// Each side is kept out of line, so that a profile shows its instructions apart.
[[gnu::noinline]] std::string Ours(const std::vector<TField>& AFields) {
    auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
    gdi->SetBrush(0xE8EEF4, 1);
    gdi->ClearStroke();
    gdi->FillRectangle(40, 40, 754, 110);
    gdi->SetStroke(0x000000, 2);
    gdi->DrawRectangle(40, 40, 754, 1072);
    gdi->SetBrush(0xC00000, 1);
    gdi->FillCircle(700, 75, 25);
    gdi->Font()->SetValues("Arial", 24, true, false);
    gdi->SetTextVAlign(qgvaBaseline);
    gdi->TextOut_(60, 85, std::string("FRAKTSEDEL"));
    gdi->SetStroke(0x000000, 1);
    for (const TField& f : AFields) {
        gdi->DrawRectangle(f.X, f.Y, f.X + f.W, f.Y + f.H);
        gdi->SetBrush(0x404040, 1);
        gdi->Font()->SetValues("Arial", 9, false, false);
        gdi->SetTextHAlign(qgaLeading);
        gdi->TextOut_(f.X + 4, f.Y + 12, f.Caption);
        gdi->SetBrush(0x000000, 1);
        gdi->Font()->SetValues("Arial", 13, true, false);
        gdi->SetTextHAlign(qgaCenter);
        gdi->TextOut_(f.X + f.W / 2, f.Y + 31, f.Value);
    }
    for (int i = 0; i < 20; ++i)
        gdi->Line(40, 1040 + i * 1.5, 754, 1040 + i * 1.5);
    return gdi->SaveToString();
}

void HpdfError(HPDF_STATUS AError, HPDF_STATUS ADetail, void*) {
    std::fprintf(stderr, "libharu error %04X %u\n", unsigned(AError), unsigned(ADetail));
}

std::string Latin(const std::string& AUtf8) {
    std::string out;
    for (size_t i = 0; i < AUtf8.size(); ++i) {
        unsigned char c = AUtf8[i];
        if (c < 0x80) {
            out += char(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < AUtf8.size()) {
            out += char(((c & 0x1F) << 6) | (AUtf8[++i] & 0x3F));
        } else {
            out += '?';
            while (i + 1 < AUtf8.size() && (AUtf8[i + 1] & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

[[gnu::noinline]] std::string Peer(const std::vector<TField>& AFields) {
    HPDF_Doc pdf = HPDF_New(HpdfError, nullptr);
    HPDF_SetCompressionMode(pdf, HPDF_COMP_TEXT); // content streams deflated, as ours
    HPDF_Page page = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(page, 596);
    HPDF_Page_SetHeight(page, 842);
    HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
    HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
    HPDF_Page_SetRGBFill(page, 0xE8 / 255.f, 0xEE / 255.f, 0xF4 / 255.f);
    HPDF_Page_Rectangle(page, Px(40), Py(110), Px(714), Px(70));
    HPDF_Page_Fill(page);
    HPDF_Page_SetLineWidth(page, 1.5);
    HPDF_Page_Rectangle(page, Px(40), Py(1072), Px(714), Px(1032));
    HPDF_Page_Stroke(page);
    HPDF_Page_SetRGBFill(page, 0.75f, 0, 0);
    HPDF_Page_Circle(page, Px(700), Py(75), Px(25));
    HPDF_Page_Fill(page);
    HPDF_Page_SetRGBFill(page, 0, 0, 0);
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, bold, 18);
    HPDF_Page_TextOut(page, Px(60), Py(85), "FRAKTSEDEL");
    HPDF_Page_EndText(page);
    HPDF_Page_SetLineWidth(page, 0.75);
    for (const TField& f : AFields) {
        HPDF_Page_Rectangle(page, Px(f.X), Py(f.Y + f.H), Px(f.W), Px(f.H));
        HPDF_Page_Stroke(page);
        HPDF_Page_SetRGBFill(page, 0.25f, 0.25f, 0.25f);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, regular, 6.75f);
        HPDF_Page_TextOut(page, Px(f.X + 4), Py(f.Y + 12), Latin(f.Caption).c_str());
        HPDF_Page_EndText(page);
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        std::string value = Latin(f.Value);
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, bold, 9.75f);
        HPDF_REAL w = HPDF_Page_TextWidth(page, value.c_str());
        HPDF_Page_TextOut(page, Px(f.X + f.W / 2) - w / 2, Py(f.Y + 31), value.c_str());
        HPDF_Page_EndText(page);
    }
    for (int i = 0; i < 20; ++i) {
        HPDF_Page_MoveTo(page, Px(40), Py(1040 + i * 1.5));
        HPDF_Page_LineTo(page, Px(754), Py(1040 + i * 1.5));
        HPDF_Page_Stroke(page);
    }
    HPDF_SaveToStream(pdf);
    std::string bytes(HPDF_GetStreamSize(pdf), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    HPDF_ReadFromStream(pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    bytes.resize(size);
    HPDF_Free(pdf);
    return bytes;
}

// The words pdftotext reads from the file, sorted ("" without pdftotext).
std::string Words(const std::string& APdf) {
    if (std::system("command -v pdftotext >/dev/null") != 0) return "";
    char path[] = "/tmp/zv_bench_pdfXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, APdf.data(), APdf.size()) != ssize_t(APdf.size())) return "?";
    close(fd);
    std::string out;
    if (FILE* p = popen(("pdftotext -raw '" + std::string(path) + "' -").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    unlink(path);
    std::vector<std::string> words;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find_first_of(" \n\f", at);
        if (end == std::string::npos) end = out.size();
        if (end > at) words.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    std::sort(words.begin(), words.end());
    std::string joined;
    for (const std::string& w : words)
        joined += w + " ";
    return joined;
}

// The page as pdftoppm rasterises it: grey pixels at 72 dpi with its width and height (empty
// without pdftoppm or on a failure).
struct TRaster {
    int Width = 0, Height = 0;
    std::string Pixels;
};

TRaster Raster(const std::string& APdf) {
    TRaster r;
    if (std::system("command -v pdftoppm >/dev/null") != 0) return r;
    char dir[] = "/tmp/zv_bench_pdfrasterXXXXXX";
    if (!mkdtemp(dir)) return r;
    const std::string pdf = std::string(dir) + "/page.pdf", png = std::string(dir) + "/page";
    std::FILE* f = std::fopen(pdf.c_str(), "wb");
    if (f) {
        std::fwrite(APdf.data(), 1, APdf.size(), f);
        std::fclose(f);
    }
    const std::string cmd = "pdftoppm -r 72 -gray -singlefile '" + pdf + "' '" + png + "'";
    if (f && std::system(cmd.c_str()) == 0)
        if (std::FILE* in = std::fopen((png + ".pgm").c_str(), "rb")) {
            int maxval = 0;
            if (std::fscanf(in, "P5 %d %d %d", &r.Width, &r.Height, &maxval) == 3 &&
                maxval == 255 && std::fgetc(in) != EOF) {
                r.Pixels.resize(std::size_t(r.Width) * std::size_t(r.Height));
                if (std::fread(r.Pixels.data(), 1, r.Pixels.size(), in) != r.Pixels.size())
                    r.Pixels.clear();
            }
            std::fclose(in);
        }
    std::filesystem::remove_all(dir);
    return r;
}

// Pixels of two rasters that differ by more than a quarter of the grey range (edges drawn
// with other curves and antialiasing differ a little; a missing or moved shape or text much
// more), as a share of the page; 1 when the pages differ in size or were not made.
double DifferentPixels(const TRaster& A, const TRaster& B) {
    if (A.Pixels.empty() || A.Width != B.Width || A.Height != B.Height ||
        A.Pixels.size() != B.Pixels.size())
        return 1;
    std::size_t n = 0;
    for (std::size_t i = 0; i < A.Pixels.size(); ++i)
        n += std::abs(int(static_cast<unsigned char>(A.Pixels[i])) -
                      int(static_cast<unsigned char>(B.Pixels[i]))) > 64;
    return double(n) / double(A.Pixels.size());
}

} // namespace

int main() {
    const std::vector<TField> fields = Fields();
    bool ok = true;
    std::string ourFile, peerFile;
    // Each run writes the page KPages times; its result is the file's size and its words.
    auto side = [&](const char* AName, auto AWrite, std::string& AFile) {
        return measure::Run(
            AName, 5, [] {},
            [&] {
                for (int i = 0; i < KPages; ++i)
                    AFile = AWrite();
            },
            [&] { return std::to_string(AFile.size()); }, ok);
    };
    const auto ours = side(
        "TQvGDIPDF", [&] { return Ours(fields); }, ourFile);
    const auto peer = side(
        "libharu", [&] { return Peer(fields); }, peerFile);
    std::printf("%d waybill pages (%zu fields), content streams deflated on both sides\n", KPages,
                fields.size());
    // The sizes differ; the pages must not: the same words, and the same pixels when pdftoppm
    // rasterises both.
    const std::string ourWords = Words(ourFile), peerWords = Words(peerFile);
    if (ourWords != peerWords) {
        std::fprintf(stderr, "the files hold different texts\n");
        ok = false;
    } else if (ourWords.empty()) {
        std::printf("pdftotext not installed: texts not compared\n");
    }
    const TRaster ourPage = Raster(ourFile), peerPage = Raster(peerFile);
    const double differ = DifferentPixels(ourPage, peerPage);
    if (ourPage.Pixels.empty()) {
        std::printf("pdftoppm not installed: pages not compared\n");
        ok = false;
    } else {
        std::printf("pages rasterised by pdftoppm (72 dpi, grey, %d x %d): %.3f %% of the pixels "
                    "differ by more than 64 of 255 (at most 0.5 %%)\n",
                    ourPage.Width, ourPage.Height, 100 * differ);
        if (differ > 0.005) {
            std::fprintf(stderr, "the pages differ in their pixels\n");
            ok = false;
        }
    }
    measure::TStats a = ours, b = peer;
    a.Result = "words and pixels";
    b.Result = ok ? a.Result : "other words or pixels";
    measure::Print("pages", {a, b}, ok);
    std::printf("file size: ours %s bytes, libharu %s bytes, ratio %.2f\n", ours.Result.c_str(),
                peer.Result.c_str(), double(ourFile.size()) / double(peerFile.size()));

    QvGDIRegisterFormulaEngine();
    TQvGDIManager manager;
    TQvGDIReadSVG reader(&manager, 96, 96);
    std::string fixtureFile;
    if (reader.LoadFromFile(ZV_SOURCE_DIR "/tests/fixtures/pdf/waybill.svg")) {
        const auto fixture = side(
            "painter",
            [&] {
                auto gdi = TQvGDIAbstract::Create<TQvGDIPDF>();
                TQvGDIPaintObjects painter(gdi.get());
                painter.Paint(0, 0, 794, 1123, &manager);
                return gdi->SaveToString();
            },
            fixtureFile);
        std::printf("fixture page through the painter, %s bytes per file:\n",
                    fixture.Result.c_str());
        measure::Print("fixture", {fixture}, ok);
    }
    return ok ? 0 : 1;
}
