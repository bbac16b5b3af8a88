// An e-mail with a plain-text body and file attachments, and its MIME form (RFC 5322, 2045,
// 2047, 2231) as the SMTP client sends it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mail {

// A mailbox: a display name (may be empty, UTF-8) and a bare address "user@domain".
struct TMailAddress {
    std::string Name;
    std::string Address;
};

struct TMailAttachment {
    std::string FileName; // UTF-8; CR/LF and path separators are removed
    std::string ContentType = "application/pdf";
    std::string Data; // the file's bytes
};

struct TMailMessage {
    TMailAddress From;
    TMailAddress To;
    std::string Subject; // UTF-8
    std::string Body;    // UTF-8 plain text; line breaks LF or CR LF
    std::vector<TMailAttachment> Attachments;
};

// A header value with every CR and LF removed, so that no text can start a header of its own.
std::string StripHeaderBreaks(std::string_view value);

// A header text (after StripHeaderBreaks): printable ASCII within 76 characters stays as it
// is; anything else becomes RFC 2047 "B" encoded words in UTF-8, each at most 75 characters and
// cut only between whole characters, joined by CR LF and a blank (a folded header line).
std::string EncodeHeaderText(std::string_view value);

// A mailbox for the From and To headers: "address" or "name <address>", with the name as a
// quoted string (ASCII) or as encoded words (other text).
std::string FormatMailbox(const TMailAddress& mailbox);

// True for an address that can stand in an SMTP command: non-empty, at most 254 bytes, no
// blanks, control characters, angle brackets or quotes, and one "@" with text on both sides.
bool IsValidEnvelopeAddress(std::string_view address);

// The whole message with CR LF line ends: headers (Date from `dateText`, a fresh Message-ID
// and boundary), a multipart/mixed body whose first part is the text as
// text/plain; charset="utf-8" in Base64 and one Base64 part per attachment; without
// attachments a single text/plain message.
std::string BuildMimeMessage(const TMailMessage& message, std::string_view dateText);

// The current time as an RFC 5322 date: "Mon, 14 Dec 2026 18:10:14 +0100".
std::string MailDateNow();

} // namespace mail
