// Writing the document model as XML text: layout with line breaks and indentation, escaping,
// and the output encoding (UTF-8 or Windows-1252).
#include "platform/xml/XmlDoc.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Utf8.h"

#include <ostream>

namespace {

void AppendRef(std::string& out, char32_t c) {
    out += "&#";
    out += std::to_string(uint32_t(c));
    out += ';';
}

// Windows-1252 bytes of UTF-8 text; a character the code page lacks becomes a character
// reference, so nothing is lost.
std::string ToCp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            out += s[i++];
            continue;
        }
        std::size_t start = i;
        char32_t c = rtl::NextCodePoint(s, i);
        std::string b = rtl::Utf8ToCp1252(s.substr(start, i - start));
        if (b == "?")
            AppendRef(out, c);
        else
            out += b;
    }
    return out;
}

// The labels written as Windows-1252; every other text is written as UTF-8, which is also what
// a document without a declaration is read as.
bool IsCp1252Name(const std::string& AEncoding) {
    for (const char* name : {"ANSI", "windows-1252", "cp1252", "iso-8859-1", "latin1", "us-ascii"})
        if (rtl::SameText(AEncoding, name)) return true;
    return false;
}

bool IsUtf8Name(const std::string& AEncoding) {
    return !IsCp1252Name(AEncoding);
}

// The entity or character reference that stands for AChar in escaped text, or nullptr when
// AChar stands as it is.
const char* XmlReference(char AChar, unsigned AExtra) {
    switch (AChar) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return AExtra & xeApos ? "&apos;" : nullptr;
    case '\r':
        return AExtra & xeCR ? "&#13;" : nullptr;
    case '\n':
        return AExtra & xeTabLF ? "&#10;" : nullptr;
    case '\t':
        return AExtra & xeTabLF ? "&#9;" : nullptr;
    default:
        return nullptr;
    }
}

} // namespace

std::string XmlEscape(std::string_view AText, unsigned AExtra) {
    std::string out;
    out.reserve(AText.size());
    XmlEscapeAppend(out, AText, AExtra);
    return out;
}

// The runs between references are appended whole.
void XmlEscapeAppend(std::string& AOut, std::string_view AText, unsigned AExtra) {
    size_t start = 0;
    for (size_t i = 0; i < AText.size(); ++i) {
        const char* ref = XmlReference(AText[i], AExtra);
        if (!ref) continue;
        AOut.append(AText.data() + start, i - start);
        AOut += ref;
        start = i + 1;
    }
    AOut.append(AText.data() + start, AText.size() - start);
}

std::string TXmlAttribute::Escape(std::string_view AValue) {
    return XmlEscape(AValue, xeCR | xeTabLF);
}

// A bare CR is escaped because a reader would fold it into the line feed.
std::string TXmlDoc::Escape(std::string_view AValue) {
    return XmlEscape(AValue, xeApos | xeCR);
}

std::string TXmlAttribute::AsString() const {
    if (AttributeType == atSingle) return Name;
    return Name + "=\"" + Escape(FValue.View()) + "\"";
}

std::string TXmlAttributeList::AsString() const {
    std::string out;
    for (const TXmlAttribute* a : *this) {
        out += ' ';
        out += a->AsString();
    }
    return out;
}

// Lays out the nodes of one document into a UTF-8 string.
class TXmlWriter {
public:
    explicit TXmlWriter(TXmlDoc& ADoc) : FDoc(ADoc) {}

    std::string Compose() {
        if (FDoc.Options.Has(doCompact)) FDoc.LineBreak.clear();
        FDoc.SkipIndent = false;
        const TXmlNodeList& top = FDoc.ChildNodes();
        FFirst = top.Count() ? top.Get(0) : nullptr;
        for (const auto& node : top)
            Walk("", *node);
        return std::move(FOut);
    }

private:
    std::string LineStart(const std::string& APrefix, const TXmlNode& ANode) {
        if (&ANode == FFirst || FDoc.SkipIndent) {
            FDoc.SkipIndent = false;
            return "<";
        }
        return FDoc.LineBreak + APrefix + "<";
    }

