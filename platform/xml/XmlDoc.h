// A small XML document model: a tree of nodes with attributes, look-ups by name and path,
// editing, a parser and a writer. The program's document, template and settings files use it.
#pragma once

#include "platform/rtl/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class TXmlDoc;
class TXmlNode;

enum TXmlNodeType : uint8_t {
    ntElement,
    ntText,
    ntCData,
    ntProcessingInstr,
    ntComment,
    ntDocument,
    ntDocType,
    ntXmlDecl
};

// Kind filter of the find operations; the empty set matches every kind.
class TXmlNodeTypes {
public:
    constexpr TXmlNodeTypes() = default;
    constexpr TXmlNodeTypes(std::initializer_list<TXmlNodeType> ATypes) {
        for (TXmlNodeType t : ATypes)
            FBits |= uint16_t(1u << t);
    }
    constexpr bool Matches(TXmlNodeType AType) const { return FBits == 0 || (FBits >> AType) & 1u; }

private:
    uint16_t FBits = 0;
};

enum TXmlAttributeType : uint8_t {
    atValue, // written as name="value"
    atSingle // a bare name without value
};

enum TXmlOption : uint8_t {
    doNodeAutoIndent, // kept for compatibility; has no effect
    doCompact,        // writing: no line breaks, no indentation
    doParseProcessingInstr,
    doPreserveWhiteSpace,
    doCaseInsensitive,
    doWriteBOM
};

class TXmlOptions {
public:
    constexpr TXmlOptions() = default;
    constexpr TXmlOptions(std::initializer_list<TXmlOption> AOptions) {
        for (TXmlOption o : AOptions)
            Include(o);
    }
    constexpr bool Has(TXmlOption AOption) const { return (FBits >> AOption) & 1u; }
    constexpr void Include(TXmlOption AOption) { FBits |= uint8_t(1u << AOption); }
    constexpr void Exclude(TXmlOption AOption) { FBits &= uint8_t(~(1u << AOption)); }

private:
    uint8_t FBits = 0;
};

// Errors of the model: list indexes out of range, files that cannot be read or written.
class EXmlError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Malformed input. The message names the problem and where it is ("line 3, column 7").
class EXmlParseError : public EXmlError {
public:
    EXmlParseError(const std::string& AMessage, std::size_t AOffset, int ALine, int AColumn);
    std::size_t Offset() const { return FOffset; } // byte offset in the decoded text
    int Line() const { return FLine; }             // 1-based
    int Column() const { return FColumn; }         // 1-based, in characters

private:
    std::size_t FOffset;
    int FLine;
    int FColumn;
};

// What XmlEscape turns into references besides & < > ", one bit each.
enum TXmlEscapeExtra : unsigned {
    xeApos = 1,  // the apostrophe, as &apos;
    xeCR = 2,    // carriage return, as &#13;
    xeTabLF = 4, // tab and line feed, as &#9; and &#10;
};
// AText with & < > " as entities and the characters AExtra names as references.
std::string XmlEscape(std::string_view AText, unsigned AExtra);
// The same appended to AOut.
void XmlEscapeAppend(std::string& AOut, std::string_view AText, unsigned AExtra);

// Text of bytes that should be UTF-8: well-formed sequences decode as UTF-8, every other
// byte as its Windows-1252 character. Never fails.
std::string XmlLenientUtf8(std::string_view ABytes);
// The same text without a copy when the bytes are well-formed UTF-8: a view of ABytes
// themselves, or else of ABuffer, which receives the decoded text.
std::string_view XmlLenientUtf8(std::string_view ABytes, std::string& ABuffer);

// The memory of a document's nodes, attributes, their lists and their texts: blocks handed
// out in order (a request larger than a block gets one of its own), all freed at once. The
// first 2 MiB come in blocks of 64 KiB from the heap's reusable memory, so a small document
// loaded after another one does not have to fault in fresh pages. A large document takes
// fresh memory anyway: its further blocks (256 KiB) are mapped with their pages filled in by
// one system call instead of one page fault per page.
class TXmlArena {
public:
    TXmlArena() = default;
    ~TXmlArena() { Release(); }
    TXmlArena(const TXmlArena&) = delete;
    TXmlArena& operator=(const TXmlArena&) = delete;

