// The streaming XML reader and writer of spreadsheet parts. The reader reports start tags, end
// tags, processing instructions and comments through virtual callbacks; names, text and
// attribute values are byte ranges inside one reused buffer, turned into strings only when
// asked. The writer writes tags straight to a stream, one tag per line ending in CR.
#pragma once

#include "platform/rtl/Streams.h"
#include "spreadsheet/foundation/vrkPXMLUtils.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads well-formed UTF-8 XML without a document type declaration. Malformed input throws
// EVrkXmlError naming the line and byte offset; nothing outside the stream is ever read.
class TVrkReadXML {
public:
    TVrkReadXML();
    virtual ~TVrkReadXML();
    TVrkReadXML(const TVrkReadXML&) = delete;
    TVrkReadXML& operator=(const TVrkReadXML&) = delete;

    // Clears the abort flag.
    virtual void Clear();
    // ARestore false starts a new read of AStream (not owned, read from its position);
    // ARestore true resumes a read stopped by RequestStop (AStream is then ignored). Returns
    // at the end of the stream, after Abort, or after the EndTag in which a stop was
    // requested; the result is the number of bytes taken from the stream so far.
    virtual std::int64_t LoadFromStream(rtl::TStream* AStream, bool ARestore = false);
    std::int64_t LoadFromFile(const std::string& AFilename);

    // Callbacks; the base Declaration refuses an encoding other than UTF-8.
    virtual void Declaration();
    virtual void BeginTag() {}
    virtual void EndTag() {}
    virtual void Comment() {}

    // Stops reading at the next construct until Clear.
    void Abort() { FAborted = true; }
    bool Aborted() const { return FAborted; }
    // Asks the reader to return after the current (or, from BeginTag, the next) EndTag.
    void RequestStop() { FStop = true; }
    // True after a read returned for a stop, until it is resumed or a new read starts.
    bool Suspended() const { return FSuspended; }

    // The current element, valid during the callback.
    std::string Tag() const { return std::string(FTag.View()); }
    std::string Namespace() const { return std::string(FNamespace.View()); }
    std::string_view TagView() const { return FTag.View(); }
    std::string_view NamespaceView() const { return FNamespace.View(); }
    // Prefix ':' local name, or the local name when there is no prefix or SkipNamespace is on.
    std::string QName() const;
    bool CmpTag(std::string_view AName) const { return FTag.View() == AName; }
    bool QNameIsC() const { return !FTag.Empty() && *FTag.pStart == 'c'; }
    bool QNameIsV() const { return !FTag.Empty() && *FTag.pStart == 'v'; }
    // QName as a zero-terminated text, and the first byte of the local name alone.
    const char* QNameP();
    const char* QNameT();
    std::uint64_t QNameHashA() const;
    std::uint64_t QNameHashB() const;
    std::uint64_t QNameHashC() const;
    std::uint64_t QNameHashD() const;
    // Sum of the bytes of AText and of the local name.
    std::uint64_t NameHashA(std::string_view AText) const;
    // The raw value of a collected attribute (for Declaration); empty when absent.
    std::string FindAttribute(std::string_view AName) const;
    TVrkXMLAttributeList& Attributes() { return *FAttrList; }
    // False when every attribute name of the current tag is unprefixed and none is "xmlns":
    // then no attribute declares a namespace or belongs to one.
    bool AttributesQualified() const { return FAttrQualified; }
    // Character data (and CDATA) right after the current start tag. An empty-element tag has
    // none. Text is decoded on each call.
    bool HasText() const { return FHasText; }
    // The same text as it stands in the part (entities not resolved).
    std::string_view RawText() const { return FText.View(); }
    const std::string& Text();
    // The same text without a copy where it needs no decoding (then a view into the buffer,
    // valid during the callback; otherwise the decoded text, valid until the next Text call).
    std::string_view TextView();
    std::string_view CommentText() const { return FComment.View(); }
    // Lines passed (LF bytes before the current construct) and its byte offset in the stream.
    std::int64_t Row();
    int Col() const { return 0; }
    std::int64_t Offset() const { return FBase + static_cast<std::int64_t>(FConstructIdx); }
    void ClearNamespace() { FNamespace = {}; }

    bool PreserveSpaces = false;
    bool SkipNamespace = false;

    // Limits: nesting depth, and the largest single construct (a tag with its text) that the
    // buffer grows to hold; a larger one throws EVrkXmlError.
    static constexpr int kMaxDepth = 256;
    std::size_t MaxConstruct = 256u << 20;

