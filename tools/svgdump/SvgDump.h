// Text form of a loaded drawing for checking the reader from the command line and in tests:
// one line per object, indented by depth.
#pragma once

#include <string>

class TQvGDIManager;

// "<Kind> <id> <key values> fill=<colour> stroke=<colour> bounds=x1,y1,x2,y2 centre=x,y", one
// line per object of the drawing (root first), bounds and centre in drawing coordinates with
// every transform applied; colours as "#RRGGBB" or "none".
std::string QvGDIDumpDrawing(TQvGDIManager& AManager);