    // ABytes aligned to AAlign (a power of two); raises std::bad_alloc.
    void* Allocate(std::size_t ABytes, std::size_t AAlign) {
        std::size_t at = (FNext + AAlign - 1) & ~(AAlign - 1);
        if (at + ABytes > FEnd || FNext == 0) return AllocateBlock(ABytes, AAlign);
        FNext = at + ABytes;
        return reinterpret_cast<void*>(at);
    }
    template <class T> T* AllocateArray(std::size_t ACount) {
        return static_cast<T*>(Allocate(ACount * sizeof(T), alignof(T)));
    }
    // Frees every block; nothing allocated here may be used afterwards.
    void Release();

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;
    struct TBlock {
        void* Memory;
        std::size_t Size;
        bool Mapped; // from the system's page mapping, else from the heap
    };
    void* AllocateBlock(std::size_t ABytes, std::size_t AAlign);
    TBlock NewBlock(std::size_t ASize, bool AMapped);

    std::vector<TBlock> FBlocks;
    std::size_t FTotal = 0;   // bytes of every block so far
    std::uintptr_t FNext = 0; // free space of the current block: FNext..FEnd
    std::uintptr_t FEnd = 0;
};

// A name, value or text of the document model: characters its document keeps, always followed
// by a NUL. It reads like a constant string; it is set through the node that holds it. It takes
// 12 bytes (a pointer and a 32-bit size, on 4-byte alignment), so that nodes and attributes,
// which hold two each, stay small.
#pragma pack(push, 4)
class TXmlString {
public:
    constexpr TXmlString() = default;

    operator std::string_view() const noexcept { return {FData, FSize}; }
    operator std::string() const { return std::string(FData, FSize); }
    std::string_view View() const noexcept { return {FData, FSize}; }
    std::string Str() const { return std::string(FData, FSize); }
    const char* c_str() const noexcept { return FData; }
    const char* data() const noexcept { return FData; }
    std::size_t size() const noexcept { return FSize; }
    std::size_t length() const noexcept { return FSize; }
    bool empty() const noexcept { return FSize == 0; }
    const char* begin() const noexcept { return FData; }
    const char* end() const noexcept { return FData + FSize; }
    char operator[](std::size_t AIndex) const noexcept { return FData[AIndex]; }
    std::size_t find(std::string_view AText, std::size_t AFrom = 0) const noexcept {
        return View().find(AText, AFrom);
    }
    std::size_t find(char AChar, std::size_t AFrom = 0) const noexcept {
        return View().find(AChar, AFrom);
    }
    std::string_view substr(std::size_t AFrom, std::size_t ACount = std::string_view::npos) const {
        return View().substr(AFrom, ACount);
    }

    friend bool operator==(const TXmlString& A, const TXmlString& B) noexcept {
        return A.FSize == B.FSize &&
               (A.FData == B.FData || std::memcmp(A.FData, B.FData, A.FSize) == 0);
    }
    friend bool operator==(const TXmlString& A, std::string_view B) noexcept {
        return A.View() == B;
    }
    friend auto operator<=>(const TXmlString& A, const TXmlString& B) noexcept {
        return A.View() <=> B.View();
    }
    friend auto operator<=>(const TXmlString& A, std::string_view B) noexcept {
        return A.View() <=> B;
    }
    friend std::string operator+(const std::string& A, const TXmlString& B) {
        return std::string(A).append(B.View());
    }
    friend std::string operator+(const TXmlString& A, const std::string& B) { return A.Str() + B; }
    friend std::string operator+(const char* A, const TXmlString& B) {
        return std::string(A).append(B.View());
    }
    friend std::string operator+(const TXmlString& A, const char* B) { return A.Str().append(B); }
    friend std::ostream& operator<<(std::ostream& AStream, const TXmlString& AText);

private:
    friend class TXmlDoc;
    friend class TXmlParser;
    friend class TXmlAttribute;
    constexpr TXmlString(const char* AData, std::size_t ASize)
        : FData(AData), FSize(uint32_t(ASize)) {}
    const char* FData = "";
    uint32_t FSize = 0;
};
#pragma pack(pop)
static_assert(sizeof(TXmlString) == 12);

// An attribute of a node. It lives in its node's attribute array, which adding or deleting an
// attribute of that node may move or shift: a pointer to an attribute holds until then.
class TXmlAttribute {
public:
    TXmlString Name;

