// The node above a part's top element: the top element's attributes (namespace declarations
// and others) kept as read and written back, with the declarations the writing needs that the
// part lacked put first.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/foundation/vrkRuntime.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// A namespace declaration a part is written with: attribute name ("xmlns:r") and URI.
using TVrkDeclaration = std::pair<std::string_view, std::string_view>;

// Keeps the top element's attributes as "name=\"value\" " texts in order; with APrefixedOnly
// only the declarations and prefixed attributes (an element that reads its own). With
// AWrittenUnprefixed a default namespace other than the one the top element is read under (its
// prefix bound elsewhere) is not kept: the top element is written in the default namespace.
void VrkKeepRootAttributes(TVRKReader& AReader, TStringVrkList& AList, bool APrefixedOnly = false,
                           bool AWrittenUnprefixed = false);
// True when the kept attributes hold one named AName ("xmlns", "xmlns:r").
bool VrkDeclares(const TStringVrkList& AList, std::string_view AName);
// The attribute text of a top element: the declarations of ADecls the kept attributes lack, in
// that order, then the kept ones.
std::string VrkRootAttributes(const TStringVrkList& AKept, std::span<const TVrkDeclaration> ADecls);
inline std::string VrkRootAttributes(const TStringVrkList& AKept,
                                     std::initializer_list<TVrkDeclaration> ADecls) {
    return VrkRootAttributes(AKept, std::span(ADecls.begin(), ADecls.size()));
}

// The root of a part whose top element is one generated class TTop, matched by namespace and
// local name and written without a prefix. A unit derives from it and writes the part with
// WriteTop, naming the declarations the top element's content needs.
template <class TTop> class TVrkKeptRoot : public TVRKBase {
public:
    TVrkKeptRoot(TVRKDocBase* AOwner, int ANs, const char* ALocal)
        : TVRKBase(AOwner, 1, 0), FTop(AOwner), FNs(ANs), FLocal(ALocal) {}

    int CheckAssigned() override {
        int n = FTop.CheckAssigned();
        FAssigneds = n > 0 ? xaElements : 0;
        return n;
    }
    // Any prefix bound to the top element's namespace reads alike; another top element is
    // reported and skipped.
    TVRKBase* HandleElement(TVRKReader& AReader) override {
        VrkKeepRootAttributes(AReader, FRootAttributes, false, true);
        if (AReader.Ns() != FNs || AReader.Local() != FLocal) return nullptr;
        FTop.SetRead();
        return &FTop;
    }
    void Clear() {
        FRootAttributes.Clear();
        FAssigneds = 0;
        FTop.Clear();
    }

    TStringVrkList FRootAttributes;
    TTop FTop;

protected:
    void WriteTop(TVrkWriteXML& AWriter, std::initializer_list<TVrkDeclaration> ADecls) const {
        AWriter.SetAttributes(VrkRootAttributes(FRootAttributes, ADecls));
        VrkWriteChild(AWriter, FTop, FLocal);
    }

private:
    int FNs;
    const char* FLocal;
};
