// The SpreadsheetML part document: one document reads any SpreadsheetML part into the part root
// its top element names and writes one part root back. The element classes are generated from
// tables/ (see tools/schemagen/README.md); this file holds the part dispatch and the document.
#pragma once

#include "spreadsheet/foundation/vrkPLists.h"
#include "spreadsheet/schema/sml/SmlChartsheet.h"
#include "spreadsheet/schema/sml/SmlComments.h"
#include "spreadsheet/schema/sml/SmlRichText.h"
#include "spreadsheet/schema/sml/SmlStyles.h"
#include "spreadsheet/schema/sml/SmlTable.h"
#include "spreadsheet/schema/sml/SmlWorkbook.h"
#include "spreadsheet/schema/sml/SmlWorksheet.h"

#include <string>
#include <string_view>
#include <vector>

namespace sml {

// The document node above a part's top element: the part roots, and the top element's
// namespace declarations and namespaced attributes (kept and written back). Unprefixed
// attributes of the top element belong to the part root.
class T__ROOT__ : public TVRKBase {
public:
    explicit T__ROOT__(TVRKDocBase* AOwner);
    int CheckAssigned() override;
    TVRKBase* HandleElement(TVRKReader& AReader) override;
    // Writes APart (one of the part roots) under its element name, with the kept attributes
    // and the declarations of the namespaces its elements use.
    void WritePart(TVrkWriteXML& AWriter, const TVRKBase* APart);
    void Clear();

    TStringVrkList FRootAttributes;
    TCT_Stylesheet FStyleSheet;
    TCT_Sst FSst;
    TCT_Workbook FWorkbook;
    TCT_Worksheet FWorksheet;
    TCT_Chartsheet FChartsheet;
    TCT_Dialogsheet FDialogsheet;
    TCT_Comments FComments;
    TCT_Table FTable;
    const TVRKBase* FCurrWriteClass = nullptr;
    // The namespace URI the part root was read under (empty: written in the transitional one).
    std::string FMainUri;

private:
    struct TPart {
        const char* Name;
        TVRKBase* Root;
        bool UsesRelationships; // its elements carry r:id
    };
    const TPart* Find(const TVRKBase* APart) const;
    std::vector<TPart> FParts;
};

class TVRKDocXLSX : public TVRKDocBase {
public:
    TVRKDocXLSX();
    // Reads one part; ARestore resumes a read a streamed element stopped.
    void LoadFromStream(rtl::TStream& AStream, bool ARestore = false);
    void LoadFromFile(const std::string& AFilename);
    // Writes APart (one of the part roots below) as a whole XML document.
    void SaveToStream(rtl::TStream& AStream, const TVRKBase* APart);

    T__ROOT__& Root() { return FRoot; }
    TVRKReader& Reader() { return FReader; }
    TCT_Stylesheet& StyleSheet() { return FRoot.FStyleSheet; }
    TCT_Sst& Sst() { return FRoot.FSst; }
    TCT_Workbook& Workbook() { return FRoot.FWorkbook; }
    TCT_Worksheet& Worksheet() { return FRoot.FWorksheet; }
    TCT_Chartsheet& Chartsheet() { return FRoot.FChartsheet; }
    TCT_Dialogsheet& Dialogsheet() { return FRoot.FDialogsheet; }
    TCT_Comments& Comments() { return FRoot.FComments; }
    TCT_Table& Table() { return FRoot.FTable; }

    // The column events of every cols element of a worksheet part: the read event gets the
    // reused column after each col ends; the write event is asked for the next column (and a
    // cols element is written only while it is set).
    TNotifyEvent FOnReadWorksheetColsCol;
    TWriteElementEvent FOnWriteWorksheetColsCol;

private:
    T__ROOT__ FRoot;
    TVRKReader FReader;
    TVrkWriteXML FWriter;
};

} // namespace sml
