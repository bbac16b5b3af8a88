// Reading XML text into the document model: choosing the decoding, then one pass over the
// decoded UTF-8 text that builds the tree. Malformed input raises EXmlParseError with its
// position; every step consumes input, so the parse always ends.
#include "graphics/svg/XmlDoc.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Utf8.h"

#include <cstring>
#include <istream>
#include <iterator>
#include <sstream>

namespace {

// Deeper nesting is refused: the tree, the writer and the drawing walk recurse per level.
constexpr int kMaxDepth = 1000;

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// An empty range counts as blank.
bool IsWhitespaceOnly(const char* b, const char* e) {
    for (; b < e; ++b) {
        if (!IsSpace(*b)) return false;
    }
    return true;
}

// The text is folded to upper case but s is not, so s must be given in upper case. p must not lie
// beyond end, or the unsigned length would wrap to a huge value.
bool StartsWithNoCase(const char* p, const char* end, std::string_view s) {
    if (std::size_t(end - p) < s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = p[i];
        if (c >= 'a' && c <= 'z') c = char(c - 32);
        if (c != s[i]) return false;
    }
    return true;
}

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters pass through untouched.
std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    return r;
}

// The encoding named in an XML declaration at the very start of the bytes, or "".
std::string DeclaredEncoding(std::string_view bytes) {
    if (bytes.substr(0, 5) != "<?xml") return {};
    // Cuts the search off at the end of the declaration, so that the word "encoding" further down
    // in the file is not picked up.
    std::string_view decl = bytes.substr(0, bytes.find("?>", 5));
    std::size_t at = decl.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t q = decl.find_first_of("\"'", at);
    if (q == std::string_view::npos) return {};
    // The value ends at the same kind of quote that opened it.
    std::size_t qe = decl.find(decl[q], q + 1);
    if (qe == std::string_view::npos) return {};
    return std::string(decl.substr(q + 1, qe - q - 1));
}

enum class TCharset { Utf8, Cp1252, Unknown };

TCharset CharsetOf(const std::string& AName) {
    std::string n = AsciiLower(AName);
    if (n.empty() || n == "utf-8" || n == "utf8" || n == "utf-16" || n == "utf16")
        return TCharset::Utf8; // UTF-16 without a byte order mark is ASCII-compatible here
    // The Latin-1 names share the Windows-1252 table, which agrees with Latin-1 except for 0x80 to
    // 0x9F, where Latin-1 has only control codes.
    if (n == "ansi" || n == "windows-1252" || n == "cp1252" || n == "iso-8859-1" ||
        n == "iso8859-1" || n == "latin1" || n == "latin-1" || n == "us-ascii" || n == "ascii" ||
        n == "iso-8859-15")
        return TCharset::Cp1252;
    return TCharset::Unknown;
}

std::string Utf16BytesToUtf8(std::string_view bytes, bool ABigEndian) {
    // Integer division drops an odd last byte: five bytes give two units.
    std::u16string u(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < u.size(); ++i) {
        // The cast keeps bytes from 0x80 up from turning negative and spoiling the combined value.
        // Big-endian 20 AC becomes 0x20AC.
        auto b0 = static_cast<unsigned char>(bytes[2 * i]);
        auto b1 = static_cast<unsigned char>(bytes[2 * i + 1]);
        u[i] = ABigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
    }
    return rtl::Utf16ToUtf8(u);
}

} // namespace

std::string XmlLenientUtf8(std::string_view ABytes) {
    if (rtl::IsValidUtf8(ABytes)) return std::string(ABytes);
    std::string out;
    // A replaced byte grows to two or three bytes in UTF-8; the extra quarter saves regrowth when
    // such bytes are few.
    out.reserve(ABytes.size() + ABytes.size() / 4);
    std::size_t i = 0;
    while (i < ABytes.size()) {
        if (static_cast<unsigned char>(ABytes[i]) < 0x80) {
            out += ABytes[i++];
            continue;
        }
        std::size_t start = i;
        char32_t c = rtl::NextCodePoint(ABytes, i);
        // U+FFFD can mean a decoding failure or a genuine U+FFFD in the text, and only the latter
        // is spelled EF BF BD. After a failure just one byte is converted and scanning resumes
        // right behind it, so a lone E9 becomes é and the next character is still read as UTF-8.
        if (c == 0xFFFD && ABytes.substr(start, 3) != "\xEF\xBF\xBD") {
            out += rtl::Cp1252ToUtf8(ABytes.substr(start, 1));
            i = start + 1;
        } else {
            out.append(ABytes.substr(start, i - start));
        }
    }
    return out;
}

