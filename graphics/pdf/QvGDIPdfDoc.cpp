// The PDF document writer: cross-reference table, catalog, information, page tree, fonts,
// XObjects, annotations and the file layout.
#include "graphics/pdf/QvGDIPdfDoc.h"

#include "graphics/pdf/QvGDIPdfCanvas.h"
#include "graphics/pdf/QvGDIPdfFonts.h"
#include "graphics/pdf/QvGDIPdfOutlines.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"

#include <cstdio>

namespace {
// CreateAnnotation indexes this table with the numeric value of TPdfAnnotationSubType, so the
// order must follow that enum, and a new subtype needs its name at the matching position.
const char* const PDF_ANNOTATION_TYPE_NAMES[] = {
    "Text",      "Link",      "Sound",     "FreeText", "Stamp",          "Square", "Circle",
    "StrikeOut", "Highlight", "Underline", "Ink",      "FileAttachment", "Popup"};
} // namespace

// ---- Cross-reference table -------------------------------------------------------------------

std::string TPdfXrefEntry::AsString() const {
    // The cross-reference format wants rows of exactly 20 bytes: 10 digits, a space, 5 digits, a
    // space, the type letter and CR LF. Offset 1234 with generation 0 and type n gives "0000001234
    // 00000 n". A negative offset is written as 0, because a minus sign would spoil the digits.
    char row[48];
    std::snprintf(row, sizeof row, "%010lld %05d %c\r\n",
                  static_cast<long long>(ByteOffset < 0 ? 0 : ByteOffset), GenerationNumber,
                  EntryType);
    return row;
}

// Entry 0 is the head of the free list that PDF requires, with generation 65535 and no object
// behind it. Real objects therefore number from 1, which is why the loops in SaveToString start at
// 1.
TPdfXref::TPdfXref() {
    FXrefEntries.emplace_back();
    FXrefEntries[0].EntryType = 'f';
    FXrefEntries[0].GenerationNumber = 65535;
}

// Takes ownership and makes the index of the new entry the object number, so entries must never be
// reordered or removed from the middle. A null object, or one whose type is not otDirectObject, is
// refused before the table grows. The returned pointer stays valid when the vector reallocates,
// because the entry holds the object through a pointer.
TPdfObject* TPdfXref::AddObject(std::unique_ptr<TPdfObject> AObject) {
    if (!AObject || AObject->ObjectType() != otDirectObject)
        throw EPdfInvalidOperation("AddObject --wrong object type.");
    TPdfXrefEntry& entry = FXrefEntries.emplace_back();
    entry.GenerationNumber = AObject->GenerationNumber();
    AObject->SetObjectNumber(static_cast<int32_t>(FXrefEntries.size() - 1));
    entry.Value = std::move(AObject);
    return entry.Value.get();
}

// Gives null for a number outside the table, and also for 0, whose entry holds no object.
TPdfObject* TPdfXref::GetObject(int32_t AObjectID) const {
    if (AObjectID < 0 || static_cast<size_t>(AObjectID) >= FXrefEntries.size()) return nullptr;
    return FXrefEntries[AObjectID].Value.get();
}

// Writes a single section starting at object 0, with a count that includes the free entry: five
// objects give "0 6". The byte offsets must already be filled in, which SaveToString does while it
// writes the objects.
void TPdfXref::WriteToStream(TPdfBuffer& AOut) const {
    AOut += "xref\r\n0 ";
    AppendInt(AOut, static_cast<int64_t>(FXrefEntries.size()));
    AOut += "\r\n";
    for (const TPdfXrefEntry& e : FXrefEntries)
        AOut += e.AsString();
}

// ---- Wrappers --------------------------------------------------------------------------------

std::string TPdfInfo::Text(const char* AKey) const {
    // A missing key reads as an empty string, so callers cannot tell it from an entry stored
    // empty.
    TPdfText* t = FData->PdfTextByName(AKey);
    return t ? t->Value() : std::string();
}

