// A document of one part that is read whole into a root node and written back from it.
#pragma once

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkRuntime.h"

#include <string>

// TRoot is the unit's node above the part's top element (its kept declarations and the element);
// it is made with the document as owner and writes the whole part.
template <class TRoot> class TVRKRootDoc : public TVRKDocBase {
public:
    explicit TVRKRootDoc(const TVrkNamespaceTable* ANamespaces)
        : FRoot(this), FReader(&FErrors, &FRoot, ANamespaces) {}

    // Reads a whole part into the tree. Malformed XML throws; unknown names are reported to
    // Errors() and skipped.
    void LoadFromStream(rtl::TStream& AStream) {
        FReader.Reset(&FRoot);
        FReader.LoadFromStream(&AStream, false);
    }
    void LoadFromFile(const std::string& AFilename) {
        rtl::TFileStream stream(AFilename, rtl::TFileStream::fmOpenRead);
        LoadFromStream(stream);
    }
    // Writes the tree as a whole part (the XML declaration alone when nothing is assigned).
    void SaveToStream(rtl::TStream& AStream) {
        TVrkWriteXML writer;
        writer.SaveToStream(&AStream);
        FRoot.CheckAssigned();
        FRoot.Write(writer);
        writer.Flush();
    }
    // Writes atomically: a failure leaves an existing file whole.
    void SaveToFile(const std::string& AFilename) {
        rtl::TMemoryStream out;
        SaveToStream(out);
        rtl::WriteFileAtomic(AFilename, out.DataString());
    }

    TRoot& Root() { return FRoot; }

protected:
    TRoot FRoot;
    TVRKReader FReader;
};
