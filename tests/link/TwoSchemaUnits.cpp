// Two schema units in one program: each unit has its own namespace, so the classes they both
// name (a colour, the document root) are different classes that each read their own XML.
#include "platform/rtl/Streams.h"
#include "spreadsheet/schema/dml/vrkParseDrawingCommon.h"
#include "spreadsheet/schema/sml/vrkParserXLSX.h"

#include <string>

bool CheckTwoSchemaUnits() {
    dml::TVRKDocDrawingFragment drawing;
    drawing.LoadFromString("<a:srgbClr xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
                           "main\" val=\"FF0000\"><a:lumMod val=\"50000\"/></a:srgbClr>");
    const bool dmlOk = drawing.SaveToString().find("lumMod val=\"50000\"") != std::string::npos;
    sml::TVRKDocXLSX book;
    rtl::TMemoryStream styles(std::string(
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><fonts "
        "count=\"1\"><font><color rgb=\"FFFF0000\"/></font></fonts></styleSheet>"));
    book.LoadFromStream(styles);
    const bool smlOk = book.StyleSheet().FFonts.FFontVrkList.Count() == 1;
    // The two colour classes are distinct types of distinct sizes and members.
    dml::TCT_Color dmlColor(&drawing);
    sml::TCT_Color smlColor(&book);
    smlColor.SetRgb(0xFF00FF00);
    dmlColor.FA_EG_ColorChoice.Create_SrgbClr()->FVal = 0x00FF00;
    return dmlOk && smlOk && smlColor.FRgbAssigned && dmlColor.FA_EG_ColorChoice.Get_SrgbClr();
}
