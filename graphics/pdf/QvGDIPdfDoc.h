#pragma once
// The PDF document writer: the cross-reference table that numbers and owns every indirect object,
// the catalog with its page tree, the information dictionary, the fonts and image XObjects in use,
// and the content-stream canvas that draws on the current page. SaveToStream writes a classic
// PDF file (header, objects, cross-reference table of 20-byte rows, trailer).
#include "graphics/pdf/QvGDIPdfTypes.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

class TPdfCanvas;
class TPdfDestination;
class TPdfOutlineRoot;
class TPdfDoc;

enum TPdfCompressionMethod : uint8_t { cmNone };
enum TPdfAnnotationSubType : uint8_t { asTextNotes, asLink };
enum TPdfPageLayout : uint8_t { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPdfPageMode : uint8_t { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TPdfViewerPreference : uint8_t {
    vpHideToolbar,
    vpHideMenubar,
    vpHideWindowUI,
    vpFitWindow,
    vpCenterWindow
};
using TPdfViewerPreferences = uint8_t; // bit (1 << TPdfViewerPreference) per member

struct TPDF_STR_TBL {
    const char* KEY;
    const char* VAL;
};
struct TPDF_INT_TBL {
    const char* KEY;
    int32_t VAL;
};

// One row of the cross-reference table.
struct TPdfXrefEntry {
    char EntryType = 'n';         // 'n' in use, 'f' the free head entry
    int64_t ByteOffset = -1;      // position of the object in the file; -1 until written
    int32_t GenerationNumber = 0; // 65535 for entry 0
    std::unique_ptr<TPdfObject> Value;
    // The 20-byte row: offset (10 digits), generation (5 digits), type, CR LF.
    std::string AsString() const;
};

class TPdfXref : public TPdfObjectMgr {
public:
    TPdfXref();
    // Raises EPdfInvalidOperation "AddObject --wrong object type." for an object that is not
    // direct; otherwise appends it and numbers it by its row.
    TPdfObject* AddObject(std::unique_ptr<TPdfObject> AObject) override;
    TPdfObject* GetObject(int32_t AObjectID) const override;
    TPdfXrefEntry& Items(size_t AIndex) { return FXrefEntries[AIndex]; }
    size_t ItemCount() const { return FXrefEntries.size(); }
    void WriteToStream(TPdfBuffer& AOut) const;

private:
    std::vector<TPdfXrefEntry> FXrefEntries;
};

// A typed view of one dictionary owned by the cross-reference table.
class TPdfDictionaryWrapper {
public:
    virtual ~TPdfDictionaryWrapper() = default;
    TPdfDictionary* Data() const { return FData; }
    virtual void SetData(TPdfDictionary* AData) { FData = AData; }
    bool HasData() const { return FData != nullptr; }

protected:
    TPdfDictionary* FData = nullptr; // not owned
};

class TPdfInfo : public TPdfDictionaryWrapper {
public:
    std::string Text(const char* AKey) const;
    void SetText(const char* AKey, std::string AValue);
    std::string Author() const { return Text("Author"); }
    void SetAuthor(std::string AValue) { SetText("Author", std::move(AValue)); }
    std::string Creator() const { return Text("Creator"); }
    void SetCreator(std::string AValue) { SetText("Creator", std::move(AValue)); }
    std::string Keywords() const { return Text("Keywords"); }
    void SetKeywords(std::string AValue) { SetText("Keywords", std::move(AValue)); }
    std::string Subject() const { return Text("Subject"); }
    void SetSubject(std::string AValue) { SetText("Subject", std::move(AValue)); }
    std::string Title() const { return Text("Title"); }
    void SetTitle(std::string AValue) { SetText("Title", std::move(AValue)); }
    // The parsed date; 0 when missing.
    rtl::TDateTime CreationDate() const;
    void SetCreationDate(rtl::TDateTime AValue);
    rtl::TDateTime ModDate() const;
    void SetModDate(rtl::TDateTime AValue);
};

class TPdfCatalog : public TPdfDictionaryWrapper {
public:
    // Raises EPdfInvalidOperation "GetPages --page object is null.." when missing.
    TPdfDictionary* Pages() const;
    // Stored only when ADictionary's Type is "Pages".
    void SetPages(TPdfDictionary* ADictionary);
    TPdfDestination* OpenAction() const { return FOpenAction; }
    void SetOpenAction(TPdfDestination* AValue) { FOpenAction = AValue; }

    // Viewer settings (QvGDIPdfOutlines.cpp).
    TPdfPageLayout PageLayout() const;
    void SetPageLayout(TPdfPageLayout AValue);
    TPdfPageMode PageMode() const;
    void SetPageMode(TPdfPageMode AValue);
    TPdfPageMode NonFullScreenPageMode() const;
    void SetNonFullScreenPageMode(TPdfPageMode AValue);
    TPdfViewerPreferences ViewerPreference() const;
    void SetViewerPreference(TPdfViewerPreferences AValue);
    // Adds OpenAction = the destination's array when one is set, else removes it.
    void SaveOpenAction();

private:
    TPdfDictionary* ViewerPreferences(bool ACreate);
    TPdfDestination* FOpenAction = nullptr; // not owned
};

// A font in use: its dictionary belongs to the cross-reference table.
class TPdfFont : public TPdfDictionaryWrapper {
public:
    TPdfFont(TPdfXref* AXref, std::string AName) : FXref(AXref), FName(std::move(AName)) {}
    // The name the font was requested by.
    const std::string& Name() const { return FName; }
    // The resource name the document gave it ("F0", "F1", ...).
    const std::string& ResourceName() const { return FResourceName; }
    void SetResourceName(std::string AValue) { FResourceName = std::move(AValue); }
    // Advance width of the Windows-1252 code in 1/1000 of the font size.
    virtual int32_t CharWidth(uint8_t /*ACode*/) const { return 0; }
    // Advance width of the character at 1-based UTF-16 position APos of the UTF-8 text.
    int32_t GetCharWidth(std::string_view AText, size_t APos) const;
    // Called before the document is written: a font whose objects depend on what was drawn
    // (an embedded subset) fills them in.
    virtual void PrepareSave() {}
    static void AddStrElements(TPdfDictionary& ADictionary, const TPDF_STR_TBL* ATable,
                               size_t ACount);
    static void AddIntElements(TPdfDictionary& ADictionary, const TPDF_INT_TBL* ATable,
                               size_t ACount);

protected:
    TPdfXref* FXref; // not owned
    std::string FName;
    std::string FResourceName;
};

class TPdfDoc {
public:
    TPdfDoc();
    ~TPdfDoc();
    TPdfDoc(const TPdfDoc&) = delete;
    TPdfDoc& operator=(const TPdfDoc&) = delete;

