// The bare streaming reader of the XML benchmarks: every start tag and its attribute list seen,
// nothing kept; what a part reader is measured against.
#pragma once

#include "spreadsheet/foundation/vrkPXML.h"

namespace coldrun {

class TBareWalk : public TVrkReadXML {
public:
    long Tags = 0;
    void BeginTag() override {
        ++Tags;
        Attributes();
    }
};

} // namespace coldrun