    void Walk(const std::string& APrefix, const TXmlNode& ANode) {
        std::string ls = LineStart(APrefix, ANode);
        switch (ANode.NodeType) {
        case ntText:
            FOut += TXmlDoc::Escape(ANode.Text);
            FDoc.SkipIndent = true;
            break;
        case ntCData:
            WriteCData(ANode.Text);
            break;
        case ntComment:
            FOut += ls + "!--" + ANode.Text + "-->";
            break;
        case ntDocType: {
            bool blank = !ANode.Text.empty() && static_cast<unsigned char>(ANode.Text[0]) <= 32;
            FOut += ls + (blank ? "!DOCTYPE" : "!DOCTYPE ") + ANode.Text + ">";
            break;
        }
        case ntProcessingInstr:
            if (ANode.AttributeList.Count() == 0) {
                FOut += ls + "?" + ANode.Text + "?>";
                break;
            }
            [[fallthrough]];
        case ntXmlDecl:
            FOut += ls + "?" + ANode.Name + ANode.AttributeList.AsString() + "?>";
            break;
        case ntElement:
        case ntDocument:
            WriteElement(APrefix, ls, ANode);
            break;
        }
    }

    // "]]>" cannot stand inside a section, so it is split across two sections.
    void WriteCData(const std::string& AText) {
        FOut += "<![CDATA[";
        std::size_t from = 0, at;
        while ((at = AText.find("]]>", from)) != std::string::npos) {
            FOut.append(AText, from, at + 2 - from);
            FOut += "]]><![CDATA[";
            from = at + 2;
        }
        FOut.append(AText, from);
        FOut += "]]>";
    }

    void WriteElement(const std::string& APrefix, const std::string& ALineStart,
                      const TXmlNode& ANode) {
        FOut += ALineStart;
        FOut += ANode.Name;
        FOut += ANode.AttributeList.AsString();
        if (ANode.Text.empty() && !ANode.HasChildNodes()) {
            FOut += "/>";
            return;
        }
        FOut += '>';
        if (!ANode.Text.empty()) {
            FOut += TXmlDoc::Escape(ANode.Text);
            if (ANode.HasChildNodes()) FDoc.SkipIndent = true;
        }
        std::string childPrefix =
            FDoc.Options.Has(doCompact) ? std::string() : APrefix + FDoc.NodeIndentStr;
        for (const auto& child : ANode.ChildNodes)
            Walk(childPrefix, *child);
        if (ANode.HasChildNodes() && !FDoc.SkipIndent) FOut += FDoc.LineBreak + APrefix;
        FOut += "</";
        FOut += ANode.Name;
        FOut += '>';
    }

    TXmlDoc& FDoc;
    const TXmlNode* FFirst = nullptr;
    std::string FOut;
};

std::string TXmlDoc::GetText() {
    return TXmlWriter(*this).Compose();
}

// A declaration that names an encoding this writer does not write ("UTF-16", "", an unknown
// name) is changed to "utf-8", so the bytes are always what the declaration says.
void TXmlDoc::DeclareWrittenEncoding() {
    if (!Header()) return;
    const std::string encoding = Encoding();
    if (IsCp1252Name(encoding) || rtl::SameText(encoding, "utf-8") ||
        rtl::SameText(encoding, "utf8"))
        return;
    SetEncoding("utf-8");
}

void TXmlDoc::SaveToStream(std::ostream& AStream) {
    DeclareWrittenEncoding();
    std::string text = GetText();
    if (IsUtf8Name(Encoding())) {
        if (Options.Has(doWriteBOM) && AStream.tellp() == std::streampos(0))
            AStream << "\xEF\xBB\xBF";
        AStream << text;
    } else {
        AStream << ToCp1252(text);
    }
    if (!AStream) throw EXmlError("Could not write the XML document");
}

void TXmlDoc::SaveToFile(const std::string& AFileName) {
    DeclareWrittenEncoding();
    std::string text = GetText();
    std::string bytes;
    if (IsUtf8Name(Encoding()))
        bytes = Options.Has(doWriteBOM) ? "\xEF\xBB\xBF" + text : std::move(text);
    else
        bytes = ToCp1252(text);
    rtl::WriteFileAtomic(AFileName, bytes);
}