    // Discards any document and builds a new, empty one.
    void NewDoc();
    // Appends a page to the current page-tree node and makes it the canvas's page.
    void AddPage();
    // Writes the whole file into AStream from position 0; the stream is emptied first, so
    // nothing of an older content stays after "%%EOF".
    void SaveToStream(rtl::TStream& AStream);
    // The file as bytes.
    std::string SaveToString();
    // Writes the file atomically (a temporary file renamed over the target).
    void SaveToFile(const std::string& AFilename);
    void FreeDoc();
    // NewDoc, AddPage, then nothing more reaches content streams.
    void SetVirtualMode();
    // Pages made from now on select no font until a text needs one (TPdfCanvas).
    void SetFontWhenUsed(bool AValue);

    // The font of that name, created on first use; raises "CreateFont --InvalidFontName:" and
    // the name for a name the registry does not know.
    TPdfFont* GetFont(const std::string& AFontName);
    // The font already in the document under that name, or nullptr.
    TPdfFont* FindFont(const std::string& AFontName) const;
    // Takes a font made outside the registry (an embedded one) into the document under the
    // next resource name; GetFont and the canvas find it by its name from then on.
    TPdfFont* AddFont(std::unique_ptr<TPdfFont> AFont);
    TPdfXObject* GetXObject(std::string_view AName) const;
    void AddXObject(const std::string& AName, std::unique_ptr<TPdfXObject> AXObject);
    void RegisterXObject(TPdfXObject* AObject, const std::string& AName);
    // Registers an XObject not yet named under a free name "<APrefix><n>" and returns the name.
    std::string AddXObjectAuto(std::unique_ptr<TPdfXObject> AXObject, const std::string& APrefix);
    TPdfDictionary* CreateAnnotation(TPdfAnnotationSubType AType, const TPdfRect& ARect);
    // A new destination on the canvas's current page, owned by the document.
    TPdfDestination* CreateDestination();

    bool HasDoc() const { return FHasDoc; }
    TPdfCanvas* Canvas() const;
    TPdfCatalog* Root() const;
    TPdfInfo* Info() const;
    TPdfOutlineRoot* OutlineRoot() const;
    TPdfXref* Xref() const { return FXref.get(); }
    uint16_t DefaultPageWidth() const { return FDefaultPageWidth; }
    void SetDefaultPageWidth(uint16_t AValue) { FDefaultPageWidth = AValue; }
    uint16_t DefaultPageHeight() const { return FDefaultPageHeight; }
    void SetDefaultPageHeight(uint16_t AValue) { FDefaultPageHeight = AValue; }
    TPdfCompressionMethod CompressionMethod() const { return cmNone; }
    bool UseOutlines() const { return FUseOutlines; }
    void SetUseOutlines(bool AValue) { FUseOutlines = AValue; }
    // The header's minor version: 2, raised (never lowered) by features of later versions.
    int VersionMinor() const { return FVersionMinor; }
    void RequireVersion(int AMinor) { FVersionMinor = std::max(FVersionMinor, AMinor); }
    // Takes a wrapper into the document's keeping (outline entries, destinations).
    template <class T> T* Own(std::unique_ptr<T> AWrapper) {
        T* raw = AWrapper.get();
        FObjectList.push_back(std::move(AWrapper));
        return raw;
    }

private:
    TPdfDictionary* CreatePages(TPdfDictionary* AParent);
    void WriteTrailer(TPdfBuffer& AOut, int64_t AXrefAddress) const;

    std::unique_ptr<TPdfCanvas> FCanvas;
    std::unique_ptr<TPdfXref> FXref;
    std::unique_ptr<TPdfDictionary> FTrailer; // bound to the table
    TPdfCatalog* FRoot = nullptr;             // in FObjectList
    TPdfInfo* FInfo = nullptr;                // in FObjectList
    TPdfOutlineRoot* FOutlineRoot = nullptr;  // in FObjectList
    TPdfDictionary* FCurrentPages = nullptr;  // owned by the table
    std::vector<std::unique_ptr<TPdfFont>> FFontList;
    std::vector<std::unique_ptr<TPdfDictionaryWrapper>> FObjectList;
    std::unique_ptr<TPdfArray> FXObjectList;
    bool FHasDoc = false;
    uint16_t FDefaultPageWidth = 596;
    uint16_t FDefaultPageHeight = 842;
    bool FUseOutlines = false;
    int FVersionMinor = 2;
};

// The named sub-dictionary ("Font", "XObject", "ExtGState", ...) of a page's Resources, created
// when missing.
TPdfDictionary* _Page_GetResources(TPdfDictionary& APage, const char* AName);
void _Pages_AddKids(TPdfDictionary& AParent, TPdfDictionary& AKid);
