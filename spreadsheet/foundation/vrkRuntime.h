// The runtime of the schema parsers: the element base, the owning list of repeated children,
// the push-parser driver over the streaming reader and the document base.
//
// How schema classes are made: by hand, one class per complex type, following the rules
// below; one shared copy of this runtime serves every schema unit (the variants differ only in
// the reader hooks a unit overrides). Element and attribute names are matched as strings, never
// by hash alone, so a foreign name whose byte sum equals a declared one is not taken for it.
#pragma once

#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/foundation/vrkPXML.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVRKDocBase;
class TVRKReader;

// What an element holds, for writing and after reading (TVrkAssigneds as bits).
enum TVrkAssigned : std::uint8_t {
    xaElements = 1,   // at least one child to write
    xaAttributes = 2, // at least one attribute to write
    xaContent = 4,    // text content to write
    xaRead = 8,       // met while reading
};
using TVrkAssigneds = std::uint8_t;

class TVRKBase {
public:
    TVRKBase(TVRKDocBase* AOwner, int AElementCount, int AAttributeCount)
        : FOwner(AOwner), FElementCount(AElementCount), FAttributeCount(AAttributeCount) {}
    virtual ~TVRKBase() = default;
    TVRKBase(const TVRKBase&) = delete;
    TVRKBase& operator=(const TVRKBase&) = delete;

    // Recomputes FAssigneds for writing; returns how many things of the element are set.
    virtual int CheckAssigned() { return 1; }
    // The object that takes a child start tag; the base takes it itself.
    virtual TVRKBase* HandleElement(TVRKReader&) { return this; }
    virtual void AssignAttributes(TVrkXMLAttributeList&) {}
    // Called each time one of the element's children has ended.
    virtual void AfterTag() {}
    // Writes the children / adds the attributes to the writer's pending attributes.
    virtual void Write(TVrkWriteXML&) const {}
    virtual void WriteAttributes(TVrkWriteXML&) const {}

    bool Available() const { return (FAssigneds & xaRead) != 0; }
    bool Assigned() const { return FAssigneds != 0; }
    TVrkAssigneds FAssigneds = 0;
    std::string FContent; // text content, for the types that have some

protected:
    // Reports an undeclared element or attribute to the document's error sink.
    void Unknown(TVrkErrorMsg AMsg, std::string_view AName);

    TVRKDocBase* FOwner;
    int FElementCount;
    int FAttributeCount;
};

// Writes a single child under AName when it is assigned: attributes, content, children.
void WriteVrkChild(TVrkWriteXML& AWriter, const TVRKBase& AChild, std::string_view AName);

// An owning list of repeated child elements of type T.
template <class T> class TVRKBaseObjectList {
public:
    explicit TVRKBaseObjectList(TVRKDocBase* AOwner) : FOwner(AOwner) {}
    T* Add() {
        FItems.push_back(std::make_unique<T>(FOwner));
        return FItems.back().get();
    }
    T* GetItems(int AIndex) const { return FItems[AIndex].get(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    void Clear() { FItems.clear(); }
    int CheckAssigned() {
        int n = 0;
        for (auto& item : FItems)
            n += item->CheckAssigned();
        FAssigned = n > 0;
        return n;
    }
    // Every item, assigned or not, under AName.
    void Write(TVrkWriteXML& AWriter, std::string_view AName) const {
        for (const auto& item : FItems) {
            TVrkAssigneds keep = item->FAssigneds;
            item->FAssigneds |= xaRead; // written even when empty
            WriteVrkChild(AWriter, *item, AName);
            item->FAssigneds = keep;
        }
    }
    bool FAssigned = false;

private:
    TVRKDocBase* FOwner;
    std::vector<std::unique_ptr<T>> FItems;
};

// Drives an element tree from the reader's callbacks.
class TVRKReader : public TVrkReadXML {
public:
    TVRKReader(TVrkPErrors* AErrors, TVRKBase* ARoot) : FCurrent(ARoot), FErrors(AErrors) {}
    void BeginTag() override;
    void EndTag() override;
    TVrkPErrors* Errors() const { return FErrors; }

private:
    TVRKBase* FCurrent;
    std::vector<TVRKBase*> FStack;
    TVrkPErrors* FErrors;
};

class TVRKDocBase {
public:
    virtual ~TVRKDocBase() = default;
    TVrkPErrors& Errors() { return FErrors; }

protected:
    TVrkPErrors FErrors;
};