    const TXmlString& Value() const { return FValue; }
    // name="escaped value", or the bare name for atSingle.
    std::string AsString() const;
    // Escapes & < > " (not the apostrophe) and tab, line feed and carriage return, which a
    // conforming reader would otherwise turn into blanks.
    static std::string Escape(std::string_view AValue);

private:
    friend class TXmlParser;
    friend class TXmlNode;
    friend class TXmlAttributeList;
    friend class TXmlDoc;
    TXmlAttribute(TXmlString AName, TXmlString AValue, TXmlAttributeType AType)
        : Name(AName), FValue(AValue), AttributeType(AType) {}
    void SetValue(TXmlString AValue) { FValue = AValue; }
    TXmlString FValue;

public:
    TXmlAttributeType AttributeType;
};

// Lists are packed on 4-byte alignment so that a node holds both in 32 bytes.
#pragma pack(push, 4)

// The ordered attributes of a node, held in one array in the document's memory.
class TXmlAttributeList {
public:
    TXmlAttributeList(const TXmlAttributeList&) = delete;
    TXmlAttributeList& operator=(const TXmlAttributeList&) = delete;

    // Walks the attributes, yielding a pointer to each.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TXmlAttribute*;
        using difference_type = std::ptrdiff_t;
        using pointer = TXmlAttribute* const*;
        using reference = TXmlAttribute*;
        iterator() = default;
        TXmlAttribute* operator*() const { return FAt; }
        iterator& operator++() {
            ++FAt;
            return *this;
        }
        iterator operator++(int) { return iterator(FAt++); }
        bool operator==(const iterator&) const = default;

    private:
        friend class TXmlAttributeList;
        explicit iterator(TXmlAttribute* AAt) : FAt(AAt) {}
        TXmlAttribute* FAt = nullptr;
    };

    int Count() const { return int(FCount); }
    TXmlAttribute* Get(int AIndex) const; // raises EXmlError outside 0..Count-1
    TXmlAttribute* operator[](int AIndex) const { return Get(AIndex); }
    TXmlDoc* Document() const; // supplies the name comparison

    // Appends a bare attribute (duplicates are not refused).
    TXmlAttribute* Add(std::string_view AName);
    TXmlAttribute* Find(std::string_view AName) const;
    // ADefault when absent; otherwise true exactly when the value is "1".
    bool FindDefault(std::string_view AName, bool ADefault) const;
    void Delete(std::string_view AName);
    bool HasAttribute(std::string_view AName) const { return Find(AName) != nullptr; }
    void Clear() { FCount = 0; }
    // Every attribute with a leading blank; empty without attributes.
    std::string AsString() const;

    iterator begin() const { return iterator(FItems); }
    iterator end() const { return iterator(FItems + FCount); }

private:
    friend class TXmlNode;
    friend class TXmlParser;
    friend class TXmlDoc;
    TXmlAttributeList() = default;
    TXmlNode* Owner() const;
    // Room for one more attribute at the end.
    void Grow();
    TXmlAttribute* FItems = nullptr;
    uint32_t FCount : 31 = 0;
    // Whether the array came from Grow (its room is then the power of two from FCount up, at
    // least 4); else it holds exactly FCount items, as the parser makes them.
    uint32_t FGrown : 1 = 0;
};

// The ordered children of a node. They live in the document's memory: deleting one only takes
// it out of the tree, the memory goes with the document.
class TXmlNodeList {
public:
    TXmlNodeList(const TXmlNodeList&) = delete;
    TXmlNodeList& operator=(const TXmlNodeList&) = delete;

    int Count() const { return int(FCount); }
    TXmlNode* Get(int AIndex) const; // raises EXmlError outside 0..Count-1
    TXmlNode* operator[](int AIndex) const { return Get(AIndex); }
    TXmlDoc* Document() const { return FDocument; }
    TXmlNode* Parent() const { return Owner(); }

    // Appends a node of this list's document (from CreateNode) and makes the list's node its
    // parent; returns its index. A node of another document raises EXmlError.
    int Add(std::unique_ptr<TXmlNode> AValue);
    TXmlNode* Add(TXmlNodeType ANodeType);
    TXmlNode* Add(std::string_view AName, TXmlNodeType ANodeType = ntElement);
    // Inserts a new node at APosition (0..Count).
    TXmlNode* Insert(std::string_view AName, int APosition, TXmlNodeType ANodeType = ntElement);
    void Delete(int AIndex);
    void Clear() { FCount = 0; }

