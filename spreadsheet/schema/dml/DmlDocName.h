// The element names that a DrawingML part writes under its own prefix.
#pragma once

#include <string>
#include <string_view>

class TVRKDocBase;

namespace dml {

// ALocal under the shape prefix of the drawing document that owns the element ("xdr:sp" in a
// sheet drawing, "cdr:sp" in a chart's user shapes; "xdr" for any other owner).
std::string VrkDocName(const TVRKDocBase* AOwner, std::string_view ALocal);

} // namespace dml
