// Destinations, the outline tree and the catalog's viewer settings.
#include "graphics/pdf/QvGDIPdfOutlines.h"

#include "graphics/pdf/QvGDIPdfCanvas.h"

namespace {

// Turns a document's navigation settings into PDF objects. A destination captures the canvas's
// current page and builds its array on request; outline entries form a linked tree whose nodes
// each have a dictionary registered in the document's cross-reference table. Titles, counts and
// links stay in the C++ objects until Save copies them into those dictionaries, so changes must
// come before it. The catalog methods keep no copy: they read and write the catalog dictionary
// directly, except for the open action, which is written by SaveOpenAction.
const char* const PDF_DESTINATION_TYPE_NAMES[] = {"XYZ",  "Fit",  "FitH",  "FitV",
                                                  "FitR", "FitB", "FitBH", "FitBV"};
// Like the other name tables here, this one is indexed by the enum value, so its order must match
// the enum's.
const char* const PDF_PAGE_LAYOUT_NAMES[] = {"SinglePage", "OneColumn", "TwoColumnLeft",
                                             "TwoColumnRight"};
const char* const PDF_PAGE_MODE_NAMES[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};
const char* const PDF_VIEWER_PREFERENCE_NAMES[] = {"HideToolbar", "HideMenubar", "HideWindowUI",
                                                   "FitWindow", "CenterWindow"};

// The index of the name entry's text in the table, or 0.
template <size_t N>
int NameIndex(const TPdfDictionary* ADict, const char* AKey, const char* const (&ANames)[N]) {
    // A null dictionary, a missing entry and an unknown name all end as 0. For page layout and
    // page mode that is SinglePage and UseNone, the defaults PDF itself gives to an absent entry.
    TPdfName* name = ADict ? ADict->PdfNameByName(AKey) : nullptr;
    for (size_t i = 0; name && i < N; ++i)
        if (name->Value() == ANames[i]) return static_cast<int>(i);
    return 0;
}

// An existing name object is changed in place, so the key is added only when it is absent.
void SetName(TPdfDictionary& ADict, const char* AKey, const char* AValue) {
    if (TPdfName* name = ADict.PdfNameByName(AKey))
        name->SetValue(AValue);
    else
        ADict.AddNameItem(AKey, AValue);
}

} // namespace

// ---- Destinations ----------------------------------------------------------------------------

TPdfDestination::TPdfDestination(TPdfDoc* APdfDoc) : FDoc(APdfDoc) {
    // The test comes first because the canvas is reached through the document.
    if (!APdfDoc || !APdfDoc->HasDoc())
        throw EPdfInvalidOperation("TPdfDestination --cannot destination object.");
    // The page is fixed here: moving the canvas to another page later does not move the
    // destination.
    FPage = APdfDoc->Canvas()->Page();
}

// Both limits are allowed. A zoom of 0 is meaningful: in an XYZ destination PDF viewers take it as
// "keep the current zoom".
void TPdfDestination::SetZoom(double AValue) {
    if (AValue == FZoom) return;
    if (AValue < 0) throw EPdfInvalidValue("Zoom property cannot set to under 0.");
    if (AValue > 10) throw EPdfInvalidValue("Zoom property cannot set to over 10.");
    FZoom = AValue;
}

int TPdfDestination::PageWidth() const {
    // A MediaBox lists left, bottom, right and top, so item 2 is the right edge, which is the
    // width of a box starting at 0. A missing or short box, or an item that is not a TPdfNumber,
    // gives the document's default.
    TPdfArray* box = FPage->PdfArrayByName("MediaBox");
    auto* n = box && box->ItemCount() > 2 ? dynamic_cast<TPdfNumber*>(box->Items(2)) : nullptr;
    return n ? n->Value() : FDoc->DefaultPageWidth();
}

int TPdfDestination::PageHeight() const {
    TPdfArray* box = FPage->PdfArrayByName("MediaBox");
    auto* n = box && box->ItemCount() > 3 ? dynamic_cast<TPdfNumber*>(box->Items(3)) : nullptr;
    return n ? n->Value() : FDoc->DefaultPageHeight();
}

