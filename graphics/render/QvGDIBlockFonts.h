#pragma once
// The bitmap fonts the program carries (resources/fonts, made by tools/mkbmpfont from
// Liberation Sans under the name "arial", regular and bold): without them the frame-buffer
// surface draws no text.
class TQvGDIFontMapper;

// Adds the carried block fonts to AMapper; their data is static, so it outlives any mapper.
void QvGDIAddCarriedFonts(TQvGDIFontMapper& AMapper);