    TXmlNode* Find(std::string_view AName, TXmlNodeTypes ANodeTypes = {}) const;
    TXmlNode* FindNode(std::string_view AName, TXmlNodeTypes ANodeTypes = {}) const {
        return Find(AName, ANodeTypes);
    }
    TXmlNode* Find(std::string_view AName, std::string_view AAttrName,
                   TXmlNodeTypes ANodeTypes) const;
    TXmlNode* Find(std::string_view AName, std::string_view AAttrName, std::string_view AAttrValue,
                   TXmlNodeTypes ANodeTypes) const;
    // Every matching child in order; the nodes stay in this list.
    std::vector<TXmlNode*> FindNodes(std::string_view AName, TXmlNodeTypes ANodeTypes = {}) const;
    bool HasNode(std::string_view AName, TXmlNodeTypes ANodeTypes = {}) const {
        return Find(AName, ANodeTypes) != nullptr;
    }
    // The Text of the first element child named AName; AText is left alone when there is none.
    bool TryFindText(std::string_view AName, std::string& AText) const;

    TXmlNode* FirstChild() const; // raises EXmlError on an empty list
    TXmlNode* LastChild() const { return FCount ? FItems[FCount - 1] : nullptr; }
    // The item after ANode (the first item for null), or null at the end or when not found.
    TXmlNode* NextSibling(const TXmlNode* ANode) const;
    TXmlNode* PreviousSibling(const TXmlNode* ANode) const;
    bool IsSame(std::string_view A, std::string_view B) const;

    TXmlNode* const* begin() const { return FItems; }
    TXmlNode* const* end() const { return FItems + FCount; }

private:
    friend class TXmlNode;
    friend class TXmlParser;
    friend class TXmlDoc;
    explicit TXmlNodeList(TXmlDoc* ADocument) : FDocument(ADocument) {}
    TXmlNode* Owner() const;
    int IndexOf(const TXmlNode* ANode) const;
    // Room for one more item at APosition.
    void OpenGap(int APosition);
    TXmlNode** FItems = nullptr;
    uint32_t FCount : 31 = 0;
    uint32_t FGrown : 1 = 0; // as in TXmlAttributeList
    TXmlDoc* FDocument;      // the document of the node that holds this list
};

#pragma pack(pop)

// A node of a document. Nodes are made by their document (CreateNode, AddChild, the parser)
// and live in its memory; a node is never moved to another document. The node's lists find
// it by their place in it, so it keeps one layout (standard layout, checked below).
class TXmlNode {
public:
    TXmlNode(const TXmlNode&) = delete;
    TXmlNode& operator=(const TXmlNode&) = delete;

    TXmlString Name;
    // An element's character data directly after its start tag; for the other kinds their
    // whole content (comment text, CDATA content, DOCTYPE body, instruction text).
    TXmlString Text;
    TXmlNode* Parent = nullptr; // the document's root is its own parent
    TXmlAttributeList AttributeList;
    TXmlNodeList ChildNodes;
    TXmlNodeType NodeType;

    const TXmlString& NodeName() const { return Name; }
    const TXmlString& NodeValue() const { return Text; }
    TXmlDoc* Document() const { return ChildNodes.FDocument; }

    std::string GetAttr(std::string_view AAttrName) const;
    void SetAttr(std::string_view AAttrName, std::string_view AAttrValue) {
        SetAttribute(AAttrName, AAttrValue);
    }
    // Sets (or appends) the attribute; its name takes the letters given here.
    TXmlNode* SetAttribute(std::string_view AAttrName, std::string_view AAttrValue);
    bool HasAttribute(std::string_view AAttrName) const {
        return AttributeList.HasAttribute(AAttrName);
    }

    TXmlNode* Find(std::string_view AName, TXmlNodeTypes ANodeTypes = {}) const {
        return ChildNodes.Find(AName, ANodeTypes);
    }
    TXmlNode* Find(std::string_view AName, std::string_view AAttrName,
                   TXmlNodeTypes ANodeTypes) const {
        return ChildNodes.Find(AName, AAttrName, ANodeTypes);
    }
    TXmlNode* Find(std::string_view AName, std::string_view AAttrName, std::string_view AAttrValue,
                   TXmlNodeTypes ANodeTypes) const {
        return ChildNodes.Find(AName, AAttrName, AAttrValue, ANodeTypes);
    }
    std::vector<TXmlNode*> FindNodes(std::string_view AName, TXmlNodeTypes ANodeTypes = {}) const {
        return ChildNodes.FindNodes(AName, ANodeTypes);
    }
    bool HasChild(std::string_view AName, TXmlNodeTypes ANodeTypes = {}) const {
        return ChildNodes.HasNode(AName, ANodeTypes);
    }
    // The number in the Text of the first element child AName (point as decimal separator
    // in every locale), or ADefault when there is none or it is not a number.
    double FindDefault(std::string_view AName, double ADefault) const;
    std::string FindDefault(std::string_view AName, const std::string& ADefault) const;
    std::string FindDefault(std::string_view AName, const char* ADefault) const {
        return FindDefault(AName, std::string(ADefault));
    }
    // Follows element children step by step along "a/b/c"; null for an empty path.
    TXmlNode* FindPath(std::string_view APath) const;
    std::string FindPathTextDef(std::string_view APath) const;

