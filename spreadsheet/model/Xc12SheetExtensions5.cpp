// The worksheet's kept extension list: the cell ranges inside follow structure edits. The XML
// is scanned as text (tags, attribute quotes, comments, CDATA), so what no edit touches is
// written back byte for byte.
#include "spreadsheet/model/Xc12SheetExtensions5.h"

#include <cstddef>
#include <cstdint>
#include <set>

namespace xls {

namespace {

// ExtensionRelIds looks up the prefixes bound to this namespace rather than assuming "r".
constexpr std::string_view kNsRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// "xm:sqref" gives "sqref"; a name without a colon comes back whole, and PrefixOf gives an empty
// prefix for it.
std::string_view LocalName(std::string_view AQName) {
    const std::size_t colon = AQName.find(':');
    return colon == std::string_view::npos ? AQName : AQName.substr(colon + 1);
}

std::string_view PrefixOf(std::string_view AQName) {
    const std::size_t colon = AQName.find(':');
    return colon == std::string_view::npos ? std::string_view() : AQName.substr(0, colon);
}

// The prefixes declared for ANamespace anywhere in the text (xmlns:P="ANamespace").
std::set<std::string> PrefixesOf(std::string_view AXml, std::string_view ANamespace) {
    std::set<std::string> out;
    // The 6 is the length of "xmlns:". A default declaration has no colon and is therefore not
    // found, and the set keeps a prefix declared several times only once.
    for (std::size_t at = AXml.find("xmlns:"); at != std::string_view::npos;
         at = AXml.find("xmlns:", at + 6)) {
        const std::size_t eq = AXml.find('=', at);
        if (eq == std::string_view::npos || eq + 1 >= AXml.size()) break;
        const char quote = AXml[eq + 1];
        const std::size_t end = AXml.find(quote, eq + 2);
        if (end == std::string_view::npos) break;
        if (AXml.substr(eq + 2, end - eq - 2) == ANamespace)
            out.emplace(AXml.substr(at + 6, eq - at - 6));
    }
    return out;
}

// Turns the five predefined entities and numeric references into UTF-8. Whatever it does not
// recognise is copied unchanged.
std::string Unescape(std::string_view AText) {
    std::string out;
    for (std::size_t i = 0; i < AText.size(); ++i) {
        const std::size_t semi = AText[i] == '&' ? AText.find(';', i) : std::string_view::npos;
        // The longest plain references, such as "&#x10FFFF;", have their semicolon 9 places after
        // the ampersand. A more distant one is taken as unrelated text.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += AText[i];
            continue;
        }
        const std::string_view name = AText.substr(i + 1, semi - i - 1);
        std::uint32_t code = 0;
        if (name == "amp")
            code = '&';
        else if (name == "lt")
            code = '<';
        else if (name == "gt")
            code = '>';
        else if (name == "quot")
            code = '"';
        else if (name == "apos")
            code = '\'';
        else if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x';
            for (char c : name.substr(hex ? 2 : 1)) {
                const int digit = c >= '0' && c <= '9'          ? c - '0'
                                  : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                : -1;
                // Once out of range the code stays out of range, so more digits can neither bring
                // it back nor overflow the 32 bits.
                if (digit < 0 || code > 0x10FFFF)
                    code = 0x110000;
                else
                    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
            }
        }
        // Zero also stands for an unknown name. Only the ampersand is written here and the loop
        // copies the rest, so "&foo;" survives as it was.
        if (code == 0 || code > 0x10FFFF) {
            out += AText[i];
            continue;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // Two-byte form: "&#233;" is 0xE9, which gives the bytes C3 and A9.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        i = semi;
    }
    return out;
}

// Serves element text only, so quotes stay bare. Text that held "&quot;" would not return to the
// same bytes, which is why unchanged text is never written back through here.
std::string Escape(std::string_view AText) {
    std::string out;
    for (char c : AText) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// One tag of the text: its kind, qualified name and where the text after it starts.
struct TTag {
    // Other covers comments, CDATA, processing instructions and declarations, which the scan steps
    // over without counting them as children.
    enum TKind { Open, Close, Empty, Other } Kind = Other;
    std::string_view QName;
    std::size_t Next = 0;
};

// The tag starting at AAt ('<'); false when it does not end.
bool ReadTag(std::string_view AXml, std::size_t AAt, TTag& ATag) {
    auto skipTo = [&](std::string_view AClose) {
        const std::size_t end = AXml.find(AClose, AAt);
        if (end == std::string_view::npos) return false;
        ATag = {TTag::Other, {}, end + AClose.size()};
        return true;
    };
    const std::string_view rest = AXml.substr(AAt);
    // Comments and CDATA come before the general "<!" case, as they may hold a ">" of their own
    // and end only at their own marks.
    if (rest.starts_with("<!--")) return skipTo("-->");
    if (rest.starts_with("<![CDATA[")) return skipTo("]]>");
    if (rest.starts_with("<?") || rest.starts_with("<!")) return skipTo(">");
    const bool end = rest.starts_with("</");
    std::size_t i = AAt + (end ? 2 : 1), nameStart = i;
    while (i < AXml.size() && AXml[i] != '>' && AXml[i] != '/' && AXml[i] != ' ' &&
           AXml[i] != '\t' && AXml[i] != '\r' && AXml[i] != '\n')
        ++i;
    const std::string_view name = AXml.substr(nameStart, i - nameStart);
    char quote = 0;
    for (; i < AXml.size(); ++i) {
        const char c = AXml[i];
        // A ">" inside a quoted attribute value does not end the tag, as in a="x>y".
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            const bool empty = !end && AXml[i - 1] == '/';
            ATag = {end ? TTag::Close : empty ? TTag::Empty : TTag::Open, name, i + 1};
            return !name.empty();
        }
    }
    return false;
}

// An open element while the text is scanned.
struct TOpen {
    // The name is a view into the scanned text and the offsets refer to it, so that text must not
    // change while elements are open.
    std::string_view QName;
    std::size_t Start = 0, ContentStart = 0;
    int Children = 0, Live = 0; // child elements met, and those that stay
    bool Dead = false;          // goes when it closes
};

// Replaces the text from Begin up to, but not including, End; an empty Text deletes it.
struct TEdit {
    std::size_t Begin, End;
    std::string Text;
};

} // namespace

