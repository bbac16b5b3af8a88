#pragma once
// Drawings to PDF: each SVG file is read and painted by the document painter onto one page of a
// PDF document through the PDF drawing back-end, as the freight documents save their pages.
#include <string>
#include <vector>

// The largest page side PDF readers take, 14,400 points (200 inches), in drawing units: a drawing
// larger than that is scaled down to fit, and reported as left out.
constexpr double KSvg2PdfMaxSide = 14400 / 0.75;

struct TSvg2PdfOptions {
    // The width and height painted, in drawing units, at most KSvg2PdfMaxSide; 0 takes the
    // drawing's own size (200 when it has none).
    double Width = 0, Height = 0;
    // The page: the painted size in points (0.75 a drawing unit) unless A4 is asked for, on
    // which the drawing lands at the top left corner.
    bool PageA4 = false;
};

// The PDF file of the drawings, one page each; every load error, paint error and report of the
// back-end is added to AMessages, and ALeftOut (when given) says whether something of the
// drawings was left out of the pages: anything the reader or the painter reported, what the
// back-end could not draw, a drawing scaled down to the largest page. False (APdf empty) when
// a drawing cannot be read.
bool SvgToPdf(const std::vector<std::string>& AFiles, std::string& APdf,
              std::vector<std::string>& AMessages, const TSvg2PdfOptions& AOptions = {},
              bool* ALeftOut = nullptr);
