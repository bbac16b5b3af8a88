// The document templates, label layouts, e-mail text and CMR caption workbook the program carries
// as compiled-in resources, and their first-start copy into the data folder.
#pragma once

#include <string>
#include <vector>

namespace rtl {
class TNewFileSet;
}

// File names of the carried files ("QvWaybill.svg", ..., "email_template.txt",
// "CMRLanguages.xlsx"), sorted.
std::vector<std::string> CarriedTemplateFiles();

// The bytes of the carried file AName; throws rtl::Exception when the program carries none.
std::string CarriedFileText(const std::string& AName);

// Copies every carried file that AFolder lacks into it and returns the names copied. A file of
// that name in the folder is the user's and is never overwritten. A missing folder copies
// nothing. Throws rtl::Exception when a file cannot be written; none of them is then copied.
std::vector<std::string> InstallTemplates(const std::string& AFolder);
// The same as part of a set of new files that the caller commits (the first start's tables).
void AddMissingTemplates(const std::string& AFolder, rtl::TNewFileSet& AFiles);
