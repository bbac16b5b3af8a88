#pragma once
// The samples of an image XObject as the file stores them: deflated with the PNG predictors
// each row chooses, or as a JPEG (DCTDecode) where a lossy picture is acceptable and smaller.
#include <cstddef>
#include <cstdint>
#include <string>

struct TPdfImageData {
    std::string Bytes;
    std::string Filter = "FlateDecode"; // or "DCTDecode"
    int Colors = 3;                     // components a pixel: 1 gray, 3 RGB
    int Bits = 8;                       // bits a component
    int Columns = 0;                    // pixels a row
    bool Predicted = false;             // rows start with a PNG predictor byte (Predictor 15)
};

// AWidth x AHeight pixels of AColors 8-bit components (1 or 3), rows top down. With ALossy the
// samples may be stored as a JPEG when that is smaller than the deflated form. Bytes is empty
// when zlib fails.
TPdfImageData PdfEncodeImage(const uint8_t* ASamples, int AWidth, int AHeight, int AColors,
                             bool ALossy);

// A soft mask of 8-bit alpha values: one bit a pixel when every value is 0 or 255.
TPdfImageData PdfEncodeMask(const uint8_t* AAlpha, int AWidth, int AHeight);

// Whether APixels RGB pixels look like a photograph (many colours, few repeated): pictures of
// few colours (drawings, text, charts) would blur at their edges as a JPEG.
bool PdfPhotographic(const uint8_t* ARGB, size_t APixels);

// The JPEG of the samples at AQuality (1-100); empty when libjpeg is not built in or fails.
std::string PdfJpeg(const uint8_t* ASamples, int AWidth, int AHeight, int AColors, int AQuality);
