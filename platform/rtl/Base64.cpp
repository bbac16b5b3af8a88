// Base64 encoding and a decoder that tolerates line breaks and blanks.
#include "platform/rtl/Base64.h"

#include "platform/rtl/Exception.h"

#include <array>

namespace rtl {

namespace {

// Turns bytes into Base64 text three at a time and reads such text back four characters at a time.
// Both directions rest on the one alphabet here: the encoder indexes it with six-bit values, and
// the decoding table is built from it at compile time. The throwing decoder is a thin wrapper
// round the one that returns a flag.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0-63 for alphabet characters, kSkip for white space, kPad for '=', kBad otherwise.
enum : signed char { kBad = -1, kSkip = -2, kPad = -3 };

constexpr std::array<signed char, 256> MakeTable() {
    std::array<signed char, 256> t{};
    // Zero is the value of 'A', so the zero-filled table must be set to kBad before the alphabet
    // is entered.
    for (auto& v : t)
        v = kBad;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    t[' '] = t['\t'] = t['\r'] = t['\n'] = kSkip;
    t['='] = kPad;
    return t;
}
constexpr auto kTable = MakeTable();

} // namespace

std::string EncodeBase64(std::string_view bytes, std::size_t lineLength) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4 + (lineLength ? bytes.size() / lineLength * 2 : 0));
    std::size_t column = 0;
    auto put = [&](char c) {
        // The break goes in before the next character, so the text does not end in CR LF.
        if (lineLength && column == lineLength) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // Absent bytes stay zero bits: "M" (0x4D) gives 19 and 16, "TQ", then two pads.
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        std::size_t n = bytes.size() - i;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
        put(n > 2 ? kAlphabet[v & 63] : '=');
    }
    return out;
}

bool TryDecodeBase64(std::string_view text, std::string& bytes) {
    bytes.clear();
    bytes.reserve(text.size() / 4 * 3);
    int group[4];
    int count = 0, pads = 0;
    for (char ch : text) {
        signed char v = kTable[static_cast<unsigned char>(ch)];
        if (v == kSkip) continue;
        if (v == kBad) return false;
        if (v == kPad) {
            // Padding may stand only third or fourth in a group.
            if (count < 2) return false;
            ++pads;
            group[count++] = 0;
        } else {
            if (pads) return false; // data after padding
            group[count++] = v;
        }
        if (count == 4) {
            bytes += static_cast<char>((group[0] << 2) | (group[1] >> 4));
            if (pads < 2) bytes += static_cast<char>(((group[1] << 4) | (group[2] >> 2)) & 0xFF);
            if (pads < 1) bytes += static_cast<char>(((group[2] << 6) | group[3]) & 0xFF);
            count = 0;
            if (pads) break;
        }
    }
    return true;
}

std::string DecodeBase64(std::string_view text) {
    std::string bytes;
    if (!TryDecodeBase64(text, bytes)) throw Exception("Invalid Base64 text");
    return bytes;
}

} // namespace rtl
