// Building the MIME text of a mail.
#include "platform/mail/MailMessage.h"

#include "platform/rtl/Base64.h"

#include <ctime>
#include <random>

namespace mail {

namespace {

// Turns a message into one MIME string: the header lines, then a single text part, or a multipart
// body when there are attachments. BuildMimeMessage drives it and appends to one output string in
// order, while each part writer adds its own headers, the blank line and a Base64 body. Text meant
// for a header loses its CR and LF on the way, and an unfit content type or domain is replaced, so
// a value cannot start a header line of its own.
constexpr std::string_view kCrLf = "\r\n";

bool IsPlainAscii(std::string_view text) {
    // Tabs, line breaks and DEL count as not plain; empty text counts as plain, so
    // AddAttachmentPart tests for that itself.
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// Bytes that start a UTF-8 character (not continuation bytes).
bool StartsCharacter(unsigned char c) {
    // Continuation bytes have the top bits 10: in the pair C3 A9, A9 & C0 gives 80, but C3 & C0
    // gives C0.
    return (c & 0xC0) != 0x80;
}

std::string RandomHex(int bytes) {
    // One generator per thread, so callers on different threads share no state.
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < bytes; ++i) {
        const unsigned v = rng() & 0xFF;
        out += kHex[v >> 4];
        out += kHex[v & 15];
    }
    return out;
}

// A quoted string (RFC 5322) of printable ASCII: quotes and backslashes escaped.
std::string QuotedString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + '"';
}

// A file name without line breaks, path separators or quotes, so it stays one parameter and
// names no folder on the receiver's side.
std::string CleanFileName(std::string_view name) {
    std::string out;
    for (char c : StripHeaderBreaks(name))
        if (c != '/' && c != '\\' && c != '"' && c != '\0') out += c;
    // A name made only of removed characters would leave nothing; ../a.txt becomes ..a.txt.
    return out.empty() ? std::string("attachment") : out;
}

// RFC 2231 extended value: utf-8''percent-encoded bytes.
std::string ExtendedValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "utf-8''";
    for (unsigned char c : text) {
        // The UTF-8 bytes C3 A9 followed by .txt become %C3%A9.txt after the prefix.
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string FileNameParams(std::string_view fileName) {
    const std::string name = CleanFileName(fileName);
    if (IsPlainAscii(name)) return "filename=" + QuotedString(name);
    return "filename*=" + ExtendedValue(name);
}

std::string NameParam(std::string_view fileName) {
    const std::string name = CleanFileName(fileName);
    if (IsPlainAscii(name)) return "name=" + QuotedString(name);
    return "name=\"" + EncodeHeaderText(name) + "\"";
}

std::string DomainOf(std::string_view address) {
    const size_t at = address.rfind('@');
    const std::string_view domain = at == std::string_view::npos ? "" : address.substr(at + 1);
    // The x@ prefix lets the address check judge the domain alone; an address without @ leaves
    // just x@, which fails and gives localhost.
    return IsValidEnvelopeAddress("x@" + std::string(domain)) ? std::string(domain) : "localhost";
}

// Body text with every line end as CR LF.
std::string CrLfLines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += kCrLf;
            // CR LF counts as one line end, so it does not become two.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (text[i] == '\n') {
            out += kCrLf;
        } else {
            out += text[i];
        }
    }
    return out;
}

void AddTextPart(std::string& out, std::string_view body) {
    out += "Content-Type: text/plain; charset=\"utf-8\"\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    // Line ends are settled before encoding, since afterwards they are hidden inside the Base64
    // text.
    out += rtl::EncodeBase64(CrLfLines(body), 76);
    out += kCrLf;
}

