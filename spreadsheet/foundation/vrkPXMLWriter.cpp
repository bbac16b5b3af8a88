// The streaming XML writer: tags go to an output buffer that is handed to the stream in
// pieces of about 64 KB; attributes wait in a pending text until their tag is written.
#include "platform/rtl/AtomicFile.h"
#include "spreadsheet/foundation/vrkPUtils.h"
#include "spreadsheet/foundation/vrkPXML.h"
#include "spreadsheet/foundation/vrkPXMLUtils.h"

#include <array>
#include <cstdint>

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
    // A little over the guess: a part written back a few bytes longer than read (added
    // declarations, escapes) must not make the text grow and copy everything once more.
    FOut.reserve(FOut.size() + AReserve + AReserve / 16);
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
    FAttributes.append(AName);
    FAttributes += "=\"";
    XmlEscape(FAttributes, AValue, true);
    FAttributes += "\" ";
}

void TVrkWriteXML::SetAttributes(std::string_view AText) {
    FAttributes.append(AText);
}

void TVrkWriteXML::StartTag(std::string_view AName, const char* AClose) {
    Put("<");
    Put(AName);
    if (!FAttributes.empty()) {
        Put(" ");
        Put(FAttributes);
        FAttributes.clear();
    }
    Put(AClose);
}

void TVrkWriteXML::BeginTag(std::string_view AName) {
    StartTag(AName, ">\r");
    FStack.emplace_back(AName);
    MaybeFlush();
}

void TVrkWriteXML::EndTag() {
    if (FStack.empty()) throw EVrkXmlError("Empty stack");
    if (!Text.empty()) {
        XmlEscape(FOut, Text, false);
        Text.clear();
    }
    Put("</");
    Put(FStack.back());
    Put(">\r");
    FStack.pop_back();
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

void TVrkWriteXML::SimpleTextTag(std::string_view AName, std::string_view AText) {
    StartTag(AName, ">");
    XmlEscape(FOut, AText, false);
    Put("</");
    Put(AName);
    Put(">\r");
    MaybeFlush();
}

void TVrkWriteXML::EmptyTag(std::string_view AName) {
    Put("<");
    Put(AName);
    Put("/>\r");
    MaybeFlush();
}
