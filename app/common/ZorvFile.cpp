// Document and template files read without a form: the encoding rule, the two top-level
// elements, the version and the page of stored controls.
#include "app/common/ZorvFile.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"
#include "platform/xml/XmlDoc.h"

#include <algorithm>
#include <cctype>
#include <string>

bool ZorvFileIsUtf8(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return true;
    std::string head(bytes.substr(0, 256));
    if (head.empty()) return false;
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (head.find("utf-8", 1) != std::string::npos) return true;
    // A declaration that names another encoding is an older file's Windows-1252; without one
    // the bytes decide, so a UTF-8 file written by another program keeps its letters.
    const std::size_t start = head.find_first_not_of(" \t\r\n");
    if (start != std::string::npos && head.compare(start, 5, "<?xml") == 0) {
        const std::size_t end = head.find("?>", start);
        if (head.substr(start, end == std::string::npos ? end : end - start).find("encoding") !=
            std::string::npos)
            return false;
    }
    return rtl::IsValidUtf8(bytes);
}

namespace {

// The element that holds a file's top-level elements once it is read (see ReadZorvFile).
constexpr const char* kTop = "zorvfile";

} // namespace

const TXmlNode& ZorvFileTop(const TXmlDoc& doc) {
    const TXmlNode* top = doc.ChildNodes().Find(kTop, {ntElement});
    return top ? *top : *doc.Root();
}

void ReadZorvFile(const std::string& fileName, TXmlDoc& doc) {
    const std::string raw = rtl::ReadFileBytes(fileName);
    std::string_view bytes = raw;
    std::string text;
    if (ZorvFileIsUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
        text = XmlLenientUtf8(bytes);
    } else {
        text = rtl::Cp1252ToUtf8(bytes);
    }
    // The files hold two top-level elements, which XML itself does not allow: the text after
    // the declaration is read as the content of one enclosing element.
    std::string_view body = text;
    const std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && body.substr(start, 5) == "<?xml") {
        const std::size_t end = body.find("?>", start);
        body.remove_prefix(end == std::string_view::npos ? body.size() : end + 2);
    }
    doc.SetText(std::string("<") + kTop + ">" + std::string(body) + "</" + kTop + ">");
}

TZorvFileVersion ZorvFileVersion(const TXmlDoc& doc) {
    const TXmlNode& top = ZorvFileTop(doc);
    if (const TXmlNode* v3 = top.FindPath("RECORDS/METADATA/FORMDATA");
        v3 && v3->GetAttr("VERSION") == "3.00")
        return TZorvFileVersion::V3;
    if (const TXmlNode* v5 = top.FindPath("metadata/formdata");
        v5 && v5->GetAttr("version") == kZorvFileVersion)
        return TZorvFileVersion::V5;
    return TZorvFileVersion::Invalid;
}

TXmlNode* ZorvFilePage(const TXmlDoc& doc) {
    const TXmlNode& top = ZorvFileTop(doc);
    if (TXmlNode* page = top.Find("page1", {ntElement})) return page;
    if (TXmlNode* records = top.Find("RECORDS", {ntElement}))
        return records->Find("PAGE1", {ntElement});
    return nullptr;
}