// Decodes the bytes of an XML file into UTF-8: a byte order mark decides first, then the
// file's own declaration, then the encoding preset on the document before loading (the
// program sets "ANSI" for files it knows are not UTF-8). Bytes that are not well-formed
// UTF-8 in a UTF-8 document are read as Windows-1252, each on its own, so nothing is dropped.
std::string TXmlDoc::DecodeBytes(std::string_view ABytes, const std::string& APresetEncoding) {
    if (ABytes.size() >= 2) {
        auto b0 = static_cast<unsigned char>(ABytes[0]), b1 = static_cast<unsigned char>(ABytes[1]);
        // Returns before the declaration is looked at, so a byte order mark overrides whatever
        // encoding the file names.
        if (b0 == 0xFF && b1 == 0xFE) return Utf16BytesToUtf8(ABytes.substr(2), false);
        if (b0 == 0xFE && b1 == 0xFF) return Utf16BytesToUtf8(ABytes.substr(2), true);
    }
    if (ABytes.substr(0, 3) == "\xEF\xBB\xBF") return XmlLenientUtf8(ABytes.substr(3));
    std::string declared = DeclaredEncoding(ABytes);
    TCharset charset = CharsetOf(declared.empty() ? APresetEncoding : declared);
    if (charset == TCharset::Unknown) {
        // A file that names an unsupported encoding is refused. The position is fixed at the start
        // because no decoded text exists yet to count lines in.
        if (!declared.empty())
            throw EXmlParseError("Unsupported encoding \"" + declared + "\"", 0, 1, 1);
        charset = TCharset::Cp1252; // an unknown preset means the 8-bit code page
    }
    return charset == TCharset::Utf8 ? XmlLenientUtf8(ABytes) : rtl::Cp1252ToUtf8(ABytes);
}

std::string TXmlDoc::Unescape(std::string_view AValue) {
    std::size_t amp = AValue.find('&');
    if (amp == std::string_view::npos) return std::string(AValue);
    std::string out(AValue.substr(0, amp));
    std::size_t i = amp;
    while (i < AValue.size()) {
        char c = AValue[i];
        std::size_t semi = c == '&' ? AValue.find(';', i + 1) : std::string_view::npos;
        // A semicolon more than 12 characters away is not taken as the end of a reference, so a
        // loose ampersand in running text stays literal. The longest ordinary form, "&#x10FFFF;",
        // has its semicolon 9 characters after the ampersand.
        if (semi == std::string_view::npos || semi - i > 12) {
            out += c;
            ++i;
            continue;
        }
        std::string_view ent = AValue.substr(i + 1, semi - i - 1);
        char32_t code = 0;
        bool ok = true;
        if (ent == "lt")
            code = '<';
        else if (ent == "gt")
            code = '>';
        else if (ent == "amp")
            code = '&';
        else if (ent == "quot")
            code = '"';
        else if (ent == "apos")
            code = '\'';
        else if (ent.size() >= 2 && ent[0] == '#') {
            // Only a small x marks hexadecimal, as in XML; "&#X41;" fails at the X and stays as
            // text.
            bool hex = ent[1] == 'x';
            std::string_view digits = ent.substr(hex ? 2 : 1);
            ok = !digits.empty();
            for (char d : digits) {
                int v = d >= '0' && d <= '9'          ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
                // The size is tested before each multiplication, so code is at most 0x10FFFF when
                // multiplied by 16 and cannot overflow 32 bits, however many digits follow.
                if (v < 0 || code > 0x10FFFF) {
                    ok = false;
                    break;
                }
                code = code * (hex ? 16 : 10) + char32_t(v);
            }
            // Refuses zero, values beyond Unicode and the surrogate range, none of which can stand
            // as a character in the UTF-8 output.
            ok = ok && code != 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        } else {
            ok = false;
        }
        if (!ok) { // not a reference this model knows: keep the text as it stands
            // Only the ampersand is copied and scanning goes on right after it, so a reference
            // inside the rejected stretch is still found: "&foo&lt;" becomes "&foo<".
            out += c;
            ++i;
            continue;
        }
        rtl::AppendUtf8(out, code);
        // Jumps past the semicolon, so decoded characters are not read again: "&amp;lt;" gives the
        // text "&lt;", not "<".
        i = semi + 1;
    }
    return out;
}

