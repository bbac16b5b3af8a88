// The four copies of the waybill: one drawing whose page number, margin captions and marks
// change with the copy shown.
#include "app/documents/ZorvDocWaybill.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"

#include <array>
#include <string>

namespace {

// Every mark some copy shows; SelectPage hides them all, then shows the copy's own.
constexpr std::array kMarks = {"lblTiEjGenomskrivning",
                               "lblA_Viktigt",
                               "lblTiA_Arrow",
                               "lblStamp",
                               "lblKoder",
                               "lblTuM_Kvittens",
                               "lblTuM_Datum",
                               "lblTuM_Namnteckning",
                               "lblTuM_AviserasNamn",
                               "lblTuM_AviserasDatum",
                               "lblTuM_AviserasKlocka",
                               "lblTuM_AviserasSign",
                               "lblTuM_Mottagen",
                               "lblM_Kontant",
                               "lineTuM_Mid",
                               "lineTuM_H1",
                               "lineTuM_H2",
                               "lineTiA_H1",
                               "lineTiA_H2",
                               "polyTiArrowCode"};

// What sets one copy apart. The pointers refer to string literals, so nothing here owns text. Each
// name in Marks must also stand in kMarks; otherwise SelectPage would show it for this copy and
// not hide it for the next.
struct TWaybillCopy {
    const char* Id;   // "lblLMargId"
    const char* Text; // "lblLMargText", extended text ("\n" breaks the line)
    std::vector<const char*> Marks;
};

// Indexed by page, so the order Ti, Tu, M, A has to match the page constants that SelectPage
// checks against. The table is built on the first call and shared by later ones. Ti has one mark
// more than A, lblTiEjGenomskrivning; Tu and M differ only in lblA_Viktigt and lblM_Kontant.
const std::array<TWaybillCopy, 4>& Copies() {
    static const std::array<TWaybillCopy, 4> copies = {{
        {"Ti",
         "Transport-\\ninstruktion\\n(registrerings-\\nunderlag)",
         {"lblStamp", "lblKoder", "lblTiA_Arrow", "lblTiEjGenomskrivning", "lineTiA_H1",
          "lineTiA_H2", "polyTiArrowCode"}},
        {"Tu",
         "Transport-\\nföretagets\\nutlämnings-\\nkvitto",
         {"lblA_Viktigt", "lblTuM_Kvittens", "lblTuM_Datum", "lblTuM_Namnteckning",
          "lblTuM_AviserasNamn", "lblTuM_AviserasDatum", "lblTuM_AviserasKlocka",
          "lblTuM_AviserasSign", "lblTuM_Mottagen", "lineTuM_Mid", "lineTuM_H1", "lineTuM_H2"}},
        {"M",
         "Mottagarens\\nblad",
         {"lblTuM_Kvittens", "lblTuM_Datum", "lblTuM_Namnteckning", "lblTuM_AviserasNamn",
          "lblTuM_AviserasDatum", "lblTuM_AviserasKlocka", "lblTuM_AviserasSign", "lblTuM_Mottagen",
          "lblM_Kontant", "lineTuM_Mid", "lineTuM_H1", "lineTuM_H2"}},
        {"A",
         "Avsändarens\\nblad",
         {"lblStamp", "lblKoder", "lblTiA_Arrow", "lineTiA_H1", "lineTiA_H2", "polyTiArrowCode"}},
    }};
    return copies;
}

} // namespace

// Pages count from 0 but are shown from 1: page 1 prints "2" and takes the Tu entry.
void TZorvDocWaybill::SelectPage(int page) {
    TQvGDIManager* drawing = Drawing();
    if (!drawing) return;
    // Lives until the method returns, on the early return too, so hiding and showing the marks
    // fall within one update.
    TQvGDIUpdateGuard update(*drawing);
    drawing->ObjSetText("lblPage", std::to_string(page + 1));
    for (const char* id : kMarks)
        drawing->ObjSetVisible(id, false);
    // This check also guards the index into Copies(). The margin captions keep their last text
    // here, while the page number has already changed.
    if (page < zdwpTi || page > zdwpA) return; // no copy: every mark stays hidden
    const TWaybillCopy& copy = Copies()[page];
    drawing->ObjSetText("lblLMargId", copy.Id);
    // The cast gives null when the object is missing or is no text, and the caption is then left
    // alone. SetExtText is needed for the "\n" codes.
    if (auto* text = dynamic_cast<TQvGDITextObject*>(drawing->Find("lblLMargText")))
        text->SetExtText(copy.Text);
    for (const char* id : copy.Marks)
        drawing->ObjSetVisible(id, true);
}
