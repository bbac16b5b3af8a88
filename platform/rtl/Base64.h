// Base64 (RFC 4648 standard alphabet) for inline images and mail attachments.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Encodes with '=' padding; lineLength > 0 breaks the text into lines of that many
// characters joined by CR LF (76 for MIME), 0 gives one line.
std::string EncodeBase64(std::string_view bytes, std::size_t lineLength = 0);

// Decodes Base64 text. Blanks, tabs, CR and LF anywhere are skipped. Only whole groups of four
// characters are decoded: a trailing group of one to three characters is ignored (so "TW"
// decodes to nothing). Padding '=' ends the data. Any other character outside the alphabet
// throws rtl::Exception "Invalid Base64 text".
std::string DecodeBase64(std::string_view text);
// As DecodeBase64, false instead of the exception.
bool TryDecodeBase64(std::string_view text, std::string& bytes);

} // namespace rtl
