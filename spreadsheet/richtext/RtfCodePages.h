// RTF text in 8-bit code pages (`\ansicpg`, a font's `\fcharset`) into UTF-8, through iconv; the
// two RTF readers share it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace xls {

// The code page of a symbol font ("fcharset2").
constexpr int32_t kSymbolCodePage = 42;

// The code page of a "fcharset" value; 0 for the document's own (default, unknown).
int32_t RtfCharsetCodePage(int32_t ACharset);

// Decodes byte runs of one code page. Windows-1252 (also for 0 and for a code page iconv does
// not know) and UTF-8 are decoded here; others through an iconv descriptor kept per code page.
// A byte the code page does not map, or a lead byte without its trail byte, becomes U+FFFD.
class TRtfDecoder {
public:
    TRtfDecoder() = default;
    ~TRtfDecoder();
    TRtfDecoder(const TRtfDecoder&) = delete;
    TRtfDecoder& operator=(const TRtfDecoder&) = delete;

    std::string Decode(std::string_view ABytes, int32_t ACodePage);

private:
    std::unordered_map<int32_t, void*> FIconv; // code page -> iconv descriptor, -1 unknown
};

} // namespace xls
