// The body text of document e-mails: the carried "email_template.txt" with its place-holders.
#pragma once

#include <string>
#include <string_view>

// What the mail window puts into the body text.
struct TEmailFields {
    std::string DocName;    // the document kind for the user: "Zorvand", "CMR", "Följesedel"
    std::string DocNumber;  // the document's number; may be empty
    std::string SenderName; // [Sender] Name of the settings
};

// The place-holders a template may hold, each replaced by one field:
//   {DocName} {DocNumber} {SenderName}
// Any other text, braces included, stays as written.
inline constexpr std::string_view kEmailPlaceholders[] = {"{DocName}", "{DocNumber}",
                                                          "{SenderName}"};

// The template with every place-holder replaced by its field; a field's own text is never
// searched again, so a sender named "{DocName}" stays as typed. A number that begins with the
// kind's name ("CMR…") stands for both where "{DocName} {DocNumber}" are written together, so
// the kind is not named twice.
std::string FillEmailTemplate(std::string_view ATemplate, const TEmailFields& AFields);

// The English counterpart of the carried (Swedish) template: the same greeting, line and
// signature, used in English while the data folder holds the carried template unchanged.
inline constexpr std::string_view kEnglishEmailTemplate =
    "Hello,\n\nHere is {DocName} {DocNumber} from {SenderName}.\n"
    "The document is attached as a PDF.\n\nKind regards\n{SenderName}\n";