// One parse of decoded text into a cleared document.
class TXmlParser {
public:
    // Keeps raw pointers into AText, so the text must outlive the parser. Parsing starts with the
    // root as the open parent.
    TXmlParser(TXmlDoc& ADoc, std::string_view AText)
        : FDoc(ADoc), FBegin(AText.data()), p(AText.data()), FEnd(AText.data() + AText.size()),
          FParent(ADoc.Root()) {}

    // Picks the handler from the first one or two characters; each handler leaves p behind what it
    // read. A lone "<" at the very end goes to ParseStartTag, which reports the missing name.
    void Run() {
        while (p < FEnd) {
            if (*p != '<') {
                ParseCharData();
            } else if (p + 1 < FEnd && p[1] == '/') {
                ParseEndTag();
            } else if (p + 1 < FEnd && p[1] == '!') {
                ParseDeclaration();
            } else if (p + 1 < FEnd && p[1] == '?') {
                ParseProcessingInstr();
            } else {
                ParseStartTag();
            }
        }
        // Anything but the root here means the text ended inside an element.
        if (FParent != FDoc.Root()) Fail("Element <" + FParent->Name + "> is not closed", FEnd);
    }

private:
    // RangeEnd means the range ran out before any ">". That is an error in a start tag but the
    // normal outcome for an instruction, whose range stops before "?>".
    enum class TTagEnd { Close, SelfClose, RangeEnd, Error };

