// RTF code pages into UTF-8.
#include "spreadsheet/richtext/RtfCodePages.h"

#include "platform/rtl/Utf8.h"

#include <iconv.h>

#include <cerrno>

namespace xls {

// Turns a font's character set number into a code page, and text bytes in a code page into UTF-8.
// A set without a case of its own gives 0, which Decode treats like Windows-1252. Decode handles
// symbol fonts, Windows-1252 and UTF-8 itself; for other pages it opens an iconv descriptor at
// first use and keeps it in FIconv until the destructor.
int32_t RtfCharsetCodePage(int32_t ACharset) {
    switch (ACharset) {
    case 0:
        return 1252;
    case 2:
        return kSymbolCodePage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

TRtfDecoder::~TRtfDecoder() {
    // A failed iconv_open is kept in the map as -1; that is no descriptor and must not reach
    // iconv_close.
    for (auto& [cp, cd] : FIconv)
        if (cd != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(cd));
}

std::string TRtfDecoder::Decode(std::string_view ABytes, int32_t ACodePage) {
    if (ACodePage == kSymbolCodePage) {
        // A symbol font: its bullet (the one list labels use) as the bullet character, other
        // bytes as Windows-1252.
        std::string out;
        for (char c : ABytes)
            out += c == '\xB7' ? std::string("\xE2\x80\xA2")
                               : rtl::Cp1252ToUtf8(std::string_view(&c, 1));
        return out;
    }
    if (ACodePage == 1252 || ACodePage <= 0) return rtl::Cp1252ToUtf8(ABytes);
    if (ACodePage == 65001) return rtl::Utf16ToUtf8(rtl::Utf8ToUtf16(ABytes));
    auto it = FIconv.find(ACodePage);
    if (it == FIconv.end()) {
        std::string name = ACodePage == 10000  ? "MACINTOSH"
                           : ACodePage == 1361 ? "JOHAB"
                                               : "CP" + std::to_string(ACodePage);
        // The result is stored even when it is -1, so an unknown code page is tried once and
        // afterwards falls back to Windows-1252 directly.
        it = FIconv.emplace(ACodePage, static_cast<void*>(iconv_open("UTF-8", name.c_str()))).first;
    }
    const auto cd = static_cast<iconv_t>(it->second);
    if (cd == reinterpret_cast<iconv_t>(-1)) return rtl::Cp1252ToUtf8(ABytes);
    // The descriptor is reused between calls; this puts it back into its initial state, so nothing
    // carries over from an earlier run.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string out;
    std::string bytes(ABytes);
    char* in = bytes.data();
    std::size_t inLeft = ABytes.size();
    char buf[256];
    while (inLeft > 0) {
        char* o = buf;
        std::size_t oLeft = sizeof(buf);
        const std::size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, std::size_t(o - buf));
        // E2BIG only means that buf is full: its content is already in out, and the next round
        // goes on from where iconv left in and inLeft.
        if (r == std::size_t(-1) && errno != E2BIG) {
            // A byte the code page does not map, or a lead byte without its trail byte.
            rtl::AppendUtf8(out, 0xFFFD);
            // Stepping over a single byte keeps the loop moving and lets the byte after a bad lead
            // byte be decoded on its own.
            ++in;
            --inLeft;
        }
    }
    return out;
}

} // namespace xls
