#pragma once
// Moves SVG text to and from the system clipboard under the format "image/x-inkscape-svg" that
// vector-drawing programs use for SVG.
namespace rtl {
class TStream;
}

class TQvGDIClipboard {
public:
    static constexpr const char* CInkscapeFormat = "image/x-inkscape-svg";

    // True when the clipboard held SVG of that format, now written at AStream's position.
    // False without a GUI application or without such data (the stream is then untouched).
    static bool ReadInkscape(rtl::TStream& AStream);
    // Puts the whole content of AStream on the clipboard under that format; false without a
    // GUI application.
    static bool WriteInkscape(rtl::TStream& AStream);
};