void AddAttachmentPart(std::string& out, const TMailAttachment& a) {
    // An empty type, or one with a control or non-ASCII byte, falls back to the general binary
    // type.
    const std::string type = IsPlainAscii(a.ContentType) && !a.ContentType.empty()
                                 ? a.ContentType
                                 : std::string("application/octet-stream");
    out += "Content-Type: " + type + "; " + NameParam(a.FileName) + "\r\n";
    out += "Content-Disposition: attachment; " + FileNameParams(a.FileName) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += rtl::EncodeBase64(a.Data, 76);
    out += kCrLf;
}

} // namespace

std::string StripHeaderBreaks(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n') out += c;
    return out;
}

std::string EncodeHeaderText(std::string_view value) {
    const std::string text = StripHeaderBreaks(value);
    // Plain text over 76 characters is encoded too, since the loop below is what folds it into
    // lines.
    if (IsPlainAscii(text) && text.size() <= 76) return text;
    // 45 bytes give 60 Base64 characters, plus the 12 of "=?utf-8?B?" and "?=": 72.
    constexpr size_t kChunk = 45;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = std::min(text.size(), i + kChunk);
        // Moves the cut back to a character's first byte: if bytes 44 and 45 form one character,
        // the first word ends before byte 44. The i + 1 limit keeps at least one byte, so
        // malformed text cannot stall the loop.
        while (end < text.size() && end > i + 1 &&
               !StartsCharacter(static_cast<unsigned char>(text[end])))
            --end;
        // The leading space marks a folded header line; mail readers drop it between two encoded
        // words.
        if (!out.empty()) out += "\r\n ";
        out += "=?utf-8?B?" + rtl::EncodeBase64(std::string_view(text).substr(i, end - i)) + "?=";
        i = end;
    }
    return out;
}

std::string FormatMailbox(const TMailAddress& mailbox) {
    const std::string name = StripHeaderBreaks(mailbox.Name);
    const std::string address = "<" + StripHeaderBreaks(mailbox.Address) + ">";
    if (name.empty()) return address;
    if (IsPlainAscii(name)) return QuotedString(name) + " " + address;
    return EncodeHeaderText(name) + " " + address;
}

bool IsValidEnvelopeAddress(std::string_view address) {
    if (address.empty() || address.size() > 254) return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7F || c == '<' || c == '>' || c == '"' || c == ',') return false;
    const size_t at = address.rfind('@');
    // The first @ must also be the last, with text on both sides: a@b passes, while @b, a@ and
    // a@b@c fail.
    return at != std::string_view::npos && at > 0 && at + 1 < address.size() &&
           address.find('@') == at;
}

std::string BuildMimeMessage(const TMailMessage& message, std::string_view dateText) {
    std::string out;
    out += "Date: " + StripHeaderBreaks(dateText) + "\r\n";
    out += "From: " + FormatMailbox(message.From) + "\r\n";
    out += "To: " + FormatMailbox(message.To) + "\r\n";
    out += "Subject: " + EncodeHeaderText(message.Subject) + "\r\n";
    out += "Message-ID: <" + RandomHex(16) + "@" + DomainOf(message.From.Address) + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    if (message.Attachments.empty()) {
        // AddTextPart's headers and blank line also close the message's own header block.
        AddTextPart(out, message.Body);
        return out;
    }
    // The underscore is not in the standard Base64 alphabet, so the boundary cannot turn up inside
    // an encoded part.
    const std::string boundary = "=_zv_" + RandomHex(16);
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + "\r\n";
    AddTextPart(out, message.Body);
    for (const TMailAttachment& a : message.Attachments) {
        out += "--" + boundary + "\r\n";
        AddAttachmentPart(out, a);
    }
    out += "--" + boundary + "--\r\n";
    return out;
}

std::string MailDateNow() {
    // Mail dates need English names, which strftime would give only in some locales.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offset = local.tm_gmtoff / 60; // minutes east of UTC
    char text[64];
    // The sign is printed apart from the absolute value: an offset of -210 minutes gives -0330,
    // and 330 gives +0530.
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld",
                  kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

} // namespace mail
