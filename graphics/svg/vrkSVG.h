// The base of the drawing reader: loads a drawing into the reduced XML model, walks its
// elements depth first and hands every element of the dialect, classified by kind and with
// its attribute values sorted into slots, to four handlers. Unknown elements are skipped
// together with everything inside them.
#pragma once

#include "graphics/css/SvgStyleSheet.h"
#include "graphics/svg/QvGDISVGTypes.h"
#include "platform/xml/QvXmlDoc.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TVRKDocSVG;

// One element during the walk. It holds no attribute values: they live in its document's
// slots, readable through AttributeValue only while the element's begin handler runs.
class TSVGObject {
public:
    explicit TSVGObject(TVRKDocSVG* AOwner) : FOwner(AOwner) {}

    TSVGObjectType Type_() const { return FType; }
    // The element's text as read, and trimmed unless white space is kept: views into the
    // document, valid for the whole walk.
    std::string_view RawText() const { return FRawText; }
    std::string_view Text() const { return FText; }
    // One kind per attribute in document order (satUnknown for unknown names and "style"),
    // followed by the kinds named in the "style" attribute.
    const std::vector<TSVGAttributeType>& Attributes() const { return FAttributes; }
    const std::vector<TSVGAttributeType>& AttrStyle() const { return FAttrStyle; }

    // Classifies the attributes and fills the owner's slots in cascade order, the last writer
    // of a kind winning: presentation attributes, the style sheet's rules, the "style"
    // attribute, the style sheet's "!important" declarations, the style attribute's.
    // The element's id and classes go into AStyle, the entry selectors match it by.
    void AssignAttributes(const TQvXmlAttributeList& AAttributes, TSvgStyleElement& AStyle);
    // Sets one property by name (unknown names are ignored).
    void SetProperty(std::string_view AName, std::string_view AValue);
    // Sets the font longhands a "font" shorthand gives.
    void SetFontShorthand(std::string_view AValue);
    // A view into the document or the style sheet, valid for the whole walk.
    inline std::string_view AttributeValue(TSVGAttributeType AAttr) const;
    bool HasAttribute(TSVGAttributeType AAttr) const { return !AttributeValue(AAttr).empty(); }
    // Empties the owner's slots of every kind this element filled.
    void Clear();

private:
    friend class TVRKDocSVG;
    TVRKDocSVG* FOwner; // not owned
    TSVGObjectType FType = sotNone;
    std::string_view FRawText;
    std::string_view FText;
    std::vector<TSVGAttributeType> FAttributes;
    std::vector<TSVGAttributeType> FAttrStyle;
};

class TVRKDocSVG {
public:
    TVRKDocSVG() = default;
    virtual ~TVRKDocSVG() = default;
    TVRKDocSVG(const TVRKDocSVG&) = delete;
    TVRKDocSVG& operator=(const TVRKDocSVG&) = delete;

    // Load the drawing and walk it. Errors of reading (EXmlParseError, rtl::Exception for a
    // file) pass to the caller; no handler runs then.
    void LoadFromFile(const std::string& AFileName);
    void LoadFromStream(std::istream& AStream);
    void LoadFromBytes(std::string_view ABytes);

    // Exact, case-sensitive look-ups of the dialect's names.
    static bool FindElement(std::string_view AName, TSVGObjectType& AType);
    static bool FindAttribute(std::string_view AName, TSVGAttributeType& AType);

    const std::vector<TSVGObject*>& ObjStack() const { return FObjStack; } // innermost last
    TQvXmlDoc& XML() { return FXML; }
    // The rules of the "style" elements met so far (and of any sheet a reader adds).
    TSvgStyleSheet& StyleSheet() { return FSheet; }

protected:
    // The handlers; the base class does nothing.
    virtual void HandleBeginObject(TQvXmlNode* ANode, TSVGObject* AObject);
    virtual void HandleEndObject(TQvXmlNode* ANode, TSVGObject* AObject);
    virtual void HandleText(std::string_view AText);
    virtual void HandleCSS(const std::string& AText);
    // An element the dialect does not know, skipped with everything inside it.
    virtual void HandleUnknown(TQvXmlNode* ANode);

    // AInShape: the nodes are children of a basic shape, whose drawing children are skipped.
    void DoNodes(const TQvXmlNodeList& ANodes, bool AInShape = false);

    // Set by a reader of whole drawings: a document whose element is not "svg" (in the SVG
    // namespace or none) is refused before the walk with rtl::Exception.
    bool FRequireSvgRoot = false;

private:
    friend class TSVGObject;
    // How an element's name reads with the namespaces in scope.
    enum class TNameKind : uint8_t {
        Dialect, // an element of the drawing (SVG namespace, no namespace, or an extension)
        Foreign  // an element of another namespace, skipped with its content
    };
    void Walk();
    void DoNode(TQvXmlNode* ANode, bool AInShape);
    void DoElement(TQvXmlNode* ANode, TSVGObjectType AType, std::string_view AName);
    // The child of a "switch" element that is read (nullptr: none).
    TQvXmlNode* SwitchChoice(const TQvXmlNode& ASwitch);
    bool InText() const;
    // Pushes the element's namespace declarations; answers how many it pushed.
    size_t PushNamespaces(const TQvXmlNode& ANode);
    void PopNamespaces(size_t ACount);
    TNameKind ResolveName(const TQvXmlNode& ANode, std::string_view& AName) const;
    // Reads the sheets of all style elements before the walk, so that a rule applies to the
    // elements before its sheet too.
    void ReadSheets(const TQvXmlNodeList& ANodes);
    void FindSheets(const TQvXmlNodeList& ANodes, std::vector<const TQvXmlNode*>& APath);
    // Reads the sheet of the element when it is a style element the walk meets (AAround: the
    // elements around it, outermost first).
    void ReadSheet(const TQvXmlNode& ANode, std::span<const TQvXmlNode* const> AAround);

    // The open elements as selectors see them.
    std::span<const TSvgStyleElement> StyleChain() const { return {FStyleChain.data(), FDepth}; }

    TQvXmlDoc FXML;
    // One slot per kind: views into the document (attributes, style attributes) or into the
    // style sheet's declarations, both unchanged while the walk runs.
    std::array<std::string_view, kSVGAttributeTypeCount> FAttributesValue;
    std::vector<TSVGObject*> FObjStack; // the open elements (of FElements)
    TSvgStyleSheet FSheet;
    // Per depth of the walk, the element object and the style entry of the open element there;
    // kept between elements and loads for reuse. FDepth: how many are open.
    std::vector<std::unique_ptr<TSVGObject>> FElements;
    std::vector<TSvgStyleElement> FStyleChain;
    size_t FDepth = 0;
    std::vector<uint32_t> FMatched; // the sheet's rules of the element being read
    // The "!important" declarations of the element's style attribute, applied last.
    std::vector<std::pair<std::string_view, std::string_view>> FImportant;
    // Namespace bindings in scope during the walk, innermost last: (prefix, URI), "" the
    // default namespace.
    std::vector<std::pair<std::string, std::string>> FNamespaces;
};

std::string_view TSVGObject::AttributeValue(TSVGAttributeType AAttr) const {
    return FOwner->FAttributesValue[AAttr];
}
