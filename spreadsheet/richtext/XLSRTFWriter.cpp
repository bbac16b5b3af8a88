// One cell's formatted text as RTF.
#include "spreadsheet/richtext/XLSRTFWriter.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Utf8.h"
#include "spreadsheet/richtext/XLSFormattedText.h"

#include <cstdio>

namespace xls {

namespace {

// The colour of a piece's font as 0x00RRGGBB, black for none.
uint32_t ItemColor(const TXLSFormattedTextItem& AItem) {
    // The mask drops the top byte, so black compares equal to 0 in WriteDocText.
    return AItem.FFont ? Xc12ColorToRGB(AItem.FFont->Color, 0) & 0xFFFFFFu : 0;
}

} // namespace

std::string TXLSRTFWriter::EncodeText(std::string_view AText) {
    std::string s;
    const std::u16string text = rtl::Utf8ToUtf16(AText);
    char buf[16];
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == '\t') {
            s += "\\tab ";
        } else if (c == '\n') {
            s += "\\par ";
        } else if (c == '\r') {
            // Readers drop a bare return: CR LF is one break, a lone CR one too.
            if (i + 1 < text.size() && text[i + 1] == '\n') continue;
            s += "\\par ";
        } else if (c == '\\' || c == '{' || c == '}') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 128) {
            s += static_cast<char>(c);
        } else if (c >= 160 && c < 256) {
            // Windows-1252 equals Latin-1 here; 128-159 are other characters there.
            std::snprintf(buf, sizeof(buf), "\\'%.2x", static_cast<unsigned>(c));
            s += buf;
        } else if (c < 32768) {
            std::snprintf(buf, sizeof(buf), "\\u%d_", static_cast<int>(c));
            s += buf;
        } else {
            // The keyword's number is a signed 16-bit value, so units from 32768 up are written as
            // the unit minus 65536.
            std::snprintf(buf, sizeof(buf), "\\u-%d_", 65536 - static_cast<int>(c));
            s += buf;
        }
    }
    return s;
}

// The entry number is the piece's index, which WriteDocText repeats as "\f"; equal fonts are not
// merged, as that would break this match.
void TXLSRTFWriter::WriteFontTable() {
    FRTF += "{\\fonttbl";
    for (int32_t i = 0; i < FText->Count(); ++i) {
        const TXLSFormattedTextItem& item = *FText->GetItems(i);
        const std::string name = item.FFont ? item.FFont->Name : std::string("Calibri");
        FRTF += "{\\f" + std::to_string(i) + "\\fnil " + EncodeText(name) + ";}";
    }
    FRTF += "}";
}

void TXLSRTFWriter::WriteColorTable() {
    // Entry 0 is a fixed black, which moves the colour of piece i to entry i + 1.
    FRTF += "{\\colortbl\\red0\\green0\\blue0;";
    for (int32_t i = 0; i < FText->Count(); ++i) {
        const uint32_t c = ItemColor(*FText->GetItems(i));
        FRTF += "\\red" + std::to_string((c >> 16) & 0xFF) + "\\green" +
                std::to_string((c >> 8) & 0xFF) + "\\blue" + std::to_string(c & 0xFF) + ";";
    }
    FRTF += "}";
}

void TXLSRTFWriter::WriteDocText() {
    for (int32_t i = 0; i < FText->Count(); ++i) {
        const TXLSFormattedTextItem& item = *FText->GetItems(i);
        // Pieces are not wrapped in groups, so formatting carries over from one to the next; each
        // piece therefore states its font and character settings anew.
        FRTF += "\\f" + std::to_string(i) + item.FontAsRTF();
        // Black needs no entry of its own: a bare "\cf" returns to entry 0, and the first piece is
        // still at that default after "\plain".
        if (ItemColor(item) != 0)
            FRTF += "\\cf" + std::to_string(i + 1);
        else if (i > 0)
            FRTF += "\\cf";
        // The blank ends the last keyword and is swallowed by the reader, so blanks at the start
        // of the text survive.
        FRTF += " " + EncodeText(item.FText);
        if (item.FNewLine) FRTF += "\\par ";
    }
}

void TXLSRTFWriter::MakeRTF() {
    // Assigns rather than appends, so repeated calls do not pile up documents. The tables must
    // precede the text that refers to them by number.
    FRTF = "{\\rtf1\\ansi \\ansicpg1252";
    WriteFontTable();
    WriteColorTable();
    FRTF += "{\\info}\\plain ";
    WriteDocText();
    FRTF += "}";
}

std::string TXLSRTFWriter::GetRTF() {
    MakeRTF();
    return FRTF;
}

void TXLSRTFWriter::SaveToStream(rtl::TStream& AStream) {
    MakeRTF();
    AStream.WriteBuffer(FRTF.data(), FRTF.size());
}

void TXLSRTFWriter::SaveToFile(const std::string& AFilename) {
    MakeRTF();
    rtl::WriteFileAtomic(AFilename, FRTF);
}

} // namespace xls