    // Line and column are worked out only on failure, by rereading the text up to AAt. UTF-8
    // continuation bytes are skipped, so é counts as one column although it takes two bytes; the
    // offset still counts bytes.
    [[noreturn]] void Fail(const std::string& AMessage, const char* AAt) const {
        int line = 1, column = 1;
        for (const char* q = FBegin; q < AAt; ++q) {
            if (*q == '\n') {
                ++line;
                column = 1;
            } else if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) {
                ++column;
            }
        }
        throw EXmlParseError(AMessage, std::size_t(AAt - FBegin), line, column);
    }

    bool AtTopLevel() const { return FParent == FDoc.Root(); }
    bool Preserve() const { return FDoc.PreserveWhitespace(); }

    TXmlNode* AddNode(TXmlNodeType AType, std::string AText) {
        // Once a node of any kind follows the start tag, later text must become a node of its own
        // to keep its place in the order.
        FAfterStartTag = false;
        TXmlNode* node = FParent->ChildNodes.Add(AType);
        node->Text = std::move(AText);
        return node;
    }

    void ParseCharData() {
        const char* start = p;
        const char* lt = static_cast<const char*>(std::memchr(p, '<', std::size_t(FEnd - p)));
        p = lt ? lt : FEnd;
        bool blank = IsWhitespaceOnly(start, p);
        std::string_view raw(start, std::size_t(p - start));
        if (AtTopLevel()) {
            // Blank text between top-level nodes is allowed, and kept only when white space is
            // preserved.
            if (!blank) Fail("Text outside the document element", start);
            if (Preserve()) AddNode(ntText, std::string(raw));
        } else if (FAfterStartTag) {
            // In <a>x<b/>y</a> the x becomes the Text of a, while y becomes a text node after b.
            FAfterStartTag = false;
            if (!blank || Preserve()) FParent->Text = TXmlDoc::Unescape(raw);
        } else if (!blank || Preserve()) {
            AddNode(ntText, TXmlDoc::Unescape(raw));
        }
    }

    // Stops at a delimiter and does not check which characters make up the name. Returning q
    // itself means there is no name, which callers must test. The scan is bounded by FEnd only, so
    // callers working in a shorter range clamp the result.
    const char* ScanName(const char* q) const {
        while (q < FEnd && !IsSpace(*q) && *q != '>' && *q != '/' && *q != '=' && *q != '<' &&
               *q != '"' && *q != '\'')
            ++q;
        return q;
    }

    void ParseStartTag() {
        const char* tagStart = p;
        const char* nameStart = p + 1;
        const char* nameEnd = ScanName(nameStart);
        if (nameEnd == nameStart) Fail("Element name expected", nameStart);
        // The node enters the tree before its attributes are read; if they turn out malformed,
        // ParseText clears the whole tree.
        TXmlNode* node = FParent->ChildNodes.Add(ntElement);
        node->Name.assign(nameStart, nameEnd);
        FAfterStartTag = false;
        p = nameEnd;
        const char* errAt = nullptr;
        std::string err;
        TTagEnd end = ScanAttributes(FEnd, node->AttributeList, errAt, err);
        if (end == TTagEnd::Error) Fail(err, errAt);
        if (end == TTagEnd::RangeEnd) Fail("Tag <" + node->Name + "> is not closed", tagStart);
        if (end == TTagEnd::SelfClose) {
            // A self-closing element has no end tag, so this is the only chance to record it as
            // the document element. Elements with content are recorded in ParseEndTag.
            if (AtTopLevel() && !FDoc.FDocumentElement) FDoc.FDocumentElement = node;
            return;
        }
        // Counts open elements only: 1000 may be open at once and the next one fails. Self-closing
        // tags return before this point.
        if (++FDepth > kMaxDepth) Fail("Elements are nested too deeply", tagStart);
        FParent = node;
        FAfterStartTag = true;
    }

    // Reads attributes from p up to the end of the tag (or of ARangeEnd for instructions).
    TTagEnd ScanAttributes(const char* ARangeEnd, TXmlAttributeList& AList, const char*& AErrAt,
                           std::string& AErr) {
        while (true) {
            while (p < ARangeEnd && IsSpace(*p))
                ++p;
            if (p >= ARangeEnd) return TTagEnd::RangeEnd;
            if (*p == '>') {
                ++p;
                return TTagEnd::Close;
            }
            if (*p == '/') {
                if (p + 1 < ARangeEnd && p[1] == '>') {
                    p += 2;
                    return TTagEnd::SelfClose;
                }
                AErrAt = p;
                AErr = "'>' expected after '/'";
                return TTagEnd::Error;
            }
            const char* nameStart = p;
            // The clamp is needed because "?" does not end a name: in <?xml version?> the scan
            // would otherwise run past the end of the range.
            const char* nameEnd = std::min(ScanName(p), ARangeEnd);
            if (nameEnd == nameStart) {
                AErrAt = p;
                AErr = "Attribute name expected";
                return TTagEnd::Error;
            }
            TXmlAttribute* attr = AList.Add(std::string_view(nameStart, nameEnd - nameStart));
            p = nameEnd;
            while (p < ARangeEnd && IsSpace(*p))
                ++p;
            // p already stands at the next item, so the loop simply goes on, and the attribute
            // stays in the list without a value.
            if (p >= ARangeEnd || *p != '=') continue; // a bare attribute
            ++p;
            while (p < ARangeEnd && IsSpace(*p))
                ++p;
            if (p >= ARangeEnd || (*p != '"' && *p != '\'')) {
                AErrAt = p;
                AErr = "Quoted value expected for attribute \"" + attr->Name + "\"";
                return TTagEnd::Error;
            }
            const char* valueStart = p + 1;
            // Searches for the same quote character that opened the value, so the other kind of
            // quote, ">" and "<" may appear inside it.
            const void* close =
                std::memchr(valueStart, *p, std::size_t(std::max(ARangeEnd - valueStart, 0L)));
            if (!close) {
                AErrAt = p;
                AErr = "Value of attribute \"" + attr->Name + "\" is not closed";
                return TTagEnd::Error;
            }
            const char* valueEnd = static_cast<const char*>(close);
            attr->SetValue(TXmlDoc::Unescape(std::string_view(valueStart, valueEnd - valueStart)));
            p = valueEnd + 1;
        }
    }

    void ParseEndTag() {
        const char* tagStart = p;
        const char* nameStart = p + 2;
        const char* nameEnd = ScanName(nameStart);
        std::string_view name(nameStart, std::size_t(nameEnd - nameStart));
        p = nameEnd;
        while (p < FEnd && IsSpace(*p))
            ++p;
        if (p >= FEnd || *p != '>') Fail("'>' expected in end tag", p);
        ++p;
        // Must come before the name comparison, since the root is not an element that a tag could
        // close.
        if (AtTopLevel()) Fail("Unexpected end tag </" + std::string(name) + ">", tagStart);
        // Uses the document's case rule, so <G></g> matches when case is ignored.
        if (!FDoc.IsSame(FParent->Name, name))
            Fail("End tag </" + std::string(name) + "> does not match <" + FParent->Name + ">",
                 tagStart);
        // Kept because FParent moves up before the top-level test, which has to judge the level
        // the closed element sits on.
        TXmlNode* closed = FParent;
        FParent = FParent->Parent;
        --FDepth;
        FAfterStartTag = false;
        if (AtTopLevel() && !FDoc.FDocumentElement) FDoc.FDocumentElement = closed;
    }

    // Finds ATerm from p; returns its start, or fails naming the construct.
    const char* FindTerm(std::string_view ATerm, const char* AFrom, const char* AWhat) const {
        // Searching from AFrom, behind the opening mark, keeps that mark from closing itself:
        // "<!-->" is an unclosed comment. Failure is reported at p, so callers must not move p
        // before this call.
        std::string_view rest(AFrom, std::size_t(FEnd - AFrom));
        std::size_t at = rest.find(ATerm);
        if (at == std::string_view::npos) Fail(std::string(AWhat) + " is not closed", p);
        return AFrom + at;
    }

    void ParseDeclaration() {
        if (FEnd - p >= 4 && std::memcmp(p, "<!--", 4) == 0) {
            const char* term = FindTerm("-->", p + 4, "Comment");
            // Comment and CDATA content is stored as written, since references have no meaning
            // there.
            AddNode(ntComment, std::string(p + 4, term));
            p = term + 3;
        } else if (FEnd - p >= 9 && std::memcmp(p, "<![CDATA[", 9) == 0) {
            const char* term = FindTerm("]]>", p + 9, "CDATA section");
            AddNode(ntCData, std::string(p + 9, term));
            p = term + 3;
        } else if (StartsWithNoCase(p + 2, FEnd, "DOCTYPE")) {
            ParseDocType();
        } else {
            Fail("Unknown markup declaration", p);
        }
    }

    // <!DOCTYPE ...> with an optional internal subset in brackets; quotes may hide > and ].
    void ParseDocType() {
        // Skips the nine characters of "<!DOCTYPE"; the stored text keeps the space that follows
        // them.
        const char* bodyStart = p + 9;
        const char* q = bodyStart;
        char quote = 0;
        int depth = 0;
        for (; q < FEnd; ++q) {
            char c = *q;
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                // A stray "]" must not take the depth below zero, or the closing ">" would no
                // longer be seen at depth 0. In <!DOCTYPE svg [<!ENTITY a "x>y">]> the first ">"
                // is hidden by quotes, the second by depth 1, and the third ends the declaration.
                if (depth > 0) --depth;
            } else if (c == '>' && depth == 0) {
                break;
            }
        }
        if (q >= FEnd) Fail("DOCTYPE declaration is not closed", p);
        AddNode(ntDocType, std::string(bodyStart, q));
        p = q + 1;
    }

    void ParseProcessingInstr() {
        const char* start = p;
        const char* term = FindTerm("?>", p + 2, "Processing instruction");
        std::string_view content(p + 2, std::size_t(term - (p + 2)));
        p = term + 2;
        const char* nameEnd = ScanName(content.data());
        // For <?xml?> the scan runs on to the ">" and yields "xml?"; the limit at term cuts it
        // back to "xml".
        std::string name(content.data(), std::min(nameEnd, term));
        if (name.empty()) Fail("Processing instruction name expected", start + 2);
        bool isDecl = AsciiLower(name) == "xml";
        TXmlNode* node = AddNode(isDecl ? ntXmlDecl : ntProcessingInstr, std::string());
        node->Name = name;
        bool parseAttrs = isDecl || FDoc.Options.Has(doParseProcessingInstr);
        if (parseAttrs) {
            // ScanAttributes reads through p, so p is set back into the instruction for the call
            // and then restored to the position after "?>".
            const char* saved = p;
            p = content.data() + name.size();
            const char* errAt = nullptr;
            std::string err;
            TTagEnd end = ScanAttributes(term, node->AttributeList, errAt, err);
            p = saved;
            // Only a scan that used up the whole range found nothing but attributes. A ">" or "/>"
            // inside the content ends it early, without an error text or position, which is why
            // start serves as the fallback below.
            if (end != TTagEnd::RangeEnd) {
                if (isDecl)
                    Fail(end == TTagEnd::Error ? err : "Malformed XML declaration",
                         errAt ? errAt : start);
                parseAttrs = false; // free-form instruction text: keep it as text
            }
        }
        if (isDecl) {
            FDoc.FHeader = node;
        } else if (!parseAttrs) {
            // Drops the attributes collected before the scan gave up. The text then holds the full
            // content including the name, as in "php echo 1".
            node->AttributeList.Clear();
            node->Text = std::string(content);
        }
    }

    TXmlDoc& FDoc;
    const char* FBegin;
    const char* p;
    const char* FEnd;
    // The innermost open element, or the root when none is open. It is borrowed from the tree and
    // moves back up through Parent at each end tag.
    TXmlNode* FParent;
    int FDepth = 0;
    bool FAfterStartTag = false; // the next character data is the open element's own Text
};

