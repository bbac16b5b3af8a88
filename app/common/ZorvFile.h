// Document and template files of the freight documents: a small XML file that records the
// contents of the form's fill-in controls. Version 5.00 is written; versions 5.00 and 3.00 are
// read. These helpers read the files without a form (the data module's import and the
// saved-documents window use them too); the form side (writing the controls, replaying a file into
// them) is TZorvDoc's, in app/documents/ZorvDocFile.cpp.
#pragma once

#include <string>
#include <string_view>

class TXmlDoc;
class TXmlNode;

inline constexpr const char* kZorvAppName = "Quenvo Zorvand";
inline constexpr const char* kZorvFileVersion = "5.00";

enum class TZorvFileVersion { Invalid, V3, V5 };

// True when the file's bytes are to be read as UTF-8: "utf-8" (in any letter case) occurs in
// the first 256 bytes after the first byte, or the bytes start with a UTF-8 byte-order mark.
// Otherwise the file is Windows-1252.
bool ZorvFileIsUtf8(std::string_view bytes);

// Parses the file into `doc` by the rule above. A file that cannot be read throws
// rtl::Exception; malformed XML throws EXmlParseError.
void ReadZorvFile(const std::string& fileName, TXmlDoc& doc);

// The layout of a parsed file: RECORDS/METADATA/FORMDATA with VERSION "3.00", or
// metadata/formdata with version "5.00"; anything else is invalid.
TZorvFileVersion ZorvFileVersion(const TXmlDoc& doc);

// The element that holds the top-level elements of a file read by ReadZorvFile.
const TXmlNode& ZorvFileTop(const TXmlDoc& doc);

// The element whose children are the stored controls: the top-level "page1", or for a version
// 3.00 file "PAGE1" under the top-level "RECORDS"; null when there is none.
TXmlNode* ZorvFilePage(const TXmlDoc& doc);
