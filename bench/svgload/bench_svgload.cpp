// The drawing reader against a bare XML parse: a drawing of about 1 MB (shapes, texts,
// gradients, transforms, an inline image) is loaded into a document manager, and the same
// file is parsed by "xmllint --noout" in the same run. Prints both times and their ratio (the
// xmllint time with and without its start-up, measured on an empty document).
#include "graphics/model/QvGDIManager.h"
#include "graphics/svg/QvGDIReadSVG.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string MakeDrawing(size_t ABytes) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/"
                    "2000/svg\" xmlns:qv=\"q\" width=\"210mm\" height=\"297mm\">\n<style>.a{fill:"
                    "#336699;stroke:navy;stroke-width:2}</style>\n<defs>\n";
    for (int g = 0; g < 50; ++g)
        s += "<linearGradient id=\"g" + std::to_string(g) +
             "\" x1=\"0\" x2=\"1\"><stop offset=\"0\" stop-color=\"red\"/><stop offset=\"1\" "
             "stop-color=\"#00f\" stop-opacity=\"0.5\"/></linearGradient>\n";
    s += "</defs>\n<image x=\"0\" y=\"0\" href=\"data:image/png;base64,";
    s += "iVBORw0KGgoAAAANSUhEUgAAAAcAAAAFCAIAAAAG+GGPAAAAEklEQVR4nGP4z8CAibAIUUUUAKEvIt57lX2f"
         "AAAAAElFTkSuQmCC";
    s += "\"/>\n";
    for (int i = 0; s.size() < ABytes; ++i) {
        std::string n = std::to_string(i);
        s += "<g id=\"grp" + n + "\" transform=\"translate(" + std::to_string(i % 40) + "," +
             std::to_string(i % 70) + ")\">\n";
        s += " <rect id=\"r" + n +
             "\" class=\"a\" x=\"10\" y=\"20\" width=\"30.5\" height=\"12\" "
             "rx=\"2\" fill=\"url(#g" +
             std::to_string(i % 50) + ")\"/>\n";
        s += " <circle cx=\"5\" cy=\"6\" r=\"3\" style=\"fill:rgb(10,20,30);stroke:#abc\"/>\n";
        s += " <path d=\"M 0 0 L 10 10 C 20 20 30 0 40 10 Z\" fill=\"none\" stroke=\"black\" "
             "stroke-dasharray=\"4 2\"/>\n";
        s += " <text x=\"1\" y=\"40\" font-family=\"Arial\" font-size=\"12pt\" fill=\"green\">"
             "Rad " +
             n + " <tspan font-weight=\"bold\">fet</tspan></text>\n";
        s += " <qv:control id=\"c" + n +
             "\" value=\"TEdit\" x=\"1\" y=\"2\" width=\"100\" "
             "height=\"18\" values=\"MaxLength=30\"/>\n</g>\n";
    }
    s += "</svg>\n";
    return s;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double TimeCommand(const std::string& ACommand, int ARuns) {
    auto t0 = Clock::now();
    for (int i = 0; i < ARuns; ++i)
        if (std::system(ACommand.c_str()) != 0) return -1;
    return Seconds(t0, Clock::now()) / ARuns;
}

} // namespace

int main() {
    fs::path dir = fs::temp_directory_path() / "zv_bench_svgload";
    fs::create_directories(dir);
    fs::path file = dir / "drawing.svg", empty = dir / "empty.svg";
    std::string text = MakeDrawing(1 << 20);
    std::ofstream(file, std::ios::binary) << text;
    std::ofstream(empty, std::ios::binary) << "<svg/>";
    const int runs = 10;

    double ours = 0;
    for (int i = 0; i <= runs; ++i) {
        TQvGDIManager manager;
        TQvGDIReadSVG reader(&manager);
        auto t0 = Clock::now();
        if (!reader.LoadFromFile(file.string())) {
            std::fprintf(stderr, "load failed\n");
            return 1;
        }
        if (i > 0) ours += Seconds(t0, Clock::now()); // the first run warms the caches
    }
    ours /= runs;
    double lint = TimeCommand("xmllint --noout '" + file.string() + "'", runs);
    double start = TimeCommand("xmllint --noout '" + empty.string() + "'", runs);
    if (lint < 0 || start < 0) {
        std::fprintf(stderr, "xmllint failed or is missing\n");
        return 1;
    }
    std::printf("drawing: %zu bytes\n", text.size());
    std::printf("reader load:        %8.2f ms\n", ours * 1000);
    std::printf("xmllint --noout:    %8.2f ms (start-up %.2f ms)\n", lint * 1000, start * 1000);
    std::printf("ratio load/xmllint: %8.2f (without start-up %.2f)\n", ours / lint,
                lint > start ? ours / (lint - start) : 0.0);
    fs::remove_all(dir);
    return 0;
}