void TPdfInfo::SetText(const char* AKey, std::string AValue) {
    FData->AddItem(AKey, std::make_unique<TPdfText>(std::move(AValue)));
}

// The date lives in the dictionary as PDF date text and is parsed again on each call; without an
// entry the result is 0.
rtl::TDateTime TPdfInfo::CreationDate() const {
    TPdfText* t = FData->PdfTextByName("CreationDate");
    return t ? _PdfDateToDateTime(t->Value()) : 0;
}

void TPdfInfo::SetCreationDate(rtl::TDateTime AValue) {
    SetText("CreationDate", _DateTimeToPdfDate(AValue));
}

rtl::TDateTime TPdfInfo::ModDate() const {
    TPdfText* t = FData->PdfTextByName("ModDate");
    return t ? _PdfDateToDateTime(t->Value()) : 0;
}

void TPdfInfo::SetModDate(rtl::TDateTime AValue) {
    SetText("ModDate", _DateTimeToPdfDate(AValue));
}

TPdfDictionary* TPdfCatalog::Pages() const {
    TPdfDictionary* pages = FData->PdfDictionaryByName("Pages");
    if (!pages) throw EPdfInvalidOperation("GetPages --page object is null..");
    return pages;
}

// A null dictionary, or one whose Type is not "Pages", is ignored without an error, so the Type
// must be set before the call, as CreatePages does.
void TPdfCatalog::SetPages(TPdfDictionary* ADictionary) {
    if (ADictionary && _GetTypeOf(*ADictionary) == "Pages") FData->AddItem("Pages", *ADictionary);
}

// APos is a 1-based UTF-16 index: 1 asks for the first character. The character is converted to
// Windows-1252, and anything that does not come out as exactly one byte counts as width 0.
int32_t TPdfFont::GetCharWidth(std::string_view AText, size_t APos) const {
    if (APos < 1) return 0;
    std::string ch = rtl::Utf16Copy(AText, APos - 1, 1);
    std::string code = rtl::Utf8ToCp1252(ch);
    return code.size() == 1 ? CharWidth(static_cast<uint8_t>(code[0])) : 0;
}

// The table carries no end mark, so ACount must not exceed its number of entries.
void TPdfFont::AddStrElements(TPdfDictionary& ADictionary, const TPDF_STR_TBL* ATable,
                              size_t ACount) {
    for (size_t i = 0; i < ACount; ++i)
        ADictionary.AddNameItem(ATable[i].KEY, ATable[i].VAL);
}

void TPdfFont::AddIntElements(TPdfDictionary& ADictionary, const TPDF_INT_TBL* ATable,
                              size_t ACount) {
    for (size_t i = 0; i < ACount; ++i)
        ADictionary.AddNumberItem(ATable[i].KEY, ATable[i].VAL);
}

// ---- Page tree -------------------------------------------------------------------------------

void _Pages_AddKids(TPdfDictionary& AParent, TPdfDictionary& AKid) {
    // AParent must already hold a Kids array, which CreatePages gives it. Count is rewritten from
    // the length of the array after each addition, so the two stay in step.
    TPdfArray* kids = AParent.PdfArrayByName("Kids");
    kids->AddItem(AKid);
    AParent.AddNumberItem("Count", static_cast<int32_t>(kids->ItemCount()));
}

// Creates the Resources dictionary and the named one inside it when either is absent, so callers
// get a usable dictionary that belongs to the page.
TPdfDictionary* _Page_GetResources(TPdfDictionary& APage, const char* AName) {
    TPdfDictionary* resources = APage.PdfDictionaryByName("Resources");
    if (!resources)
        resources = APage.Add("Resources", std::make_unique<TPdfDictionary>(APage.ObjectMgr()));
    TPdfDictionary* sub = resources->PdfDictionaryByName(AName);
    if (!sub) sub = resources->Add(AName, std::make_unique<TPdfDictionary>(APage.ObjectMgr()));
    return sub;
}

