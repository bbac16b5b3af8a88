// The MIME text of a mail: header values, encoded words, addresses.
#include "platform/mail/MailMessage.h"
#include "platform/rtl/Base64.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace mail;

namespace {

// Checks the text built for a mail: header values, encoded words, mailboxes, envelope addresses
// and the whole MIME message. Lines cuts at CRLF only and keeps what follows the last one, so a
// stray LF stays inside a line. DecodeWords builds on it to turn folded encoded words back into
// text, checking the form of each word on the way. The hostile inputs carry line breaks that would
// start a header of their own if they came through.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    return out;
}

// The text of RFC 2047 "B" words as written by EncodeHeaderText (one word per folded line).
std::string DecodeWords(const std::string& encoded) {
    std::string out;
    for (std::string line : Lines(encoded)) {
        // The leading space comes from the folding and is not part of the word.
        if (!line.empty() && line[0] == ' ') line.erase(0, 1);
        EXPECT_TRUE(line.starts_with("=?utf-8?B?") && line.ends_with("?=")) << line;
        // RFC 2047 allows an encoded word 75 characters at most, counted here without the folding
        // space.
        EXPECT_LE(line.size(), 75u);
        // The prefix takes 10 characters and the end 2: "=?utf-8?B?w4VzYQ==?=" is 20 long, which
        // leaves the 8 of "w4VzYQ==".
        const std::string bytes = rtl::DecodeBase64(line.substr(10, line.size() - 12));
        // UTF-8 continuation bytes have 10 as their top bits. "Å" is C3 85: a word may start with
        // C3, but 85 masked with C0 gives 80 and fails.
        EXPECT_FALSE(!bytes.empty() && (static_cast<unsigned char>(bytes[0]) & 0xC0) == 0x80)
            << "a word starts inside a character";
        out += bytes;
    }
    return out;
}

} // namespace

TEST(MailMessage, HeaderValuesLoseLineBreaks) {
    // Breaks are dropped without a space in their place, so "Bcc:" stays as harmless text within
    // the same value.
    EXPECT_EQ(StripHeaderBreaks("Evil\r\nBcc: x@y"), "EvilBcc: x@y");
    EXPECT_EQ(StripHeaderBreaks("a\rb\nc"), "abc");
    EXPECT_EQ(EncodeHeaderText("Zorvand 12\r\n"), "Zorvand 12");
}

TEST(MailMessage, EncodedWordsKeepTextAndCutBetweenCharacters) {
    EXPECT_EQ(EncodeHeaderText("Zorvand 123"), "Zorvand 123");
    // The 80 letters are plain ASCII but too long to stay as they are. A word holds at most 45
    // bytes (60 base64 characters), so they need at least two words.
    const std::string cases[] = {"Följesedel 7", std::string(80, 'a'),
                                 "Åkeri Göteborg – ärende " + std::string(60, 'o') + "öö" +
                                     " 😀 slut"};
    for (const std::string& text : cases) {
        const std::string encoded = EncodeHeaderText(text);
        EXPECT_NE(encoded, text);
        EXPECT_EQ(DecodeWords(encoded), text);
    }
}

TEST(MailMessage, Mailboxes) {
    EXPECT_EQ(FormatMailbox({"", "a@b.se"}), "<a@b.se>");
    EXPECT_EQ(FormatMailbox({"Kalle \"K\" Anka", "a@b.se"}), "\"Kalle \\\"K\\\" Anka\" <a@b.se>");
    EXPECT_EQ(FormatMailbox({"Evil\r\nBcc: x@y", "a@b.se"}), "\"EvilBcc: x@y\" <a@b.se>");
    // An encoded word is not recognised inside a quoted string, so this name stands without
    // quotes.
    EXPECT_EQ(FormatMailbox({"Åsa", "a@b.se"}), "=?utf-8?B?w4VzYQ==?= <a@b.se>");
}

TEST(MailMessage, EnvelopeAddresses) {
    struct {
        const char* address;
        bool valid;
    } const cases[] = {{"a@b.se", true},     {"first.last@sub.b.se", true},
                       {"", false},          {"a", false},
                       {"@b.se", false},     {"a@", false},
                       {"a@b@c", false},     {"a b@c.se", false},
                       {"a@b.se>", false},   {"a@b.se\r\nRCPT", false},
                       {"\"a\"@b.se", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsValidEnvelopeAddress(c.address), c.valid) << c.address;
}

TEST(MailMessage, MessageHasCrLfLinesAndNoInjectedHeaders) {
    TMailMessage m;
    m.From = {"", "from@zorv.se"};
    m.To = {"Evil\nBcc: x@y", "to@zorv.se"};
    m.Subject = "Hej\r\nBcc: y@z";
    m.Body = "rad 1\nrad 2\r\n.\n";
    // Only the slashes go from the name and the dots stay, which gives "....etcZorvand_1.pdf".
    m.Attachments.push_back({"../../etc/Zorvand_1.pdf", "application/pdf", std::string(300, '\0')});
    const std::string text = BuildMimeMessage(m, "Mon, 14 Dec 2026 18:10:14 +0000");
    for (size_t i = 0; i < text.size(); ++i) {
        const bool bareLf = text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
        ASSERT_FALSE(bareLf) << "bare LF at " << i;
    }
    for (const std::string& line : Lines(text)) {
        EXPECT_FALSE(line.starts_with("Bcc:")) << line;
        // 998 is the mail format's line limit without CRLF, which Lines has already cut off.
        EXPECT_LE(line.size(), 998u);
    }
    EXPECT_NE(text.find("Content-Type: application/pdf; name=\"....etcZorvand_1.pdf\""),
              std::string::npos);
    EXPECT_NE(text.find("filename=\"....etcZorvand_1.pdf\""), std::string::npos);
}