std::unique_ptr<TPdfArray> TPdfDestination::GetValue() const {
    auto array = std::make_unique<TPdfArray>(FDoc->Xref());
    array->AddItem(*FPage);
    array->AddItem(std::make_unique<TPdfName>(PDF_DESTINATION_TYPE_NAMES[FType]));
    auto number = [&](int32_t AValue) { array->AddItem(std::make_unique<TPdfNumber>(AValue)); };
    // SetElement stores every negative value as -1, which is written here as null, PDF's mark for
    // a value left open.
    auto orNull = [&](int32_t AValue) {
        if (AValue < 0)
            array->AddItem(std::make_unique<TPdfNull>());
        else
            number(AValue);
    };
    // The count and order of the values are fixed by the type name before them: FitH with a Top of
    // 700 gives page, /FitH, 700. Fit and FitB take no values and reach the default.
    switch (FType) {
    case dtXYZ:
        number(Left());
        number(Top());
        array->AddItem(std::make_unique<TPdfReal>(FZoom < 0 ? 0 : FZoom));
        break;
    case dtFitH:
    case dtFitBH:
        number(Top());
        break;
    case dtFitV:
    case dtFitBV:
        number(Left());
        break;
    case dtFitR:
        number(Left());
        number(Bottom());
        orNull(Right());
        orNull(Top());
        break;
    default:
        break;
    }
    return array;
}

// ---- Outline tree ----------------------------------------------------------------------------

TPdfOutlineEntry::TPdfOutlineEntry(TPdfDoc* ADoc) : FDoc(ADoc) {}

// Sets only the upward link; AddChild joins the new entry to its siblings and raises the counts.
TPdfOutlineEntry::TPdfOutlineEntry(TPdfOutlineEntry* AParent) {
    if (!AParent) throw std::runtime_error("CreateEntry --invalid parent.");
    FParent = AParent;
    FDoc = AParent->FDoc;
    MakeData();
}

// Needs FDoc to be set. Registering the dictionary makes it an indirect object, which other
// entries can then refer to.
void TPdfOutlineEntry::MakeData() {
    TPdfXref* xref = FDoc->Xref();
    SetData(xref->Register(std::make_unique<TPdfDictionary>(xref)));
}

TPdfOutlineEntry* TPdfOutlineEntry::AddChild() {
    // Starts at this entry and climbs to the root, so FCount covers descendants of every depth: a
    // child B added to A, itself the only child of the root, leaves A at 1 and the root at 2.
    for (TPdfOutlineEntry* e = this; e; e = e->FParent)
        ++e->FCount;
    auto* child = FDoc->Own(std::make_unique<TPdfOutlineEntry>(this));
    if (!FFirst) FFirst = child;
    if (FLast) {
        FLast->FNext = child;
        child->FPrev = FLast;
    }
    FLast = child;
    return child;
}

// Entries write their links and, as PDF requires of outline items, a reference to their parent.
void TPdfOutlineEntry::Save() {
    // Siblings are walked by the loop and children by recursion, so one call on a first child
    // writes the whole level and everything below it, and the recursion is only as deep as the
    // tree.
    for (TPdfOutlineEntry* e = this; e; e = e->FNext) {
        TPdfDictionary& d = *e->FData;
        // PDF reads the sign as the state: a closed entry with a count of 3 is written as -3.
        d.AddNumberItem("Count", e->FOpened ? e->FCount : -e->FCount);
        d.AddItem("Title", std::make_unique<TPdfText>(e->FTitle));
        // The destination's array is built now, so it reflects the type and values set up to this
        // moment.
        if (e->FDest) d.AddItem("Dest", e->FDest->GetValue());
        if (e->FParent) d.AddItem("Parent", *e->FParent->FData);
        if (e->FFirst) {
            d.AddItem("First", *e->FFirst->FData);
            d.AddItem("Last", *e->FLast->FData);
            e->FFirst->Save();
        }
        if (e->FPrev) d.AddItem("Prev", *e->FPrev->FData);
        if (e->FNext) d.AddItem("Next", *e->FNext->FData);
    }
}

TPdfOutlineRoot::TPdfOutlineRoot(TPdfDoc* ADoc) : TPdfOutlineEntry(ADoc) {
    FOpened = true;
    // Must precede the next line, which writes to the dictionary made here.
    MakeData();
    FData->AddNameItem("Type", "Outlines");
}

