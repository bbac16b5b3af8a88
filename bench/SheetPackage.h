// A package of one worksheet and its shared strings for the spreadsheet benchmarks whose peers
// read whole packages.
#pragma once

#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"

#include <string>

namespace benchpkg {

// Writes APath: a workbook of one sheet "S" whose part is ASheet, with ASst as its shared
// strings.
inline void WriteSheetPackage(const std::string& APath, const std::string& ASheet,
                              const std::string& ASst) {
    // The parts form a chain that a reader follows by name: the root relationships lead to the
    // workbook, and the workbook's relationships lead to the sheet and the strings. Renaming an
    // entry means changing each place that names it.
    TZipWriter zip;
    // Part names here start with "/", while the archive entries have none. The three overrides are
    // needed because the default for "xml" gives only the general type application/xml.
    zip.Add(
        "[Content_Types].xml",
        "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "content-types\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-"
        "package.relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-"
        "officedocument.spreadsheetml.sheet.main+xml\"/><Override PartName=\"/xl/worksheets/"
        "sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
        "worksheet+xml\"/><Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
    // The target is relative to the package root, so it carries the "xl/" folder.
    zip.Add(
        "_rels/.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
        "</Relationships>");
    // The r:id must equal the Id of the worksheet relationship in the next entry; sheetId is a
    // separate number.
    zip.Add(
        "xl/workbook.xml",
        "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
        "2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
        "</workbook>");
    // Targets are relative to the folder of xl/workbook.xml: "worksheets/sheet1.xml" means
    // xl/worksheets/sheet1.xml.
    zip.Add(
        "xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    // The text goes in as given, so it must be a complete worksheet document. The package has no
    // styles part for its cells to refer to.
    zip.Add("xl/worksheets/sheet1.xml", ASheet);
    // Shared-string cells of the sheet hold indexes from 0 into this table, so the two arguments
    // must match.
    zip.Add("xl/sharedStrings.xml", ASst);
    std::string bytes = zip.Finish();
    rtl::TFileStream f(APath, rtl::TFileStream::fmCreate);
    f.WriteBuffer(bytes.data(), bytes.size());
}

} // namespace benchpkg
