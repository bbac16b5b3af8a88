// The element names that a DrawingML part writes under its own prefix.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class TVRKDocBase;

namespace dml {

// A qualified element name built where it is written: held in the object (every name a drawing
// writes fits), a longer one on the heap. Read it as a string_view while the object lives.
class TVrkDocName {
public:
    TVrkDocName(std::string_view APrefix, std::string_view ALocal);
    operator std::string_view() const {
        return FLong.empty() ? std::string_view(FBuf, FLen) : std::string_view(FLong);
    }
    operator std::string() const { return std::string(std::string_view(*this)); }

private:
    static constexpr std::size_t kInline = 40;
    char FBuf[kInline];
    std::size_t FLen = 0;
    std::string FLong;
};

// ALocal under the shape prefix of the drawing document that owns the element ("xdr:sp" in a
// sheet drawing, "cdr:sp" in a chart's user shapes; "xdr" for any other owner).
TVrkDocName VrkDocName(const TVRKDocBase* AOwner, std::string_view ALocal);

} // namespace dml