// ---- Document --------------------------------------------------------------------------------

TPdfDoc::TPdfDoc() : FCanvas(std::make_unique<TPdfCanvas>(this)) {}

// FreeDoc runs while the members are still alive; it needs the canvas for Detach and fixes the
// order in which the rest is released.
TPdfDoc::~TPdfDoc() {
    FreeDoc();
}

// With a parent of Type "Pages" the new node becomes its kid; otherwise it becomes the root of the
// page tree in the catalog, so FRoot must already be bound to its dictionary.
TPdfDictionary* TPdfDoc::CreatePages(TPdfDictionary* AParent) {
    auto* pages = FXref->Register(std::make_unique<TPdfDictionary>(FXref.get()));
    pages->AddNameItem("Type", "Pages");
    pages->AddItem("Kids", std::make_unique<TPdfArray>(FXref.get()));
    pages->AddNumberItem("Count", 0);
    if (AParent && _GetTypeOf(*AParent) == "Pages")
        _Pages_AddKids(*AParent, *pages);
    else
        FRoot->SetPages(pages);
    return pages;
}

void TPdfDoc::NewDoc() {
    FreeDoc();
    FXref = std::make_unique<TPdfXref>();
    FTrailer = std::make_unique<TPdfDictionary>(FXref.get());
    // Only a placeholder: WriteTrailer looks this number up and sets the real value, so the entry
    // has to exist.
    FTrailer->AddNumberItem("Size", 0);
    FXObjectList = std::make_unique<TPdfArray>(FXref.get());
    FVersionMinor = 2;

    auto* catalog = FXref->Register(std::make_unique<TPdfDictionary>(FXref.get()));
    catalog->AddNameItem("Type", "Catalog");
    FTrailer->AddItem("Root", *catalog);
    FRoot = Own(std::make_unique<TPdfCatalog>());
    FRoot->SetData(catalog);
    // The outline root is made only here. Switching FUseOutlines on later has no effect until the
    // next NewDoc, and OutlineRoot raises until then.
    if (FUseOutlines) {
        FOutlineRoot = TPdfOutlineRoot::Create(this);
        catalog->AddItem("Outlines", *FOutlineRoot->Data());
    }
    auto* info = FXref->Register(std::make_unique<TPdfDictionary>(FXref.get()));
    info->AddItem("Producer", std::make_unique<TPdfText>("QvPdf version 0.9"));
    FTrailer->AddItem("Info", *info);
    FInfo = Own(std::make_unique<TPdfInfo>());
    FInfo->SetData(info);
    FInfo->SetCreationDate(rtl::Now());
    FHasDoc = true;
    FCurrentPages = CreatePages(nullptr);
    FRoot->SetPages(FCurrentPages);
}

void TPdfDoc::AddPage() {
    if (!FCurrentPages) throw EPdfInvalidOperation("AddPage --current pages null.");
    auto* page = FXref->Register(std::make_unique<TPdfDictionary>(FXref.get()));
    _Pages_AddKids(*FCurrentPages, *page);
    page->AddNameItem("Type", "Page");
    page->AddItem("Parent", *FCurrentPages);
    // The page size is fixed at this moment; later changes to the defaults affect only pages added
    // afterwards.
    page->AddItem("MediaBox", TPdfArray::CreateNumArray(
                                  FXref.get(), {0, 0, FDefaultPageWidth, FDefaultPageHeight}));
    auto resources = std::make_unique<TPdfDictionary>(FXref.get());
    resources->AddItem("Font", std::make_unique<TPdfDictionary>(FXref.get()));
    resources->AddItem("XObject", std::make_unique<TPdfDictionary>(FXref.get()));
    auto procSet = std::make_unique<TPdfArray>(FXref.get());
    for (const char* name : {"PDF", "Text", "ImageC"})
        procSet->AddItem(std::make_unique<TPdfName>(name));
    resources->AddItem("ProcSet", std::move(procSet));
    page->AddItem("Resources", std::move(resources));
    // PDF allows streams only as indirect objects, so the contents are registered in the table and
    // the page merely refers to them.
    auto* contents = FXref->Register(std::make_unique<TPdfStream>(FXref.get()));
    page->AddItem("Contents", *contents);
    // Comes last because SetPage may select a font on a fresh page at once, which needs the
    // resources and the contents stream in place.
    FCanvas->SetPage(page);
}