    // Bytes that ReadDirect took since the read began (resumes included).
    std::int64_t DirectBytes() const { return FDirectBytes; }

protected:
    // Throws EVrkXmlError with the line and offset of AAt (default: the current construct).
    [[noreturn]] void Fail(const std::string& AMessage, const char* AAt = nullptr);

    // A derived reader may take plain content straight from the buffer, without the callbacks:
    // while FDirect is set, ReadDirect is asked at each '<' between constructs with the data
    // [p, end) and returns how far it took it (p: nothing, the construct is read as usual). What
    // it takes must be whole and balanced: every element it opens also ends in it, so the open
    // elements stay as they were; it takes only what it would read as the callbacks would, and
    // leaves a construct that the data cuts off. It returns after the event in which a handler
    // asked to stop or abort (the read then stops as after an end tag).
    virtual const char* ReadDirect(const char* p, const char* /*end*/) { return p; }
    bool FDirect = false;
    // The innermost open element's name as written (prefix included), and how many are open.
    std::string_view OpenName() const {
        return FOpenStarts.empty() ? std::string_view()
                                   : std::string_view(FOpenNames).substr(FOpenStarts.back());
    }
    std::size_t OpenDepth() const { return FOpenStarts.size(); }
    bool StopRequested() const { return FStop; }

private:
    enum class TStep { Done, NeedMore };

    void Run();
    bool Refill();
    void SkipByteOrderMark();
    bool FindTextEnd(const char* p, const char* end, const char*& ATextEnd);
    TStep Step();
    TStep StartTag(const char* p, const char* end);
    TStep EndTagAt(const char* p, const char* end);
    TStep Markup(const char* p, const char* end);
    TStep Instruction(const char* p, const char* end);
    TStep CharData(const char* p, const char* end);
    // Attributes from p up to '>' or '/>'; returns the position of the '>' or null when the
    // data ends first. AEmpty is set for '/>', stopping at '?>' when AInstruction.
    const char* ScanAttributes(const char* p, const char* end, bool AInstruction, bool& AEmpty);
    const char* ScanName(const char* p, const char* end);
    void SetName(const char* AStart, const char* AEnd);
    void PushOpen();
    void PopOpen();
    void AfterEndTag();

    std::unique_ptr<char[]> FBuf;
    std::size_t FBufSize = 0;
    std::size_t FDataEnd = 0; // valid bytes in FBuf
    std::size_t FPos = 0;     // next construct
    std::int64_t FBase = 0;   // stream offset of FBuf[0]
    bool FEof = true;
    bool FStarted = false; // the byte-order mark was checked
    rtl::TStream* FStream = nullptr;
    std::size_t FConstructIdx = 0; // start of the current construct in FBuf
    bool FSuspended = false;       // a stopped read waits for its resume

    std::int64_t FRowBase = 0; // LF bytes before FBuf[FRowIdx]
    std::size_t FRowIdx = 0;

    bool FAborted = false;
    bool FStop = false;
    bool FStopped = false;
    TVrkXMLString FNamespace, FTag, FText, FComment, FQNameRange;
    bool FHasText = false;
    int FAttrCount = 0;
    bool FAttrQualified = false;
    std::unique_ptr<TVrkXMLAttributeList> FAttrList;
    std::int64_t FDirectBytes = 0;
    std::string FTextBuf, FScratch;

    // Names of the open elements, concatenated, with their start offsets.
    std::string FOpenNames;
    std::vector<std::uint32_t> FOpenStarts;
};

// Writes XML parts to a stream as UTF-8, one tag per line ending in CR, without indentation.
// Attribute values and texts are escaped; control characters but tab and LF become "_xHHHH_";
// LF, CR and tab in attribute values are written as &#10;, &#13; and &#9;, a CR in text as
// &#13;, a tab in text as it is. In text, an
// underscore that begins "_xHHHH_" is written "_x005F_", since the reader decodes every such
// escape.
class TVrkWriteXML {
public:
    TVrkWriteXML() = default;
    // Writes nothing: the bound stream may be gone by then. Call Flush (or Close for a file)
    // when a part is complete; bytes not flushed are dropped.
    ~TVrkWriteXML() = default;
    TVrkWriteXML(const TVrkWriteXML&) = delete;
    TVrkWriteXML& operator=(const TVrkWriteXML&) = delete;

