// Shared operations of the document objects.
#include "app/ZorvDoc.h"

#include "app/FreightLang.h"
#include "app/SysVar.h"

std::vector<std::string> TZorvDoc::PageNames() const {
    return {LangText("Sida 1", "Page 1")};
}

std::string TZorvDoc::Path() const {
    return ProgDataPath + DirName() + "/";
}
