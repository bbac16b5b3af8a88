// The extended document properties (docProps/app.xml) the file-data keeper owns: the schema's
// document, which keeps the root's namespace declarations and the Properties element.
#pragma once

#include "spreadsheet/schema/docprops/vrkParseDocPropsApp.h"

namespace xls {

class TXc12DocPropsApp : public docprops::TVRKDocDocPropsApp {};

} // namespace xls
