// The streaming XML writer: tags go to an output buffer that is handed to the stream in
// pieces of about 64 KB; attributes wait in a pending text until their tag is written.
#include "platform/rtl/AtomicFile.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/foundation/vrkPXML.h"
#include "spreadsheet/foundation/vrkPXMLUtils.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kFlushSize = 64u << 10;

const char* EscapeOf(char c, bool AAttribute) {
    switch (c) {
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '&':
        return "&amp;";
    case '\'':
        return "&apos;";
    case '"':
        return "&quot;";
    case '\r':
        return "&#13;";
    case '\n':
        return AAttribute ? "&#10;" : nullptr;
    case '\t': // a literal tab of an attribute would read back as a blank
        return AAttribute ? "&#9;" : nullptr;
    default:
        return nullptr;
    }
}

// Bytes XmlEscape looks at in attribute values (bit 1) and in text (bit 2): the escaped ones,
// control characters, and in text the underscore of "_xHHHH_" and the lead byte of U+FFFE/F.
constexpr std::array<std::uint8_t, 256> MakeSpecial() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 32; ++c)
        t[c] = 3;
    t['\n'] = 1;
    t['\t'] = 1; // a tab is a text character every reader keeps
    for (unsigned char c : {'<', '>', '&', '\'', '"'})
        t[c] = 3;
    t['_'] = 2;
    t[0xEF] = 2;
    return t;
}
constexpr std::array<std::uint8_t, 256> kSpecial = MakeSpecial();

} // namespace

bool XmlEscapes(std::string_view AText, bool AAttribute) {
    const std::uint8_t mask = AAttribute ? 1 : 2;
    for (char c : AText)
        if (kSpecial[static_cast<unsigned char>(c)] & mask) return true;
    return false;
}