bool FollowExtensionRanges(std::string& AXml, const TXc12RangeFollow& ASqref,
                           const TXc12RangeFollow& AFormula) {
    std::set<std::string> xm = PrefixesOf(AXml, kXc12NsExcelMain);
    if (xm.empty()) xm.insert("xm"); // declared on the sheet's root by the program that wrote it
    // Changes are only collected during the scan, since editing AXml now would invalidate this
    // view and every stored offset. It also means that each early return leaves the text
    // untouched.
    const std::string_view xml = AXml;
    std::vector<TOpen> stack{TOpen{}}; // the content's own root stands first
    std::vector<TEdit> edits;          // in text order, none inside another
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at)) {
        TTag tag;
        if (!ReadTag(xml, at, tag)) return true;
        if (tag.Kind == TTag::Open) {
            stack.push_back({tag.QName, at, tag.Next});
        } else if (tag.Kind == TTag::Empty) {
            // A self-closing element has no text to rewrite and always stays, so it keeps its
            // container alive.
            ++stack.back().Children;
            ++stack.back().Live;
        } else if (tag.Kind == TTag::Close) {
            if (stack.size() < 2 || stack.back().QName != tag.QName) return true;
            // Copied because pop_back destroys the entry.
            TOpen e = stack.back();
            stack.pop_back();
            TOpen& parent = stack.back();
            ++parent.Children;
            const std::string_view local = LocalName(e.QName);
            // Only an element without child elements qualifies, so its whole content is the range
            // text.
            if (e.Children == 0 && xm.count(std::string(PrefixOf(e.QName))) &&
                (local == "sqref" || local == "f")) {
                const std::string before =
                    Unescape(xml.substr(e.ContentStart, at - e.ContentStart));
                // Texts are compared unescaped, and equal ones make no edit, which keeps their
                // original escapes. An empty sqref condemns the parent, which is removed at its
                // own closing tag; an empty formula is just written as empty text.
                const std::string after = local == "sqref" ? ASqref(before) : AFormula(before);
                if (local == "sqref" && after.empty())
                    parent.Dead = true;
                else if (after != before)
                    edits.push_back({e.ContentStart, at, Escape(after)});
            }
            // An element that never had children stays; one whose children all went goes too. If
            // the only sparkline loses its sqref, it is removed, its "sparklines" container is
            // left with one child and none live and goes as well, and that dooms the group even if
            // it has other children.
            if (e.Dead || (e.Children > 0 && e.Live == 0)) {
                // Edits inside a removed element are dropped, so that no two overlap. They all sit
                // at the back because the list follows the text.
                while (!edits.empty() && edits.back().Begin >= e.Start)
                    edits.pop_back();
                edits.push_back({e.Start, tag.Next, {}});
                if (local == "sparklines") parent.Dead = true; // a group without sparklines
            } else {
                ++parent.Live;
            }
        }
        at = tag.Next;
    }
    // An element still open at the end means the structure was not understood, so no edit is
    // applied.
    if (stack.size() != 1) return true;
    // Working from the back keeps the offsets of the earlier edits valid when a replacement
    // changes the length.
    for (auto e = edits.rbegin(); e != edits.rend(); ++e)
        AXml.replace(e->Begin, e->End - e->Begin, e->Text);
    // Content that had no elements at all counts as kept; otherwise at least one top-level element
    // must remain.
    return stack.front().Children == 0 || stack.front().Live > 0;
}

// Ids come grouped by prefix, in text order within each, and an id cited twice is listed twice.
std::vector<std::string> ExtensionRelIds(std::string_view AXml) {
    std::vector<std::string> ids;
    for (const std::string& prefix : PrefixesOf(AXml, kNsRelationships)) {
        const std::string key = prefix + ":";
        for (std::size_t at = AXml.find(key); at != std::string_view::npos;
             at = AXml.find(key, at + key.size())) {
            // An attribute: blank before the prefix, a name, '=' and a quoted value.
            if (at == 0 || (AXml[at - 1] != ' ' && AXml[at - 1] != '\t' && AXml[at - 1] != '\n' &&
                            AXml[at - 1] != '\r'))
                continue;
            std::size_t eq = at + key.size();
            while (eq < AXml.size() && AXml[eq] != '=' && AXml[eq] != ' ' && AXml[eq] != '>')
                ++eq;
            // A name that ends at a blank or ">" before any "=" is not an attribute with a value,
            // and the search goes on behind it.
            if (eq + 1 >= AXml.size() || AXml[eq] != '=') continue;
            const char quote = AXml[eq + 1];
            if (quote != '"' && quote != '\'') continue;
            const std::size_t end = AXml.find(quote, eq + 2);
            if (end == std::string_view::npos) break;
            ids.emplace_back(AXml.substr(eq + 2, end - eq - 2));
        }
    }
    return ids;
}

} // namespace xls