TPdfOutlineRoot* TPdfOutlineRoot::Create(TPdfDoc* ADoc) {
    return ADoc->Own(std::unique_ptr<TPdfOutlineRoot>(new TPdfOutlineRoot(ADoc)));
}

// The root has no title, parent or siblings, so it writes just its count and the ends of its child
// list, then starts the walk at the first child.
void TPdfOutlineRoot::Save() {
    FData->AddNumberItem("Count", FOpened ? FCount : -FCount);
    if (FFirst) {
        FData->AddItem("First", *FFirst->Data());
        FData->AddItem("Last", *FLast->Data());
        FFirst->Save();
    }
}

// ---- Catalog viewer settings -----------------------------------------------------------------

TPdfPageLayout TPdfCatalog::PageLayout() const {
    return static_cast<TPdfPageLayout>(NameIndex(FData, "PageLayout", PDF_PAGE_LAYOUT_NAMES));
}

void TPdfCatalog::SetPageLayout(TPdfPageLayout AValue) {
    SetName(*FData, "PageLayout", PDF_PAGE_LAYOUT_NAMES[AValue]);
}

TPdfPageMode TPdfCatalog::PageMode() const {
    return static_cast<TPdfPageMode>(NameIndex(FData, "PageMode", PDF_PAGE_MODE_NAMES));
}

void TPdfCatalog::SetPageMode(TPdfPageMode AValue) {
    SetName(*FData, "PageMode", PDF_PAGE_MODE_NAMES[AValue]);
}

// Returns null when the dictionary is absent and ACreate is false.
TPdfDictionary* TPdfCatalog::ViewerPreferences(bool ACreate) {
    TPdfDictionary* prefs = FData->PdfDictionaryByName("ViewerPreferences");
    if (!prefs && ACreate)
        prefs =
            FData->Add("ViewerPreferences", std::make_unique<TPdfDictionary>(FData->ObjectMgr()));
    return prefs;
}

TPdfPageMode TPdfCatalog::NonFullScreenPageMode() const {
    return static_cast<TPdfPageMode>(NameIndex(FData->PdfDictionaryByName("ViewerPreferences"),
                                               "NonFullScreenPageMode", PDF_PAGE_MODE_NAMES));
}

void TPdfCatalog::SetNonFullScreenPageMode(TPdfPageMode AValue) {
    TPdfDictionary* prefs = ViewerPreferences(true);
    // Only these two modes are stored. For the others the entry is removed, and
    // NonFullScreenPageMode then reads back as UseNone.
    if (AValue == pmUseOutlines || AValue == pmUseThumbs)
        SetName(*prefs, "NonFullScreenPageMode", PDF_PAGE_MODE_NAMES[AValue]);
    else
        prefs->RemoveItem("NonFullScreenPageMode");
}

TPdfViewerPreferences TPdfCatalog::ViewerPreference() const {
    TPdfDictionary* prefs = FData->PdfDictionaryByName("ViewerPreferences");
    TPdfViewerPreferences set = 0;
    // Bit i stands for name i of the table: HideToolbar and FitWindow set to true give 1 | 8 = 9.
    // An absent flag counts as false.
    for (int i = 0; prefs && i < 5; ++i)
        if (TPdfBoolean* b = prefs->PdfBooleanByName(PDF_VIEWER_PREFERENCE_NAMES[i]);
            b && b->Value())
            set |= 1 << i;
    return set;
}

void TPdfCatalog::SetViewerPreference(TPdfViewerPreferences AValue) {
    // Clearing all flags does not create a dictionary just to leave it empty.
    TPdfDictionary* prefs = ViewerPreferences(AValue != 0);
    if (!prefs) return;
    for (int i = 0; i < 5; ++i)
        if (AValue & (1 << i))
            prefs->AddItem(PDF_VIEWER_PREFERENCE_NAMES[i], std::make_unique<TPdfBoolean>(true));
        else
            prefs->RemoveItem(PDF_VIEWER_PREFERENCE_NAMES[i]);
}

// Removing the entry when no action is set keeps one from an earlier save out of the file.
void TPdfCatalog::SaveOpenAction() {
    if (FOpenAction)
        FData->AddItem("OpenAction", FOpenAction->GetValue());
    else
        FData->RemoveItem("OpenAction");
}
