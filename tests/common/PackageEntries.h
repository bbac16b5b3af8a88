#pragma once
// The entries of a zip package by name, inflated. Tests compare packages by these rather than by
// their bytes: each entry's header carries the time it was written (two-second steps), so two
// saves of one workbook may differ there and nowhere else.
#include "platform/zip/ZipArchive.h"

#include <map>
#include <string>

namespace zvtest {

inline std::map<std::string, std::string> PackageEntries(const std::string& APackage) {
    TZipReader zip;
    zip.Open(std::string(APackage));
    std::map<std::string, std::string> r;
    for (int i = 0; i < zip.Count(); ++i)
        r[zip.Name(i)] = zip.Read(i);
    return r;
}

} // namespace zvtest