// Does nothing without a document, so it can be called repeatedly. The XObject list, the fonts and
// the wrappers go first, the last two newest first, because they refer to objects the table owns;
// the table follows. The canvas outlives the document, so it must drop its pointers to the freed
// page and stream.
void TPdfDoc::FreeDoc() {
    if (!FHasDoc) return;
    FXObjectList.reset();
    while (!FFontList.empty())
        FFontList.pop_back();
    while (!FObjectList.empty())
        FObjectList.pop_back();
    FXref.reset();
    FTrailer.reset();
    FInfo = nullptr;
    FRoot = nullptr;
    FOutlineRoot = nullptr;
    FCurrentPages = nullptr;
    FCanvas->Detach();
    FHasDoc = false;
}

// Builds a real document with one page so that fonts can be loaded and text measured, then stops
// the canvas from writing. Detach leaves the virtual flag set, so a later NewDoc does not bring
// writing back.
void TPdfDoc::SetVirtualMode() {
    NewDoc();
    AddPage();
    FCanvas->SetVirtual();
}

// ---- Fonts, XObjects, annotations --------------------------------------------------------------

TPdfFont* TPdfDoc::GetFont(const std::string& AFontName) {
    // Each font is created on its first request and shared afterwards: a second request for
    // "Arial" returns the same object. A name without a factory raises an error.
    if (!FHasDoc) throw EPdfInvalidOperation("GetFont --document is null.");
    if (TPdfFont* font = FindFont(AFontName)) return font;
    const TPdfFontFactory* factory = FindPdfFontClass(AFontName);
    if (!factory) throw std::runtime_error("CreateFont --InvalidFontName:" + AFontName);
    return AddFont((*factory)(FXref.get(), AFontName));
}

TPdfFont* TPdfDoc::FindFont(const std::string& AFontName) const {
    for (const auto& font : FFontList)
        if (font->Name() == AFontName) return font.get();
    return nullptr;
}

TPdfFont* TPdfDoc::AddFont(std::unique_ptr<TPdfFont> AFont) {
    if (!FHasDoc) throw EPdfInvalidOperation("AddFont --document is null.");
    // The list only grows until FreeDoc empties it, so its size gives a unique name: F0 for the
    // first font, F1 for the second. The name goes into both the dictionary and the font object,
    // and the two must agree.
    std::string resource = "F" + std::to_string(FFontList.size());
    AFont->Data()->AddNameItem("Name", resource);
    AFont->SetResourceName(std::move(resource));
    FFontList.push_back(std::move(AFont));
    return FFontList.back().get();
}

// Searches by the Name attribute that RegisterXObject sets; without a document the list is gone
// and the result is null.
TPdfXObject* TPdfDoc::GetXObject(std::string_view AName) const {
    if (!FXObjectList) return nullptr;
    for (size_t i = 0; i < FXObjectList->ItemCount(); ++i) {
        auto* x = dynamic_cast<TPdfXObject*>(FXObjectList->Items(i));
        TPdfName* name = x ? x->Attributes().PdfNameByName("Name") : nullptr;
        if (name && name->Value() == AName) return x;
    }
    return nullptr;
}