// The old content goes before parsing starts, and a failed parse clears the partial tree as well,
// so after an exception the document is empty and without a header.
void TXmlDoc::ParseText(std::string_view AText) {
    Clear();
    try {
        TXmlParser(*this, AText).Run();
    } catch (...) {
        Clear();
        throw;
    }
}

void TXmlDoc::LoadFromBytes(std::string_view ABytes) {
    // Decoding comes first so that the preset encoding is read before ParseText clears the
    // document. An unsupported declared encoding therefore throws while the old tree is still
    // intact.
    std::string text = DecodeBytes(ABytes, Encoding());
    ParseText(text);
}

void TXmlDoc::SetText(std::string_view AValue) {
    // A mark left in place would reach the parser as text outside the document element and fail.
    // The input is taken as UTF-8 here, whatever encoding its declaration names.
    if (AValue.substr(0, 3) == "\xEF\xBB\xBF") AValue.remove_prefix(3);
    ParseText(XmlLenientUtf8(AValue));
}

void TXmlDoc::LoadFromStream(std::istream& AStream, int /*ABufferSize*/) {
    // Reads from the stream's current position to its end in one go, because the encoding is
    // chosen from the complete bytes; the buffer size has no effect.
    std::string bytes{std::istreambuf_iterator<char>(AStream), std::istreambuf_iterator<char>()};
    LoadFromBytes(bytes);
}

void TXmlDoc::LoadFromFile(const std::string& AFileName, int /*ABufferSize*/) {
    LoadFromBytes(rtl::ReadFileBytes(AFileName));
}
