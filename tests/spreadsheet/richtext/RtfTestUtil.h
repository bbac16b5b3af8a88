// Helpers of the rich-text tests: reading RTF text into a document, writing a document to
// text, and the runs of a document in order.
#pragma once

#include "platform/rtl/Streams.h"
#include "spreadsheet/richtext/QVRReadRTF.h"
#include "spreadsheet/richtext/QVRWriteRTF.h"

#include <string>
#include <vector>

namespace rtftest {

// Reads ARtf into ADoc; returns the reader's error code (0 when it read).
inline int32_t Load(xls::TQVRLogDocEditor& ADoc, const std::string& ARtf) {
    rtl::TMemoryStream stream(ARtf);
    xls::TQVRReadRTF reader(&ADoc);
    try {
        reader.LoadFromStream(stream);
    } catch (const xls::ERtfReadError& e) {
        return e.FCode;
    }
    return 0;
}

inline std::string Save(xls::TQVRLogDocEditor& ADoc) {
    rtl::TMemoryStream stream;
    xls::TQVRWriteRTF writer(&ADoc);
    writer.SaveToStream(stream);
    return stream.DataString();
}

// Every run of the document in order, tables row by row and cell by cell.
inline void CollectRuns(const xls::TQVRLogParas& AParas, std::vector<xls::TQVRCharRun*>& ARuns) {
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        xls::TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() == xls::qlptPara) {
            auto* para = static_cast<xls::TQVRLogPara*>(item);
            for (int32_t r = 0; r < para->FRuns.Count(); ++r)
                ARuns.push_back(para->FRuns.GetItems(r));
            continue;
        }
        auto* table = static_cast<xls::TQVRTable*>(item);
        for (int32_t r = 0; r < table->Count(); ++r)
            for (int32_t c = 0; c < table->GetItems(r)->Count(); ++c)
                CollectRuns(*table->GetItems(r)->GetCells(c)->FParas, ARuns);
    }
}

inline std::vector<xls::TQVRCharRun*> Runs(const xls::TQVRLogDocEditor& ADoc) {
    std::vector<xls::TQVRCharRun*> runs;
    CollectRuns(*ADoc.FParas, runs);
    return runs;
}

// The effective character properties of a run (its own over the master's).
inline const xls::TQVRCHP& Chp(const xls::TQVRLogDocEditor& ADoc, const xls::TQVRCharRun& ARun) {
    return ARun.FCHPX ? *ARun.FCHPX
                      : const_cast<xls::TQVRLogDocEditor&>(ADoc).FRootData->FMasterCHP;
}

// A line per run: kind, formatting and text, to compare two documents.
std::string DescribeRuns(const xls::TQVRLogDocEditor& ADoc);

} // namespace rtftest