// The object is registered with the table only once it is accepted: a refused XObject is not
// written with the document.
void TPdfDoc::RegisterXObject(TPdfXObject* AObject, const std::string& AName) {
    if (!AObject) throw EPdfInvalidValue("RegisterXObject --AObject is null");
    if (_GetTypeOf(AObject->Attributes()) != "XObject")
        throw EPdfInvalidValue("RegisterXObject --not XObject");
    // An object that already has a Name counts as registered: it keeps that name and is not listed
    // twice.
    if (AObject->Attributes().PdfNameByName("Name")) return;
    if (GetXObject(AName)) throw EPdfInvalidValue("RegisterXObject --dupulicate name: " + AName);
    FXObjectList->AddItem(*AObject);
    AObject->Attributes().AddNameItem("Name", AName);
}

void TPdfDoc::AddXObject(const std::string& AName, std::unique_ptr<TPdfXObject> AXObject) {
    if (!FHasDoc) throw EPdfInvalidOperation("AddImage --document is null.");
    if (GetXObject(AName))
        throw std::runtime_error("AddImage --the image named " + AName + " is already exists..");
    // All the checks come before Register, since from then on the table owns the object and
    // SaveToString would write it. An existing Name must be caught here too, because
    // RegisterXObject would return quietly and leave the object unknown under AName.
    TPdfName* subtype = AXObject ? AXObject->Attributes().PdfNameByName("Subtype") : nullptr;
    if (!AXObject || _GetTypeOf(AXObject->Attributes()) != "XObject" || !subtype ||
        subtype->Value() != "Image")
        throw std::runtime_error("AddImage --the image is not valid TPdfImage..");
    if (AXObject->Attributes().PdfNameByName("Name"))
        throw EPdfInvalidValue("RegisterXObject --dupulicate name: " + AName);
    TPdfXObject* registered = FXref->Register(std::move(AXObject));
    RegisterXObject(registered, AName);
}

std::string TPdfDoc::AddXObjectAuto(std::unique_ptr<TPdfXObject> AXObject,
                                    const std::string& APrefix) {
    if (!FHasDoc) throw EPdfInvalidOperation("AddImage --document is null.");
    std::string name;
    // Starts at the current count, which is usually free, and moves on past names already taken:
    // with three objects and the prefix "Im" it tries Im3, then Im4.
    for (size_t n = FXObjectList->ItemCount();; ++n) {
        name = APrefix + std::to_string(n);
        if (!GetXObject(name)) break;
    }
    TPdfXObject* registered = FXref->Register(std::move(AXObject));
    RegisterXObject(registered, name);
    return name;
}

TPdfDictionary* TPdfDoc::CreateAnnotation(TPdfAnnotationSubType AType, const TPdfRect& ARect) {
    if (!FHasDoc) throw EPdfInvalidOperation("AddAnotation --document is null.");
    auto* annot = FXref->Register(std::make_unique<TPdfDictionary>(FXref.get()));
    annot->AddNameItem("Type", "Annot");
    annot->AddNameItem("Subtype", PDF_ANNOTATION_TYPE_NAMES[AType]);
    auto rect = std::make_unique<TPdfArray>(FXref.get());
    // The values are stored as given, without the unit conversion and flip that the canvas
    // applies, so ARect must already be in PDF page coordinates.
    for (float v : {ARect.Left, ARect.Top, ARect.Right, ARect.Bottom})
        rect->AddItem(std::make_unique<TPdfReal>(v));
    annot->AddItem("Rect", std::move(rect));
    // The annotation belongs to the page current on the canvas, so select that page first. Its
    // Annots array is made with the first annotation.
    TPdfDictionary* page = FCanvas->Page();
    TPdfArray* annots = page->PdfArrayByName("Annots");
    if (!annots) annots = page->Add("Annots", std::make_unique<TPdfArray>(FXref.get()));
    annots->AddItem(*annot);
    return annot;
}

TPdfDestination* TPdfDoc::CreateDestination() {
    return Own(std::make_unique<TPdfDestination>(this));
}

// ---- Accessors -------------------------------------------------------------------------------

void TPdfDoc::SetFontWhenUsed(bool AValue) {
    FCanvas->SetFontWhenUsed(AValue);
}

