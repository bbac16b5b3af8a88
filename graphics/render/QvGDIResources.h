// The graphics library's colour swatches, read from a palette text file in the GIMP palette
// format ("GIMP Palette" header, optional "Name:" and "Columns:" lines, "#" comments, one
// "R G B [name]" colour per line).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The swatches, each 0x00RRGGBB (red in bits 16-23); empty until LoadSwatches succeeds.
extern std::vector<uint32_t> G_QvSwatches;

// What a palette load did: whether the file was taken at all, and one message per problem
// (at most a few dozen; the last one says how many more there were).
struct TQvSwatchesResult {
    bool Loaded = false;
    std::vector<std::string> Errors;
};

// Parses palette text into AColors (replaced). A text without the "GIMP Palette" first line is
// refused (Loaded false, AColors untouched). A colour line with fewer than three fields, or a
// channel that is not a whole number from 0 to 255, is reported and left out.
TQvSwatchesResult ParseSwatches(std::string_view AText, std::vector<uint32_t>& AColors);

// Fills G_QvSwatches from the palette file AFileName (a path the caller chose; the program
// passes the palette in its resources folder). A missing, unreadable, over-large or headerless
// file is reported and leaves the table as it was.
TQvSwatchesResult LoadSwatches(const std::string& AFileName);
