// A small DOM for XML the spreadsheet library keeps without modelling it class by class:
// nodes with a qualified name, a text content, name/value attributes and owned children.
// Mixed content is not kept: a node with children keeps only the text after its start tag.
#pragma once

#include "platform/rtl/DateTime.h"
#include "spreadsheet/foundation/vrkPXML.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TVrkDOMAttribute {
public:
    TVrkDOMAttribute(std::string AName, std::string AValue)
        : Name(std::move(AName)), Value(std::move(AValue)) {}
    // The value as a 32-bit decimal integer, 0 when it is not one.
    int AsInteger() const;
    // The value decoded as Base64.
    std::string AsBase64() const;

    std::string Name;
    std::string Value;
};

class TVrkDOMAttributes {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TVrkDOMAttribute* Items(int AIndex) const { return FItems[AIndex].get(); }
    TVrkDOMAttribute* Add(std::string_view AName, std::string_view AValue);
    TVrkDOMAttribute* Add(std::string_view AName, const char* AValue) {
        return Add(AName, std::string_view(AValue));
    }
    TVrkDOMAttribute* Add(std::string_view AName, int AValue);
    TVrkDOMAttribute* Add(std::string_view AName, double AValue);
    TVrkDOMAttribute* Add(std::string_view AName, bool AValue); // "1" or "0"
    // Sets the first attribute of that name, or adds one.
    void Update(std::string_view AName, std::string_view AValue);
    void Update(std::string_view AName, const char* AValue) {
        Update(AName, std::string_view(AValue));
    }
    void Update(std::string_view AName, int AValue);
    void Update(std::string_view AName, bool AValue);

    TVrkDOMAttribute* Find(std::string_view AName) const;
    std::string FindValue(std::string_view AName) const;
    std::string FindValueDef(std::string_view AName, std::string_view ADefault) const;
    int FindValueInt(std::string_view AName) const { return FindValueIntDef(AName, 0); }
    int FindValueIntDef(std::string_view AName, int ADefault) const;
    // The value as hexadecimal digits ("FF0000"); ADefault when absent or not hexadecimal.
    int FindValueHexDef(std::string_view AName, int ADefault) const;
    // True for "true", "1" or "t" in any case.
    bool FindValueBool(std::string_view AName) const;
    double FindValueFloatDef(std::string_view AName, int ADefault) const;
    // True when AMatchPrefix + some blank-separated item of the value (quoted items whole)
    // equals AValue.
    bool EqualValue(std::string_view AName, std::string_view AMatchPrefix,
                    std::string_view AValue) const;
    // name="value" and a blank per attribute, values as they stand.
    std::string AsText() const;
    void Clear() { FItems.clear(); }
    void Assign(const TVrkDOMAttributes& ASource);
    std::unique_ptr<TVrkDOMAttributes> Clone() const;

private:
    std::vector<std::unique_ptr<TVrkDOMAttribute>> FItems;
};

class TVrkDOMNode;
using TVrkDOMNodeList = std::vector<TVrkDOMNode*>; // not owning

class TVrkDOMNode {
public:
    explicit TVrkDOMNode(TVrkDOMNode* AParent) : FParent(AParent) {}
    virtual ~TVrkDOMNode() = default;
    TVrkDOMNode(const TVrkDOMNode&) = delete;
    TVrkDOMNode& operator=(const TVrkDOMNode&) = delete;

    // The factory through which a node creates its children.
    virtual std::unique_ptr<TVrkDOMNode> CreateNode(TVrkDOMNode* AParent);

    TVrkDOMNode* Parent() const { return FParent; }
    const std::string& QName() const { return FQName; }
    void SetQName(std::string AQName) { FQName = std::move(AQName); }
    const std::string& Content() const { return FContent; }
    void SetContent(std::string AContent) { FContent = std::move(AContent); }
    const std::string& AsString() const { return FContent; }
    TVrkDOMAttributes& Attributes() { return FAttributes; }
    const TVrkDOMAttributes& Attributes() const { return FAttributes; }

    int Count() const { return static_cast<int>(FChilds.size()); }
    TVrkDOMNode* Items(int AIndex) const { return FChilds[AIndex].get(); }
    // Frees all children; attributes and content stay.
    void Clear() { FChilds.clear(); }
    // Takes ANode's name, content and attributes and appends deep copies of its children.
    void Assign(const TVrkDOMNode& ANode);