// The canvas exists from construction on, but is handed out only while there is a document to draw
// into.
TPdfCanvas* TPdfDoc::Canvas() const {
    if (!FHasDoc) throw EPdfInvalidOperation("GetCanvas --Document is null");
    return FCanvas.get();
}

TPdfCatalog* TPdfDoc::Root() const {
    if (!FHasDoc) throw EPdfInvalidOperation("GetRoot --this method can not use this state..");
    return FRoot;
}

TPdfInfo* TPdfDoc::Info() const {
    if (!FHasDoc) throw EPdfInvalidOperation("GetInfo --this method can not use this state..");
    return FInfo;
}

TPdfOutlineRoot* TPdfDoc::OutlineRoot() const {
    if (!FHasDoc) throw EPdfInvalidOperation("GetOutlineRoot --document is null..");
    if (!FUseOutlines || !FOutlineRoot)
        throw EPdfInvalidOperation("GetOutlineRoot --not use outline mode..");
    return FOutlineRoot;
}

// ---- Saving ----------------------------------------------------------------------------------

void TPdfDoc::WriteTrailer(TPdfBuffer& AOut, int64_t AXrefAddress) const {
    // ItemCount includes the free entry 0, so Size is the highest object number plus one, as PDF
    // requires.
    FTrailer->PdfNumberByName("Size")->SetValue(static_cast<int32_t>(FXref->ItemCount()));
    AOut += "trailer\r\n";
    FTrailer->WriteToStream(AOut);
    AOut += "\r\nstartxref\r\n";
    AppendInt(AOut, AXrefAddress);
    AOut += "\r\n%%EOF\r\n";
}

std::string TPdfDoc::SaveToString() {
    if (!FHasDoc) throw EPdfInvalidOperation("SaveToStream --there is no document to save.");
    FCanvas->Page();
    // These steps still change objects, so they must finish before the write loop; a change to an
    // object already written would miss the file. The modification date is renewed with every
    // save.
    FInfo->SetModDate(rtl::Now());
    FRoot->SaveOpenAction();
    if (FUseOutlines && FOutlineRoot) FOutlineRoot->Save();
    for (const auto& font : FFontList)
        font->PrepareSave();
    TPdfBuffer out;
    // Used only to reserve memory, so a wrong guess costs no more than reallocations. Ten entries
    // with one stream of 5000 bytes give 1024 + 5064 + 1000 = 7088.
    size_t estimate = 1024;
    for (size_t i = 1; i < FXref->ItemCount(); ++i)
        if (auto* s = dynamic_cast<TPdfStream*>(FXref->Items(i).Value.get()))
            estimate += s->Stream().size() + 64;
    out.reserve(estimate + FXref->ItemCount() * 100);
    out += "%PDF-1." + std::to_string(FVersionMinor) + " \r\n";
    for (size_t i = 1; i < FXref->ItemCount(); ++i) {
        TPdfXrefEntry& entry = FXref->Items(i);
        // Taken before the object is written, so it marks its first byte. The buffer starts with
        // the file header, so its size equals the file offset: after "%PDF-1.2", a space and CR
        // LF, object 1 starts at 11.
        int64_t position = static_cast<int64_t>(out.size());
        entry.Value->WriteValueToStream(out);
        entry.ByteOffset = position;
    }
    // The address of the "xref" keyword, which readers find through startxref at the end of the
    // file; it must be taken before the table is appended.
    int64_t xref = static_cast<int64_t>(out.size());
    FXref->WriteToStream(out);
    WriteTrailer(out, xref);
    return out;
}

void TPdfDoc::SaveToStream(rtl::TStream& AStream) {
    // The whole document is built before the stream is emptied, so an error while building leaves
    // the old content untouched.
    std::string bytes = SaveToString();
    AStream.SetSize(0);
    AStream.SetPosition(0);
    AStream.WriteString(bytes);
}

void TPdfDoc::SaveToFile(const std::string& AFilename) {
    rtl::WriteFileAtomic(AFilename, SaveToString());
}