    TXmlNode* AddChild(std::string_view AName, TXmlNodeType ANodeType = ntElement);
    TXmlNode* InsertChild(std::string_view AName, int APosition,
                          TXmlNodeType ANodeType = ntElement);
    TXmlNode* SetText(std::string_view AValue);
    TXmlNode* SetName(std::string_view AValue);
    TXmlNode* SetNodeType(TXmlNodeType AValue);

    TXmlNode* FirstChild() const { return ChildNodes.FirstChild(); }
    TXmlNode* LastChild() const { return ChildNodes.LastChild(); }
    TXmlNode* NextSibling() const;
    TXmlNode* PreviousSibling() const;
    bool HasChildNodes() const { return ChildNodes.Count() > 0; }
    bool IsTextElement() const { return !Text.empty() && !HasChildNodes(); }
    // Empties the text and takes out all attributes and children.
    void Clear();

    // The memory of a node is its document's: deleting one (through a std::unique_ptr from
    // CreateNode) frees nothing.
    void operator delete(TXmlNode* ANode, std::destroying_delete_t) { ANode->~TXmlNode(); }

private:
    friend class TXmlParser;
    friend class TXmlDoc;
    TXmlNode(TXmlDoc* ADocument, TXmlNodeType ANodeType, TXmlString AName, TXmlNode* AParent)
        : Name(AName), Parent(AParent), ChildNodes(ADocument), NodeType(ANodeType) {}
};

static_assert(std::is_standard_layout_v<TXmlNode>);
static_assert(sizeof(void*) != 8 || (sizeof(TXmlNode) == 72 && sizeof(TXmlAttribute) == 28));

inline TXmlNode* TXmlAttributeList::Owner() const {
    auto at = reinterpret_cast<std::uintptr_t>(this) - offsetof(TXmlNode, AttributeList);
    return reinterpret_cast<TXmlNode*>(at);
}

inline TXmlNode* TXmlNodeList::Owner() const {
    auto at = reinterpret_cast<std::uintptr_t>(this) - offsetof(TXmlNode, ChildNodes);
    return reinterpret_cast<TXmlNode*>(at);
}

// The document: owns the root node, whose children are the top-level nodes.
class TXmlDoc {
public:
    TXmlDoc();
    virtual ~TXmlDoc();
    TXmlDoc(const TXmlDoc&) = delete;
    TXmlDoc& operator=(const TXmlDoc&) = delete;

    bool SkipIndent = false;          // writer state
    std::string NodeIndentStr = "  "; // indentation per nesting level
    std::string LineBreak = "\n";     // written before every node but the first
    TXmlOptions Options{doNodeAutoIndent, doWriteBOM};

    TXmlNode* Root() const { return const_cast<TXmlNode*>(&FRoot); }
    TXmlNodeList& ChildNodes() const { return Root()->ChildNodes; }
    TXmlNodeList& GetChildNodes() const { return Root()->ChildNodes; }
    TXmlNode* Header() const { return FHeader; }
    TXmlNode* DocumentElement() const { return FDocumentElement; }
    // Names a node of this document as the document element; the node is not moved.
    void SetDocumentElement(TXmlNode* AValue) { FDocumentElement = AValue; }
    // Appends an unattached node (from CreateNode) to the top level as the document element.
    TXmlNode* SetDocumentElement(std::unique_ptr<TXmlNode> AValue);

    std::string Encoding() const { return HeaderAttr("encoding"); }
    // Before a save: a declared encoding other than UTF-8 or Windows-1252 becomes "utf-8".
    void DeclareWrittenEncoding();
    std::string Version() const { return HeaderAttr("version"); }
    std::string StandAlone() const { return HeaderAttr("standalone"); }
    void SetEncoding(std::string_view AValue) { SetHeaderAttr("encoding", AValue); }
    void SetVersion(std::string_view AValue) { SetHeaderAttr("version", AValue); }
    void SetStandAlone(std::string_view AValue) { SetHeaderAttr("standalone", AValue); }
    bool PreserveWhitespace() const { return Options.Has(doPreserveWhiteSpace); }
    void SetPreserveWhitespace(bool AValue);

