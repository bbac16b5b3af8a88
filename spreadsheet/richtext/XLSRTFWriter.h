// One cell's formatted text as a small RTF document: a font table and a colour table with an
// entry per piece, then each piece's text after its character keywords. ASCII throughout.
#pragma once

#include <string>
#include <string_view>

namespace rtl {
class TStream;
}

namespace xls {

class TXLSFormattedText;

class TXLSRTFWriter {
public:
    // The source stays the caller's and must outlive the writer.
    explicit TXLSRTFWriter(const TXLSFormattedText* AText) : FText(AText) {}

    std::string GetRTF();
    // Stream errors pass to the caller.
    void SaveToStream(rtl::TStream& AStream);
    // Writes the file whole or leaves an existing one unchanged.
    void SaveToFile(const std::string& AFilename);

    // Text as RTF: tab and line breaks as keywords, "\", "{" and "}" escaped, 160-255 as "\'hh",
    // other characters beyond ASCII as "\u" keywords with "_" as the replacement character.
    static std::string EncodeText(std::string_view AText);

private:
    void MakeRTF();
    void WriteFontTable();
    void WriteColorTable();
    void WriteDocText();

    std::string FRTF;
    const TXLSFormattedText* FText;
};

} // namespace xls
