// The reduced XML reader of drawings: its decoding rule and the UTF-8 helpers.
#include "platform/xml/QvXmlDoc.h"

// A UTF-16 mark hands the bytes to the base class, the only path that uses APresetEncoding.
std::string_view TQvXmlDoc::DecodeBytes(std::string_view ABytes, const std::string& APresetEncoding,
                                        std::string& ABuffer) {
    bool utf16 = ABytes.size() >= 2 && ((ABytes[0] == '\xFF' && ABytes[1] == '\xFE') ||
                                        (ABytes[0] == '\xFE' && ABytes[1] == '\xFF'));
    if (utf16) return TXmlDoc::DecodeBytes(ABytes, APresetEncoding, ABuffer);
    // On fewer than three bytes substr returns what there is, so this needs no length check.
    if (ABytes.substr(0, 3) == "\xEF\xBB\xBF") ABytes.remove_prefix(3);
    return XmlLenientUtf8(ABytes, ABuffer);
}

std::string QvUTF8Decode(std::string_view ABytes) {
    return XmlLenientUtf8(ABytes);
}

std::string IntToBin(uint32_t AValue, int ADigits) {
    std::string out;
    // The body runs once even for 0, which gives "0". With 5 and 8 digits the loop builds "101"
    // and the padding makes "00000101".
    do {
        out.insert(out.begin(), char('0' + (AValue & 1u)));
        AValue >>= 1;
    } while (AValue);
    // A number with more than ADigits digits is kept whole.
    if (int(out.size()) < ADigits) out.insert(0, std::size_t(ADigits) - out.size(), '0');
    return out;
}

int32_t BinToInt(std::string_view AText) {
    uint32_t v = 0;
    for (char c : AText) {
        if (c != '0' && c != '1') break;
        // "101x" runs through 1, 2 and 5 and stops at the x; 32 ones come back as -1.
        v = v * 2u + uint32_t(c == '1');
    }
    return int32_t(v);
}