    TVrkDOMNode* AddChild(std::string_view AQName);
    TVrkDOMNode* AddChild(std::string_view AQName, std::string_view AContent);
    TVrkDOMNode* AddChild(std::string_view AQName, const char* AContent) {
        return AddChild(AQName, std::string_view(AContent));
    }
    TVrkDOMNode* AddChild(std::string_view AQName, double AContent);
    TVrkDOMNode* AddChild(std::string_view AQName, bool AContent); // "true" / "false"
    // The first child of that name, or a new one.
    TVrkDOMNode* CheckChild(std::string_view AQName);
    TVrkDOMAttribute* AddAttribute(std::string_view AQName, std::string_view AValue);
    TVrkDOMAttribute* AddAttribute(std::string_view AQName, const char* AValue) {
        return AddAttribute(AQName, std::string_view(AValue));
    }
    TVrkDOMAttribute* AddAttribute(std::string_view AQName, int AValue);
    TVrkDOMAttribute* AddAttribute(std::string_view AQName, bool AValue);
    TVrkDOMAttribute* CheckAttribute(std::string_view AQName, std::string_view ADefaultValue);

    void Delete(int AIndex);
    // Removes the child without freeing it; the caller owns it until Insert.
    std::unique_ptr<TVrkDOMNode> Detach(int AIndex);
    // Appends ANode as the last child.
    TVrkDOMNode* Insert(std::unique_ptr<TVrkDOMNode> ANode);
    bool DeleteChildFirst(std::string_view AName);
    bool DeleteChildFirst(const std::vector<std::string>& ANames);
    int DeleteChildAll(std::string_view AName);

    // The node at a '/'-separated path of names (the first child of each name). Absent: null,
    // or with ARequired EVrkXmlError "XML error: Can not find expected node "<path>"".
    TVrkDOMNode* Find(std::string_view APathName, bool ARequired = false) const;
    // The first of ANames that some child bears: its index, and ANode its first child.
    // None: -1 and null, or with ARequired EVrkXmlError "Can not find expected node".
    int Find(const std::vector<std::string>& ANames, bool ARequired, TVrkDOMNode*& ANode) const;
    // Every node at the path, following every child of each name, in document order.
    TVrkDOMNodeList FindAll(std::string_view APathName) const;
    TVrkDOMNode* FindChildWithAttrValue(std::string_view AAttribute, std::string_view AValue) const;
    std::string GetContent(std::string_view AName) const;

    // A deep copy without a parent.
    std::unique_ptr<TVrkDOMNode> Clone() const;
    int Index() const;
    TVrkDOMNode* PrevSibling() const;
    TVrkDOMNode* NextSibling() const;

    int AsInteger() const;
    void SetAsInteger(int AValue);
    double AsFloat() const;
    void SetAsFloat(double AValue);
    // Reads "true", "1", "t" (any case) as true; writes "1" or "0".
    bool AsBoolean() const;
    void SetAsBoolean(bool AValue);
    // Throws EVrkXmlError "Not implemented: TryXmlStrToDateTime".
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime AValue);

    void Write(TVrkWriteXML& AWriter) const;

private:
    void CopyInto(TVrkDOMNode& ATarget) const;
    void CollectAll(std::string_view APathName, TVrkDOMNodeList& AList) const;

    TVrkDOMNode* FParent;
    std::string FQName;
    std::string FContent;
    TVrkDOMAttributes FAttributes;
    std::vector<std::unique_ptr<TVrkDOMNode>> FChilds;
};

// Reads a whole document into a tree below Root ("__ROOT__") and writes the tree back.
class TVrkSimpleDOM : public TVrkReadXML {
public:
    TVrkSimpleDOM();

    // Clears the abort flag and frees every child of the root.
    void Clear() override;
    bool Empty() const { return FRoot->Count() == 0; }
    // Clear, then read AStream as a new read (ARestore is not used).
    std::int64_t LoadFromStream(rtl::TStream* AStream, bool ARestore = false) override;
    void LoadFromString(std::string_view AText);
    // Loads the leading bytes of ABuf (at most AMaxSize) that are LF, CR or printable ASCII;
    // returns how many were taken.
    std::size_t LoadFromBuffer(const char* ABuf, std::size_t AMaxSize);
    // The declaration and the root's first child with its subtree.
    void SaveToStream(rtl::TStream* AStream) const;
    // Written atomically (temporary file renamed over the old one).
    void SaveToFile(const std::string& AFilename) const;
    std::string SaveToString() const;

    TVrkDOMNode* Root() const { return FRoot.get(); }

    void BeginTag() override;
    void EndTag() override;

protected:
    virtual std::unique_ptr<TVrkDOMNode> CreateRoot();

private:
    std::unique_ptr<TVrkDOMNode> FRoot;
    std::vector<TVrkDOMNode*> FStack;
};
