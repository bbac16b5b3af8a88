#pragma once
// Navigation of a PDF document: destinations (a view of a page), the outline tree (bookmarks)
// and, in QvGDIPdfOutlines.cpp, the catalog's viewer settings. Destinations, entries and the root
// are owned by their document; their dictionaries by its cross-reference table.
#include "graphics/pdf/QvGDIPdfDoc.h"

#include <any>
#include <array>
#include <memory>
#include <string>

enum TPdfDestinationType : uint8_t {
    dtXYZ,
    dtFit,
    dtFitH,
    dtFitV,
    dtFitR,
    dtFitB,
    dtFitBH,
    dtFitBV
};

class TPdfDestination : public TPdfDictionaryWrapper {
public:
    // Raises EPdfInvalidOperation "TPdfDestination --cannot destination object." without a
    // document; takes the canvas's current page ("GetPage --the Page is nil" without one).
    explicit TPdfDestination(TPdfDoc* APdfDoc);

    // A new direct array: page reference, type name, then the values the type needs.
    std::unique_ptr<TPdfArray> GetValue() const;
    TPdfDoc* Doc() const { return FDoc; }
    TPdfDestinationType DestinationType() const { return FType; }
    void SetDestinationType(TPdfDestinationType AValue) { FType = AValue; }
    int32_t Left() const { return FValues[0]; }
    void SetLeft(int32_t AValue) { SetElement(0, AValue); }
    int32_t Top() const { return FValues[1]; }
    void SetTop(int32_t AValue) { SetElement(1, AValue); }
    int32_t Right() const { return FValues[2]; }
    void SetRight(int32_t AValue) { SetElement(2, AValue); }
    int32_t Bottom() const { return FValues[3]; }
    void SetBottom(int32_t AValue) { SetElement(3, AValue); }
    double Zoom() const { return FZoom; }
    // 0 to 10; raises EPdfInvalidValue outside.
    void SetZoom(double AValue);
    int PageWidth() const;
    int PageHeight() const;
    // A caller's object kept with the destination.
    std::any Reference;

private:
    void SetElement(int AIndex, int32_t AValue) { FValues[AIndex] = AValue < 0 ? -1 : AValue; }

    TPdfDoc* FDoc;         // not owned
    TPdfDictionary* FPage; // the page viewed; owned by the table
    TPdfDestinationType FType = dtXYZ;
    std::array<int32_t, 4> FValues{};
    double FZoom = 1.0;
};

class TPdfOutlineEntry : public TPdfDictionaryWrapper {
public:
    // Raises "CreateEntry --invalid parent." without a parent.
    explicit TPdfOutlineEntry(TPdfOutlineEntry* AParent);

    // A new last child; the counts of this entry and its ancestors grow by one.
    TPdfOutlineEntry* AddChild();
    // Writes the links of this entry, its children and its following siblings.
    virtual void Save();

    TPdfOutlineEntry* Parent() const { return FParent; }
    TPdfOutlineEntry* Next() const { return FNext; }
    TPdfOutlineEntry* Prev() const { return FPrev; }
    TPdfOutlineEntry* First() const { return FFirst; }
    TPdfOutlineEntry* Last() const { return FLast; }
    TPdfDestination* Dest() const { return FDest; }
    void SetDest(TPdfDestination* AValue) { FDest = AValue; }
    TPdfDoc* Doc() const { return FDoc; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(std::string AValue) { FTitle = std::move(AValue); }
    bool Opened() const { return FOpened; }
    void SetOpened(bool AValue) { FOpened = AValue; }
    int32_t Count() const { return FCount; }
    std::any Reference;

protected:
    explicit TPdfOutlineEntry(TPdfDoc* ADoc);
    void MakeData();

    TPdfOutlineEntry* FParent = nullptr; // the links are owned by the document
    TPdfOutlineEntry* FNext = nullptr;
    TPdfOutlineEntry* FPrev = nullptr;
    TPdfOutlineEntry* FFirst = nullptr;
    TPdfOutlineEntry* FLast = nullptr;
    TPdfDestination* FDest = nullptr; // not owned
    TPdfDoc* FDoc = nullptr;
    std::string FTitle;
    bool FOpened = false;
    int32_t FCount = 0;
};

class TPdfOutlineRoot : public TPdfOutlineEntry {
public:
    // The root of ADoc's outline tree (Type /Outlines), owned by the document.
    static TPdfOutlineRoot* Create(TPdfDoc* ADoc);
    void Save() override;

private:
    explicit TPdfOutlineRoot(TPdfDoc* ADoc);
};
