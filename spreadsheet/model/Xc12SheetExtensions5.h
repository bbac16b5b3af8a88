// A worksheet's extension list (sparkline groups, 2010 data bars and icon sets, validations
// with lists on other sheets, ...) kept as read: each extension's uri and its content as XML
// with the namespace declarations it uses, written back in its place. Structure edits rewrite
// the cell ranges inside: the text of every xm:sqref (areas of the sheet) and xm:f (a formula).
// The workbook's, a table's and a conditional-format rule's extension lists are kept alike.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

struct TXc12SheetExtension {
    std::string Uri;
    std::string Xml; // the ext element's child elements, namespace declarations included
};
using TXc12SheetExtensions = std::vector<TXc12SheetExtension>;

// The namespace of xm:sqref and xm:f.
inline constexpr std::string_view kXc12NsExcelMain =
    "http://schemas.microsoft.com/office/excel/2006/main";

// A range text after an edit: an xm:sqref's area list ("" when every area went) or an xm:f's
// formula; texts are given and taken unescaped.
using TXc12RangeFollow = std::function<std::string(const std::string&)>;

// Rewrites the xm:sqref and xm:f texts of AXml through ASqref and AFormula. An element whose
// xm:sqref lost every area goes (a sparkline, a conditional format, a validation), and with it
// a container it leaves without children; a sparkline group without sparklines goes whole.
// Returns false when nothing of the content is left. The text stays byte for byte as it was
// where nothing changed; XML it cannot follow (an unclosed tag) is left as it is.
bool FollowExtensionRanges(std::string& AXml, const TXc12RangeFollow& ASqref,
                           const TXc12RangeFollow& AFormula);

// The relationship ids the content cites (r:id and the like, any attribute in the
// relationships namespace), so a writer can leave out an extension whose parts are gone.
std::vector<std::string> ExtensionRelIds(std::string_view AXml);

} // namespace xls