    // Takes out every top-level node, the declaration included, and frees the memory of
    // every node of the document: no node of it may be used afterwards.
    void Clear();
    // Inserts the declaration <?xml version="1.0" encoding="utf-8"?> at the top when missing.
    void CreateHeaderNode();
    // A new unattached node of this document with the trimmed name; it lives in the document's
    // memory until the document is cleared or reloaded.
    std::unique_ptr<TXmlNode> CreateNode(std::string_view AName, TXmlNodeType ANodeType);
    // Appends a top-level node; the first element becomes the document element.
    TXmlNode* AddChild(std::string_view AName, TXmlNodeType ANodeType = ntElement);
    // Follows top-level and then child elements along "a/b/c"; every step must match.
    TXmlNode* FindChild(std::string_view APath) const;
    bool IsSame(std::string_view A, std::string_view B) const;

    // Reading replaces the whole document. Malformed input raises EXmlParseError and leaves
    // the document empty; a file that cannot be read raises rtl::Exception and changes nothing.
    void LoadFromFile(const std::string& AFileName, int ABufferSize = 4096);
    void LoadFromStream(std::istream& AStream, int ABufferSize = 4096);
    void LoadFromBytes(std::string_view ABytes);
    // Parses UTF-8 text (the declared encoding of the text itself is not consulted).
    void SetText(std::string_view AValue);

    // Writing: UTF-8 when Encoding is "utf-8" (with a byte order mark under doWriteBOM at
    // the start of a stream), else Windows-1252 with characters it lacks as references.
    // A file is written to a temporary file and renamed over the old one.
    void SaveToFile(const std::string& AFileName);
    void SaveToStream(std::ostream& AStream);
    // The document as text (UTF-8, no byte order mark).
    std::string GetText();
    std::string Xml() { return GetText(); }

    // &lt; &gt; &amp; &quot; &apos; and numeric character references.
    static std::string Unescape(std::string_view AValue);
    // Escapes & < > " ' and carriage return (not tab and line feed).
    static std::string Escape(std::string_view AValue);

protected:
    // How the bytes of a file become UTF-8 text; the reduced reader for drawings overrides
    // it. Returns ABytes themselves when they are read as they stand, else a view of
    // ABuffer, which receives the decoded text.
    virtual std::string_view DecodeBytes(std::string_view ABytes,
                                         const std::string& APresetEncoding, std::string& ABuffer);

private:
    friend class TXmlParser;
    friend class TXmlWriter;
    friend class TXmlNode;
    friend class TXmlNodeList;
    friend class TXmlAttributeList;
    std::string HeaderAttr(std::string_view AName) const;
    void SetHeaderAttr(std::string_view AName, std::string_view AValue);
    void ParseText(std::string_view AText);
    // A copy of AText in the document's memory.
    TXmlString Keep(std::string_view AText);
    TXmlNode* NewNode(TXmlNodeType ANodeType, TXmlString AName, TXmlNode* AParent);

    // Holds every node but the root, the attributes, their lists and texts. Declared before
    // the root so that it outlives every node; it is released whenever the tree is emptied.
    TXmlArena FArena;
    TXmlNode FRoot;
    TXmlNode* FHeader = nullptr;
    TXmlNode* FDocumentElement = nullptr;
};

inline TXmlString TXmlDoc::Keep(std::string_view AText) {
    const std::size_t n = AText.size();
    if (n == 0) return {};
    if (n >= UINT32_MAX) throw EXmlError("Text too long");
    char* copy = FArena.AllocateArray<char>(n + 1);
    const char* from = AText.data();
    if (n >= 8 && n <= 16) { // most names and values: two fixed-size moves
        std::memcpy(copy, from, 8);
        std::memcpy(copy + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(copy, from, 4);
        std::memcpy(copy + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            copy[i] = from[i];
    } else {
        std::memcpy(copy, from, n);
    }
    copy[n] = '\0';
    return TXmlString(copy, n);
}

inline TXmlNode* TXmlDoc::NewNode(TXmlNodeType ANodeType, TXmlString AName, TXmlNode* AParent) {
    void* memory = FArena.Allocate(sizeof(TXmlNode), alignof(TXmlNode));
    return new (memory) TXmlNode(this, ANodeType, AName, AParent);
}
