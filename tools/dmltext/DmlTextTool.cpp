// dmltext FRAGMENT.xml
// Reads a text body (c:rich, c:txPr, xdr:txBody), a shape holding one (xdr:sp, cdr:sp) or a
// paragraph (a:p) and prints its plain text (paragraphs and line breaks as line feeds), then a
// last line "max font height: N" (points). Reports go to standard error.
#include "platform/rtl/AtomicFile.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"

#include <cstdio>
#include <string>

namespace {

// The text body the fragment holds, or null.
const dml::TCT_TextBody* BodyOf(dml::T__ROOT__& ARoot, dml::TCT_TextBody& AScratch) {
    if (ARoot.FC_Rich) return ARoot.FC_Rich.get();
    if (ARoot.FC_TxPr) return ARoot.FC_TxPr.get();
    if (ARoot.FXdr_TxBody) return ARoot.FXdr_TxBody.get();
    if (ARoot.FXdr_Sp) return ARoot.FXdr_Sp->FTxBody.get();
    if (ARoot.FA_P) { // a lone paragraph: a body of that one paragraph
        AScratch.FA_PVrkList.Add()->Assign(*ARoot.FA_P);
        return &AScratch;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dmltext FRAGMENT.xml\n");
        return 2;
    }
    try {
        dml::TVRKDocDrawingFragment doc;
        doc.Errors().SetErrorEvent([](TVrkPErrors* AErrors) {
            std::fprintf(stderr, "report: %s\n", AErrors->LastErrorText().c_str());
        });
        doc.LoadFromString(rtl::ReadFileBytes(argv[1]));
        dml::TCT_TextBody scratch(&doc);
        const dml::TCT_TextBody* body = BodyOf(doc.Root(), scratch);
        if (!body) {
            std::fprintf(stderr, "dmltext: %s holds no text body\n", argv[1]);
            return 1;
        }
        std::string text = body->GetPLainText();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::printf("\nmax font height: %g\n", body->MaxFontHeight());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "dmltext: %s\n", e.what());
        return 1;
    }
    return 0;
}