    // Binds AStream (not owned) and writes the declaration.
    void SaveToStream(rtl::TStream* AStream);
    // Only when unbound: the output goes to AFilename, written atomically by Close.
    void SaveToFile(const std::string& AFilename);
    // Only when unbound: the output is built straight in a text that TakeText hands over (no
    // stream, no copy), made ready for about AReserve bytes (a part is written back about as
    // large as it was read), and writes the declaration.
    void SaveToText(std::size_t AReserve);
    std::string TakeText() { return std::move(FOut); }
    // Writes buffered bytes to the stream.
    void Flush();
    // Flush; for SaveToFile, writes the file (temporary file renamed over the old one).
    void Close();

    void Declaration();
    void AddAttribute(std::string_view AName, std::string_view AValue);
    // A number attribute, its decimal text formatted in place (as VrkIntToStr writes it).
    void AddIntAttribute(std::string_view AName, std::int64_t AValue);
    void AddUIntAttribute(std::string_view AName, std::uint64_t AValue);
    // Already formatted attributes, taken as they stand.
    void SetAttributes(std::string_view AText);
    void BeginTag(std::string_view AName);
    // Writes Text when set, then the end tag of the innermost open element; throws
    // EVrkXmlError "Empty stack" when none is open.
    void EndTag();
    void SimpleTag(std::string_view AName);
    void SimpleTextTag(std::string_view AName, std::string_view AText);
    // '<name attr="value" />' as AddAttribute and SimpleTag write it, in one step (elements
    // written by the million: record values, items).
    void SimpleTag(std::string_view AName, std::string_view AAttribute, std::string_view AValue);
    // SimpleTextTag of a number's decimal text, formatted in place.
    void SimpleIntTag(std::string_view AName, std::int64_t AValue);
    // '<name/>' without the pending attributes.
    void EmptyTag(std::string_view AName);
    // Bytes that are already XML (kept extension content), written as they stand; where the
    // written part has a default namespace in scope, an unprefixed element that no declaration
    // of the bytes covers gets xmlns="", since it was read in no namespace.
    void WriteRaw(std::string_view ABytes) {
        if (FDefaults.empty() || !FDefaults.back().Declared)
            Put(ABytes);
        else
            PutUndeclared(ABytes);
        MaybeFlush();
    }
    // Whole elements laid out by the caller as this writer lays them out (one tag a line, ending
    // in CR; values escaped as XmlEscape does), for elements written by the million; taken as
    // they stand. Only where no attribute or text is pending.
    void WriteLaidOut(std::string_view ABytes) {
        Put(ABytes);
        MaybeFlush();
    }
    int Depth() const { return static_cast<int>(FOpenStarts.size()); }

    std::string Text; // content of the next EndTag or SimpleTag; cleared when used

private:
    // What the pending attributes do to the default namespace.
    enum class TDefaultDecl : std::uint8_t { None, Declare, Undeclare };
    // Per open element that declares or undeclares the default namespace: its depth.
    struct TDefaultScope {
        std::size_t Depth;
        bool Declared;
    };

    void StartTag(std::string_view AName, std::string_view AClose);
    void Put(std::string_view ABytes) { FOut.append(ABytes); }
    void PutUndeclared(std::string_view ABytes);
    void MaybeFlush();
    // Appends AName="ADigits" to the pending attributes (digits need no escape).
    void AddNumber(std::string_view AName, std::string_view ADigits);

    rtl::TStream* FStream = nullptr;
    std::unique_ptr<rtl::TMemoryStream> FOwnedStream;
    std::string FFilename;
    std::string FAttributes; // pending attribute text, each attribute followed by a blank
    std::string FOut;        // bytes not yet handed to the stream
    // Names of the open elements, concatenated, with their start offsets (no text per element).
    std::string FOpenNames;
    std::vector<std::uint32_t> FOpenStarts;
    TDefaultDecl FPendingDefault = TDefaultDecl::None;
    std::vector<TDefaultScope> FDefaults; // nearly always one entry at most (the root's)
};

// Appends AText escaped as the writer escapes element text (AAttribute false) or attribute
// values.
void XmlEscape(std::string& AOut, std::string_view AText, bool AAttribute);
// Whether XmlEscape may change AText (false: it is written as it stands; for attribute values
// true means it changes).
bool XmlEscapes(std::string_view AText, bool AAttribute);
