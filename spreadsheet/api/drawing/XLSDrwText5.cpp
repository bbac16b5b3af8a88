// The drawing text model over DrawingML text bodies and chart texts.
#include "spreadsheet/api/drawing/XLSDrwText5.h"

#include "spreadsheet/model/XLSRelCells5.h"
#include "spreadsheet/schema/chart/ChartData.h"
#include "spreadsheet/schema/dml/DmlText.h"

#include <cmath>

namespace xls {

namespace {

// Presents DrawingML text as a tree of small wrappers, from body to paragraphs, runs and fonts,
// that hold raw pointers into the element tree. The wrapper lists are kept in step with the
// element lists, item for item, so an index means the same in both. Where elements are removed,
// their wrappers go first, because a dying font still reaches into its properties. Text written
// from the top rebuilds paragraphs and runs downwards, while a new run asks upwards through its
// paragraph for the last font to copy.
constexpr double kUnsetSize = 2147483632.0; // the schema's marker of an unset integer

} // namespace

// --- font ---

TXLSDrwTextFont::TXLSDrwTextFont(dml::TCT_TextCharacterProperties* AProps) : FProps(AProps) {}

// FProps takes its pointer from FOwnedProps, so FOwnedProps must stay declared before it.
TXLSDrwTextFont::TXLSDrwTextFont()
    : FOwnedProps(std::make_unique<dml::TCT_TextCharacterProperties>(nullptr)),
      FProps(FOwnedProps.get()) {}

// Touches the properties element, so that element must still exist when the wrapper goes. Owned
// properties do, since members are destroyed after this body has run.
TXLSDrwTextFont::~TXLSDrwTextFont() {
    // No empty fill choice is left behind in the tree.
    if (FProps->FA_EG_FillProperties.CheckAssigned() == 0) FProps->FA_EG_FillProperties.Clear();
}

bool TXLSDrwTextFont::Assigned() const {
    return FProps->CheckAssigned() > 0;
}

std::string TXLSDrwTextFont::Name() const {
    return FProps->FA_Latin ? FProps->FA_Latin->FTypeface.str() : std::string();
}

void TXLSDrwTextFont::SetName(std::string_view AValue) {
    FProps->Create_Latin()->FTypeface = AValue;
}

double TXLSDrwTextFont::Size() const {
    // The element holds hundredths of a point: 1050 reads as 10.5.
    return (FProps->FSz ? *FProps->FSz : kUnsetSize) / 100.0;
}

void TXLSDrwTextFont::SetSize(double AValue) {
    // 10.5 becomes 1050. Rounding keeps a product that lands just under a whole number from being
    // cut to the one below.
    double r = std::nearbyint(AValue * 100);
    if (std::isnan(r) || r < 0 || r > 2147483647.0) return; // not a size the file can hold
    FProps->FSz = static_cast<std::int32_t>(r);
}

bool TXLSDrwTextFont::Bold() const {
    return FProps->FB;
}
void TXLSDrwTextFont::SetBold(bool AValue) {
    FProps->FB = AValue;
}
bool TXLSDrwTextFont::Italic() const {
    return FProps->FI;
}
void TXLSDrwTextFont::SetItalic(bool AValue) {
    FProps->FI = AValue;
}
dml::TST_TextUnderlineType TXLSDrwTextFont::Underline() const {
    return FProps->FU;
}
void TXLSDrwTextFont::SetUnderline(dml::TST_TextUnderlineType AValue) {
    FProps->FU = AValue;
}

// --- runs ---

TXLSDrwTextRun::TXLSDrwTextRun(dml::TEG_TextRun* ARun, bool AWrapFont) : FRun(ARun) {
    if (AWrapFont) WrapFont();
}

TXLSDrwTextRun::~TXLSDrwTextRun() = default;

void TXLSDrwTextRun::WrapFont() {
    // A field matches neither branch below, so its Font stays null.
    FFont.reset();
    if (dml::TCT_RegularTextRun* r = FRun->Get_R())
        FFont = std::make_unique<TXLSDrwTextFont>(r->Create_RPr());
    else if (dml::TCT_TextLineBreak* br = FRun->Get_Br())
        FFont = std::make_unique<TXLSDrwTextFont>(br->Create_RPr());
}

void TXLSDrwTextRun::AddFont() {
    // A font already wrapped is kept, so a pointer handed out by Font stays valid over a second
    // call.
    if (dml::TCT_RegularTextRun* r = FRun->Get_R(); !FFont && r)
        FFont = std::make_unique<TXLSDrwTextFont>(r->Create_RPr());
}

std::string TXLSDrwTextRun::Text() const {
    if (const dml::TCT_RegularTextRun* r = FRun->Get_R()) return r->FA_T;
    if (FRun->Get_Br()) return "\r";
    return {};
}

void TXLSDrwTextRun::SetText(std::string_view AValue) {
    // Remembers whether a font was wrapped, so a run without one stays that way. A Font pointer
    // taken before this call is dead afterwards.
    bool hadFont = FFont != nullptr;
    FFont.reset(); // the properties may move to a new element
    if (!AValue.empty() && AValue[0] == '\r') {
        if (FRun->Get_R())
            FRun->ConvertToBreak();
        else
            FRun->Create_Br();
    } else {
        if (FRun->Get_Br()) FRun->ConvertToRun();
        FRun->Create_R()->FA_T = AValue;
    }
    if (hadFont) WrapFont();
}

TXLSDrwTextRuns::TXLSDrwTextRuns(TXLSDrwTextPara* AParent, dml::TCT_TextParagraph* APara)
    : FParent(AParent), FPara(APara) {
    // Wrapping gives runs and line breaks character properties, so merely building the model can
    // add elements to the tree.
    for (auto& run : FPara->FA_EG_TextRuns)
        FItems.push_back(std::make_unique<TXLSDrwTextRun>(run.get()));
}

TXLSDrwTextRuns::~TXLSDrwTextRuns() = default;

void TXLSDrwTextRuns::Clear() {
    FItems.clear();
    FPara->FA_EG_TextRuns.Clear();
}

void TXLSDrwTextRuns::Delete(int AIndex) {
    if (AIndex < 0 || AIndex >= Count()) return;
    FItems.erase(FItems.begin() + AIndex);
    DrwDeleteItem(FPara->FA_EG_TextRuns, AIndex);
}

TXLSDrwTextRun* TXLSDrwTextRuns::AddText(std::string_view AText) {
    dml::TEG_TextRun* run = FPara->FA_EG_TextRuns.Add();
    dml::TCT_RegularTextRun* r = run->Create_R();
    r->FA_T = AText;
    // LastFont searches the whole body from its end, so text added to an earlier paragraph can
    // take its look from a later one. The new run is not in the list yet and cannot be its own
    // source.
    if (TXLSDrwTextFont* font = FParent->Parent()->LastFont())
        r->Create_RPr()->AssignFont(*font->Props());
    // Wrapped without a font: the caller asks for one with AddFont.
    FItems.push_back(std::make_unique<TXLSDrwTextRun>(run, false));
    return FItems.back().get();
}

TXLSDrwTextRun* TXLSDrwTextRuns::AddLineBreak(const TXLSDrwTextRun* ARun) {
    dml::TEG_TextRun* run = FPara->FA_EG_TextRuns.Add();
    dml::TCT_TextLineBreak* br = run->Create_Br();
    if (ARun) {
        // Reads the element rather than Font(), which is null for a run fresh from AddText.
        const dml::TEG_TextRun* src = ARun->Run();
        const dml::TCT_TextCharacterProperties* props = nullptr;
        if (const dml::TCT_RegularTextRun* r = src->Get_R())
            props = r->FA_RPr.get();
        else if (const dml::TCT_TextLineBreak* b = src->Get_Br())
            props = b->FA_RPr.get();
        if (props) br->Create_RPr()->Assign(*props);
    }
    // Wrapped with a font, so LastFont can find the break and a following AddText may copy its
    // properties.
    FItems.push_back(std::make_unique<TXLSDrwTextRun>(run));
    return FItems.back().get();
}

// --- paragraphs ---

TXLSDrwTextPara::TXLSDrwTextPara(TXLSDrwTextParas* AParent, dml::TCT_TextParagraph* APara)
    : FParent(AParent), FPara(APara), FRuns(std::make_unique<TXLSDrwTextRuns>(this, APara)) {}

TXLSDrwTextPara::~TXLSDrwTextPara() = default;

void TXLSDrwTextPara::Clear() {
    // Empties the list but keeps the FRuns object, so a reference from Runs() stays usable.
    FRuns->FItems.clear();
    FPara->Clear();
}

std::string TXLSDrwTextPara::PlainText() const {
    std::string s;
    for (int i = 0; i < FRuns->Count(); ++i)
        s += FRuns->Items(i)->Text();
    return s;
}

void TXLSDrwTextPara::SetPlainText(std::string_view AValue) {
    // This drops the paragraph properties too, so the alignment reads as left again. The new run's
    // font then comes from another paragraph or the default.
    Clear();
    AddText(AValue);
}

TXLSDrwTextAlign TXLSDrwTextPara::Align() const {
    // The alignment kinds share the order of the schema's first six values.
    if (!FPara->FA_PPr || FPara->FA_PPr->FAlgn > dml::sttatDist) return xdtaLeft;
    return static_cast<TXLSDrwTextAlign>(FPara->FA_PPr->FAlgn);
}

void TXLSDrwTextPara::SetAlign(TXLSDrwTextAlign AValue) {
    // The cast relies on the same shared order as Align, so a new kind must take the same place in
    // both enums.
    FPara->Create_PPr()->FAlgn = static_cast<dml::TST_TextAlignType>(AValue);
}

TXLSDrwTextParas::TXLSDrwTextParas(TXLSDrwTextBody* AParent, dml::TCT_TextBody* ABody)
    : FParent(AParent), FBody(ABody) {
    for (auto& para : *FBody->Create_Paras())
        FItems.push_back(std::make_unique<TXLSDrwTextPara>(this, para.get()));
}

TXLSDrwTextParas::~TXLSDrwTextParas() = default;

TXLSDrwTextPara* TXLSDrwTextParas::Add() {
    FItems.push_back(std::make_unique<TXLSDrwTextPara>(this, FBody->FA_PVrkList.Add()));
    return FItems.back().get();
}

void TXLSDrwTextParas::Clear() {
    FItems.clear();
    FBody->FA_PVrkList.Clear();
}

TXLSDrwTextFont* TXLSDrwTextParas::LastFont() const {
    for (auto p = FItems.rbegin(); p != FItems.rend(); ++p) {
        TXLSDrwTextRuns& runs = (*p)->Runs();
        // Runs without a wrapped font are passed over, whatever their elements hold.
        for (int i = runs.Count() - 1; i >= 0; --i)
            if (TXLSDrwTextFont* font = runs.Items(i)->Font()) return font;
    }
    // An unset default gives null, so AddText does not create empty properties for the run.
    TXLSDrwTextFont& def = FParent->DefaultFont();
    return def.Assigned() ? &def : nullptr;
}

// --- body ---

TXLSDrwTextBody::TXLSDrwTextBody(dml::TCT_TextBody* ABody)
    : FBody(ABody), FDefaultFont(std::make_unique<TXLSDrwTextFont>()),
      FParas(std::make_unique<TXLSDrwTextParas>(this, ABody)) {}

TXLSDrwTextBody::~TXLSDrwTextBody() = default;

std::string TXLSDrwTextBody::PlainText() const {
    std::string s;
    for (int i = 0; i < FParas->Count(); ++i) {
        // Paragraphs "a" and "b" read as "a\rb", the same text as one paragraph with a line break
        // in the middle.
        if (i > 0) s += '\r';
        s += FParas->Items(i)->PlainText();
    }
    return s;
}

void TXLSDrwTextBody::SetPlainText(std::string_view AValue) {
    // With the old runs gone, LastFont has just the default font to offer, so the new run takes
    // its look from there.
    FParas->Clear();
    FParas->Add()->SetPlainText(AValue);
}

// --- chart text ---

TXLSDrwText::TXLSDrwText(chart::TCT_Tx* ATx) : FTx(ATx) {}

TXLSDrwText::~TXLSDrwText() = default;

TXLSRelCells* TXLSDrwText::Ref() const {
    return FTx->FStrRef ? FTx->FStrRef->FRCells.get() : nullptr;
}

void TXLSDrwText::SetRef(std::unique_ptr<TXLSRelCells> ACells) {
    // The wrappers go before the text turns into a reference, as they point into the rich text.
    FBody.reset();
    FTx->Create_StrRef()->FRCells = std::move(ACells);
}

std::string TXLSDrwText::PlainText() const {
    return FBody ? FBody->PlainText() : std::string();
}

void TXLSDrwText::SetPlainText(std::string_view AValue) {
    if (FTx->FStrRef) FTx->Free_StrRef();
    // An existing body is reused, so its default font survives repeated writes; SetRef drops it.
    if (!FBody) FBody = std::make_unique<TXLSDrwTextBody>(FTx->Create_Rich());
    FBody->SetPlainText(AValue);
}

} // namespace xls
