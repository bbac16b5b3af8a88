// rtfdump FILE.rtf [--rewrite OUT.rtf]: the document's text, a line per paragraph (split at the
// reader's carriage returns, tables cell by cell, an empty cell as an empty line), then its runs
// with their formatting.
#include "spreadsheet/richtext/QVRReadRTF.h"
#include "spreadsheet/richtext/QVRWriteRTF.h"
#include "tools/rtfdump/QuotedText.h"

#include <cstdio>
#include <cstring>
#include <string>

using namespace xls;

namespace {

// Appends the text in document order, calling itself for each table cell, row by row. AInCell
// tells that the list belongs to a cell, whose last paragraph is ended by the cell and not by a
// return. A final "a\r" thus gives one line in the body, but a line and an empty line at the end
// of a cell.
void TextLines(const TQVRLogParas& AParas, bool AInCell, std::string& AOut) {
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        const TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() == qlptTable) {
            // The type tag decides the cast: a table item is a TQVRTable, and Runs treats the
            // other items as TQVRLogPara.
            const auto& table = *static_cast<const TQVRTable*>(item);
            for (int32_t r = 0; r < table.Count(); ++r)
                for (int32_t c = 0; c < table.GetItems(r)->Count(); ++c) {
                    // A cell holds at least one paragraph, and one after a table it ends with,
                    // as word processors show it.
                    const TQVRLogParas& cell = *table.GetItems(r)->GetCells(c)->FParas;
                    TextLines(cell, true, AOut);
                    if (!cell._Last() || cell._Last()->Type_() == qlptTable) AOut += '\n';
                }
            continue;
        }
        // A carriage return ends an RTF paragraph; only the last paragraph of a cell ends with
        // the cell, so a return before that leaves an empty paragraph.
        std::string text = item->GetPlainText();
        const bool cellEnd = AInCell && i == AParas.Count() - 1;
        // Removes one return at most: "a\r\r" in the body becomes "a\r", printed as a line "a" and
        // an empty line.
        if (!cellEnd && !text.empty() && text.back() == '\r') text.pop_back();
        for (char& ch : text)
            if (ch == '\r') ch = '\n';
        AOut += text;
        AOut += '\n';
    }
}

// Visits paragraphs and cells in the same order as TextLines, so the runs follow the printed text.
// AMaster is handed down unchanged to nested tables.
void Runs(const TQVRLogParas& AParas, const TQVRCHP& AMaster, std::string& AOut) {
    for (int32_t i = 0; i < AParas.Count(); ++i) {
        const TQVRLogParaItem* item = AParas.GetItems(i);
        if (item->Type_() == qlptTable) {
            const auto& table = *static_cast<const TQVRTable*>(item);
            for (int32_t r = 0; r < table.Count(); ++r)
                for (int32_t c = 0; c < table.GetItems(r)->Count(); ++c)
                    Runs(*table.GetItems(r)->GetCells(c)->FParas, AMaster, AOut);
            continue;
        }
        const auto& para = *static_cast<const TQVRLogPara*>(item);
        for (int32_t k = 0; k < para.FRuns.Count(); ++k) {
            const TQVRCharRun& run = *para.FRuns.GetItems(k);
            // A run without character properties of its own takes the document's master
            // properties.
            const TQVRCHP& chp = run.FCHPX ? *run.FCHPX : AMaster;
            // Indexed by the run's type, so the names must stay in the order of that enumeration,
            // and a new type needs a name here.
            static const char* const kinds[] = {"text", "tab",   "break",  "graphic", "picture",
                                                "link", "field", "linked", "note",    "noteref"};
            char line[256];
            // snprintf cuts a very long font name to fit the buffer. The attributes and the text
            // are appended to the string afterwards, so they are not cut.
            std::snprintf(line, sizeof(line), "%s size=%g color=%06X font=%s", kinds[run.Type_()],
                          chp.GetSize(), chp.GetColor(), chp.GetFontName().c_str());
            AOut += line;
            if (chp.GetBold()) AOut += " bold";
            if (chp.GetItalic()) AOut += " italic";
            // The underline style is printed as its enumeration number.
            if (chp.GetUnderline() != qvcuNone)
                AOut += " underline=" + std::to_string(chp.GetUnderline());
            if (chp.GetStrikeTrough()) AOut += " strike";
            if (chp.GetSubSuperscript() == qvcssSubscript) AOut += " sub";
            if (chp.GetSubSuperscript() == qvcssSuperscript) AOut += " super";
            if (run.Type_() == qcrtHyperlink)
                if (const TQVRHyperlink* link =
                        static_cast<const TQVRCharRunHyperlink&>(run).FHyperlink)
                    AOut += " link=" + Quoted(link->FURL);
            // Quoting turns returns and line feeds inside the text into escapes, which keeps each
            // run on one line.
            AOut += " " + Quoted(run.FText) + "\n";
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Accepts the file alone, or the file followed by --rewrite and an output name.
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--rewrite") == 0)) {
        std::fprintf(stderr, "usage: rtfdump FILE.rtf [--rewrite OUT.rtf]\n");
        return 2;
    }
    TQVRLogDocEditor doc;
    int rc = 0;
    try {
        TQVRReadRTF reader(&doc);
        reader.LoadFromFile(argv[1]);
    } catch (const ERtfReadError& e) {
        // A format error does not end the run: what the reader had put into the document is still
        // printed, and rewritten if asked, but the exit code becomes 1. Other exceptions stop
        // before any output.
        std::fprintf(stderr, "%s: %s: %s\n", argv[1], e.what(), RtfErrorText(e.FCode));
        rc = 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    std::string out;
    TextLines(*doc.FParas, false, out);
    out += "--- runs\n";
    Runs(*doc.FParas, *doc.GetMasterCHP(), out);
    // Written by length, so a zero byte in the text does not end the output early.
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (argc == 4) {
        try {
            TQVRWriteRTF writer(&doc);
            writer.SaveToFile(argv[3]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[3], e.what());
            return 1;
        }
    }
    return rc;
}