void XmlEscape(std::string& AOut, std::string_view AText, bool AAttribute) {
    static const char kHex[] = "0123456789ABCDEF";
    const std::uint8_t mask = AAttribute ? 1 : 2;
    std::size_t plain = 0; // start of the run of bytes kept as they are
    for (std::size_t i = 0; i < AText.size(); ++i) {
        char c = AText[i];
        if (!(kSpecial[static_cast<unsigned char>(c)] & mask)) continue;
        const char* esc = EscapeOf(c, AAttribute);
        bool control = !esc && static_cast<unsigned char>(c) < 32 && c != '\n';
        // Text reads every "_xHHHH_" as an escape, so an underscore that begins one is
        // written escaped itself ("_x005F_").
        if (!esc && !control && !AAttribute && EscapedUnit(AText, i) >= 0) esc = "_x005F_";
        // U+FFFE and U+FFFF are no XML characters: text keeps them as their escapes.
        if (!esc && !control && !AAttribute && static_cast<unsigned char>(c) == 0xEF &&
            i + 2 < AText.size() && static_cast<unsigned char>(AText[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(AText[i + 2]) & 0xFE) == 0xBE) {
            AOut.append(AText.substr(plain, i - plain));
            AOut += static_cast<unsigned char>(AText[i + 2]) == 0xBE ? "_xFFFE_" : "_xFFFF_";
            plain = i + 3;
            i += 2;
            continue;
        }
        if (!esc && !control) continue;
        AOut.append(AText.substr(plain, i - plain));
        plain = i + 1;
        if (esc) {
            AOut += esc;
        } else {
            unsigned char u = static_cast<unsigned char>(c);
            AOut += "_x00";
            AOut += kHex[u >> 4];
            AOut += kHex[u & 15];
            AOut += '_';
        }
    }
    AOut.append(AText.substr(plain));
}

void TVrkWriteXML::SaveToStream(rtl::TStream* AStream) {
    if (FStream) Flush();
    FStream = AStream;
    // The text is flushed once past kFlushSize: room for that and an element more keeps it
    // from doubling (and copying) on the way there.
    FOut.reserve(kFlushSize + kFlushSize / 8);
    Declaration();
}

void TVrkWriteXML::SaveToFile(const std::string& AFilename) {
    if (FStream) return;
    FOwnedStream = std::make_unique<rtl::TMemoryStream>();
    FFilename = AFilename;
    FStream = FOwnedStream.get();
    Declaration();
}

void TVrkWriteXML::SaveToText(std::size_t AReserve) {
    if (FStream) return;
    // Over the guess: a part written back longer than read (a line end after every tag, a
    // space before "/>", added declarations, escapes: a drawing of the usual shapes comes back
    // some 7 % longer) must not make the text grow and copy everything once more. Room never
    // written costs no memory.
    FOut.reserve(FOut.size() + AReserve + AReserve / 4);
    Declaration();
}

void TVrkWriteXML::Flush() {
    if (!FStream || FOut.empty()) return;
    FStream->WriteBuffer(FOut.data(), FOut.size());
    FOut.clear();
}

void TVrkWriteXML::Close() {
    Flush();
    if (FOwnedStream) {
        rtl::WriteFileAtomic(FFilename, FOwnedStream->DataString());
        FOwnedStream.reset();
        FStream = nullptr;
    }
}

void TVrkWriteXML::MaybeFlush() {
    if (FOut.size() >= kFlushSize) Flush();
}

void TVrkWriteXML::Declaration() {
    Put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r");
}

void TVrkWriteXML::AddAttribute(std::string_view AName, std::string_view AValue) {
    if (AName.size() == 5 && AName == "xmlns")
        FPendingDefault = AValue.empty() ? TDefaultDecl::Undeclare : TDefaultDecl::Declare;
    FAttributes.append(AName);
    FAttributes += "=\"";
    XmlEscape(FAttributes, AValue, true);
    FAttributes += "\" ";
}

void TVrkWriteXML::SetAttributes(std::string_view AText) {
    // The text is formatted attributes, each followed by a blank: a declaration of the default
    // namespace starts the text or follows a blank.
    for (std::size_t at = AText.find("xmlns="); at != std::string_view::npos;
         at = AText.find("xmlns=", at + 6)) {
        if ((at > 0 && AText[at - 1] != ' ') || at + 7 >= AText.size()) continue;
        FPendingDefault =
            AText[at + 7] == AText[at + 6] ? TDefaultDecl::Undeclare : TDefaultDecl::Declare;
    }
    FAttributes.append(AText);
}

void TVrkWriteXML::AddIntAttribute(std::string_view AName, std::int64_t AValue) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    AddNumber(AName, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TVrkWriteXML::AddUIntAttribute(std::string_view AName, std::uint64_t AValue) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    AddNumber(AName, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

void TVrkWriteXML::AddNumber(std::string_view AName, std::string_view ADigits) {
    // Digits need no escape; a name of xmlns would carry a namespace, never a number.
    if (AName.size() == 5 && AName == "xmlns") {
        AddAttribute(AName, ADigits);
        return;
    }
    FAttributes.append(AName).append("=\"").append(ADigits).append("\" ");
}

void TVrkWriteXML::StartTag(std::string_view AName, std::string_view AClose) {
    // Laid out once and appended in one step where it is short (nearly every tag).
    const std::size_t attrs = FAttributes.size();
    const std::size_t n = 1 + AName.size() + (attrs > 0 ? attrs + 1 : 0) + AClose.size();
    char buf[256];
    if (n <= sizeof buf) {
        char* o = buf;
        *o++ = '<';
        std::memcpy(o, AName.data(), AName.size());
        o += AName.size();
        if (attrs > 0) {
            *o++ = ' ';
            std::memcpy(o, FAttributes.data(), attrs);
            o += attrs;
            FAttributes.clear();
        }
        std::memcpy(o, AClose.data(), AClose.size());
        FOut.append(buf, n);
    } else {
        Put("<");
        Put(AName);
        if (attrs > 0) {
            Put(" ");
            Put(FAttributes);
            FAttributes.clear();
        }
        Put(AClose);
    }
    FPendingDefault = TDefaultDecl::None;
}

void TVrkWriteXML::BeginTag(std::string_view AName) {
    const TDefaultDecl decl = FPendingDefault;
    StartTag(AName, ">\r");
    FOpenStarts.push_back(static_cast<std::uint32_t>(FOpenNames.size()));
    FOpenNames.append(AName);
    if (decl != TDefaultDecl::None)
        FDefaults.push_back({FOpenStarts.size(), decl == TDefaultDecl::Declare});
    MaybeFlush();
}

void TVrkWriteXML::EndTag() {
    if (FOpenStarts.empty()) throw EVrkXmlError("Empty stack");
    if (!FDefaults.empty() && FDefaults.back().Depth == FOpenStarts.size()) FDefaults.pop_back();
    if (!Text.empty()) {
        XmlEscape(FOut, Text, false);
        Text.clear();
    }
    const std::size_t start = FOpenStarts.back();
    const std::string_view name = std::string_view(FOpenNames).substr(start);
    char buf[128];
    if (name.size() + 4 <= sizeof buf) {
        buf[0] = '<';
        buf[1] = '/';
        std::memcpy(buf + 2, name.data(), name.size());
        buf[name.size() + 2] = '>';
        buf[name.size() + 3] = '\r';
        FOut.append(buf, name.size() + 4);
    } else {
        Put("</");
        Put(name);
        Put(">\r");
    }
    FOpenNames.resize(start);
    FOpenStarts.pop_back();
    MaybeFlush();
}

void TVrkWriteXML::SimpleTag(std::string_view AName) {
    if (!Text.empty()) {
        std::string text = std::move(Text);
        Text.clear();
        SimpleTextTag(AName, text);
        return;
    }
    StartTag(AName, "/>\r");
    MaybeFlush();
}

void TVrkWriteXML::SimpleTag(std::string_view AName, std::string_view AAttribute,
                             std::string_view AValue) {
    if (!FAttributes.empty() || !Text.empty() ||
        AName.size() + AAttribute.size() + AValue.size() > 120 || XmlEscapes(AValue, true)) {
        AddAttribute(AAttribute, AValue);
        SimpleTag(AName);
        return;
    }
    // Short and needing no escape (nearly always): the tag is laid out here and appended once.
    char buf[128];
    char* o = buf;
    auto put = [&o](std::string_view AText) {
        std::memcpy(o, AText.data(), AText.size());
        o += AText.size();
    };
    *o++ = '<';
    put(AName);
    *o++ = ' ';
    put(AAttribute);
    put("=\"");
    put(AValue);
    put("\" />\r");
    FOut.append(buf, static_cast<std::size_t>(o - buf));
    MaybeFlush();
}

void TVrkWriteXML::SimpleTextTag(std::string_view AName, std::string_view AText) {
    StartTag(AName, ">");
    XmlEscape(FOut, AText, false);
    Put("</");
    Put(AName);
    Put(">\r");
    MaybeFlush();
}

void TVrkWriteXML::SimpleIntTag(std::string_view AName, std::int64_t AValue) {
    char digits[24];
    auto r = std::to_chars(digits, digits + sizeof digits, AValue);
    const std::string_view text(digits, static_cast<std::size_t>(r.ptr - digits));
    char buf[128];
    const std::size_t n = 2 * AName.size() + text.size() + 6;
    if (!FAttributes.empty() || n > sizeof buf) { // digits need no escape either way
        SimpleTextTag(AName, text);
        return;
    }
    char* o = buf;
    *o++ = '<';
    std::memcpy(o, AName.data(), AName.size());
    o += AName.size();
    *o++ = '>';
    std::memcpy(o, text.data(), text.size());
    o += text.size();
    *o++ = '<';
    *o++ = '/';
    std::memcpy(o, AName.data(), AName.size());
    o += AName.size();
    *o++ = '>';
    *o++ = '\r';
    FOut.append(buf, n);
    FPendingDefault = TDefaultDecl::None;
    MaybeFlush();
}

void TVrkWriteXML::EmptyTag(std::string_view AName) {
    Put("<");
    Put(AName);
    Put("/>\r");
    MaybeFlush();
}

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Index just past the first ATerminator at or after AFrom; the end when there is none.
std::size_t Past(std::string_view AText, std::size_t AFrom, std::string_view ATerminator) {
    std::size_t at = AText.find(ATerminator, AFrom);
    return at == std::string_view::npos ? AText.size() : at + ATerminator.size();
}

// Reads the start tag whose name ends at AFrom up to its '>' (quoted values skipped): its
// index, or npos when the tag does not end. ADeclares: the tag declares the default namespace.
std::size_t StartTagEnd(std::string_view AText, std::size_t AFrom, bool& ADeclares) {
    std::size_t j = AFrom;
    const std::size_t n = AText.size();
    for (;;) {
        while (j < n && IsXmlSpace(AText[j]))
            ++j;
        if (j >= n || AText[j] == '>' || AText[j] == '/') break;
        std::size_t name = j;
        while (j < n && !IsXmlSpace(AText[j]) && AText[j] != '=' && AText[j] != '>' &&
               AText[j] != '/')
            ++j;
        if (AText.substr(name, j - name) == "xmlns") ADeclares = true;
        while (j < n && IsXmlSpace(AText[j]))
            ++j;
        if (j >= n || AText[j] != '=') continue;
        ++j;
        while (j < n && IsXmlSpace(AText[j]))
            ++j;
        if (j < n && (AText[j] == '"' || AText[j] == '\''))
            j = Past(AText, j + 1, AText.substr(j, 1));
    }
    return j < n ? AText.find('>', j) : std::string_view::npos;
}

} // namespace

// Kept XML written under a default namespace: an unprefixed element outside every default
// declaration of the bytes was read in no namespace, so the outermost such one says so.
// Bytes that do not parse as tags are written as they stand.
void TVrkWriteXML::PutUndeclared(std::string_view ABytes) {
    std::size_t depth = 0;   // open elements of the bytes
    std::size_t covered = 0; // depth of the outermost element declaring the default; 0: none
    std::size_t plain = 0;   // start of the bytes not yet put
    std::size_t i = 0;
    while ((i = ABytes.find('<', i)) != std::string_view::npos) {
        std::string_view rest = ABytes.substr(i);
        if (rest.starts_with("<!--")) {
            i = Past(ABytes, i, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = Past(ABytes, i, "]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            i = Past(ABytes, i, ">");
        } else if (rest.starts_with("</")) {
            if (depth > 0 && depth-- == covered) covered = 0;
            i = Past(ABytes, i, ">");
        } else {
            std::size_t nameEnd = i + 1;
            while (nameEnd < ABytes.size() && !IsXmlSpace(ABytes[nameEnd]) &&
                   ABytes[nameEnd] != '>' && ABytes[nameEnd] != '/')
                ++nameEnd;
            bool declares = false;
            std::size_t close = StartTagEnd(ABytes, nameEnd, declares);
            if (close == std::string_view::npos) break;
            std::string_view name = ABytes.substr(i + 1, nameEnd - i - 1);
            if (!declares && covered == 0 && name.find(':') == std::string_view::npos) {
                Put(ABytes.substr(plain, nameEnd - plain));
                Put(" xmlns=\"\"");
                plain = nameEnd;
                declares = true;
            }
            if (ABytes[close - 1] != '/') {
                ++depth;
                if (declares && covered == 0) covered = depth;
            }
            i = close + 1;
        }
    }
    Put(ABytes.substr(plain));
}
