// Version-4 layout files into drawings: one object per drawing element, lengths from
// centimetres to pixels, texts with their bold and line codes as spans.
#include "app/documents/Zv4ConvertDoc.h"

#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/svg/QvGDIWriteSVG.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/NumText.h"
#include "platform/xml/XmlDoc.h"

#include <cstdint>
#include <filesystem>

namespace {

constexpr const char* kTop = "QuenvoWaybillDocument";
// Starts the message of the exceptions thrown for an element kind or a text code that has no case
// here; the kind or the remaining text follows it.
constexpr const char* kTodo = "__TODO__ ";

// A length attribute in centimetres with a point as decimal separator; 0 when absent or not
// a number.
double Cm(const TXmlNode& AElement, const char* AName) {
    return TZv4ConvertDoc::CvtCm(rtl::StrToFloatDef(AElement.GetAttr(AName), 0));
}

// A colour attribute: a decimal integer taken as the colour value; ADefault when absent or
// not a number.
int32_t Colour(const TXmlNode& AElement, const char* AName, uint32_t ADefault) {
    // Read as 64 bits and cut to 32, so values beyond the signed range keep their bit pattern:
    // 4294967295 and -1 both give -1.
    const int64_t v = rtl::StrToInt64Def(AElement.GetAttr(AName), ADefault);
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

void PlaceBox(TQvGDIRectObject* ABox, const TXmlNode& AElement) {
    ABox->SetCoords(0, Cm(AElement, "left"), Cm(AElement, "top"));
    ABox->Width()->SetAsFloat(Cm(AElement, "width"));
    ABox->Height()->SetAsFloat(Cm(AElement, "height"));
}

} // namespace

// Each operand between plus signs gets ".ControlValue" and a plus, and the surplus plus at the end
// is trimmed: "a+b" becomes "a.ControlValue+b.ControlValue". No other operator splits the text.
std::string TZv4ConvertDoc::FormulaExpression(const std::string& Formula) {
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t plus = Formula.find('+', from);
        out += Formula.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        out += ".ControlValue+";
        if (plus == std::string::npos) break;
        from = plus + 1;
    }
    const std::size_t first = out.find_first_not_of('+');
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of('+') - first + 1);
}

// A missing file, XML that cannot be parsed or another root element gives false, with the drawing
// still untouched. After that the drawing is replaced. An element or text code without a case here
// throws out of this method, after the drawing was cleared and before the SVG file is written.
bool TZv4ConvertDoc::Convert(const std::string& FileName) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(FileName, ec)) return false;
    TXmlDoc doc;
    try {
        doc.LoadFromFile(FileName, 4096);
    } catch (const EXmlParseError&) {
        return false; // not a layout file: nothing changed
    }
    const TXmlNode* root = doc.ChildNodes().Find(kTop, {ntElement});
    if (!root) return false;

    FSVG->Clear();
    {
        // The block ends the batch before the drawing is written to its file.
        TQvGDIUpdateGuard batch(*FSVG);
        DoDocument(*root);
    }
    // The result goes beside the source: "form.xml" gives "form.svg".
    const std::string svg = std::filesystem::path(FileName).replace_extension(".svg").string();
    TQvGDIWriteSVG(FSVG).SaveToFile(svg);
    return true;
}

void TZv4ConvertDoc::DoDocument(const TXmlNode& Root) {
    for (const TXmlNode* e : Root.ChildNodes) {
        if (e->NodeType != ntElement) continue;
        const std::string_view kind = e->Name;
        TQvGDIObject* made = nullptr;
        // These kinds are named so that they pass silently; a kind that is not listed at all ends
        // in the exception below.
        if (kind == "TDocumentInfo" || kind == "TPageInfo" || kind == "TDrawBarCode" ||
            kind == "TDrawPicture")
            continue; // nothing is made of these
        if (kind == "TDrawLine")
            made = DoLine(*e);
        else if (kind == "TDrawBox")
            made = DoBox(*e);
        else if (kind == "TDrawExtText")
            made = DoExtText(*e);
        else if (kind == "TDrawFormula")
            made = DoFormula(*e);
        else if (kind == "TDrawEditBox")
            made = DoEditBox(*e, "TEdit");
        else if (kind == "TDrawCheckBox")
            made = DoEditBox(*e, "TCheckBox");
        else
            throw rtl::Exception(kTodo + std::string(kind));
        if (const std::string name = e->GetAttr("name"); made && !name.empty())
            made->SetId(name);
    }
}

TQvGDIObject* TZv4ConvertDoc::DoLine(const TXmlNode& Element) {
    return FSVG->RootSVG()->AddLine(Cm(Element, "left"), Cm(Element, "top"),
                                    Cm(Element, "right"), Cm(Element, "bottom"));
}

TQvGDIObject* TZv4ConvertDoc::DoBox(const TXmlNode& Element) {
    TQvGDIRectObject* box = FSVG->RootSVG()->AddRect(0, 0, 0, 0);
    PlaceBox(box, Element);
    box->Fill()->Color()->SetAsInteger(Colour(Element, "fillcolor", 0));
    return box;
}

TQvGDIObject* TZv4ConvertDoc::DoExtText(const TXmlNode& Element) {
    TQvGDITextObject* text =
        FSVG->RootSVG()->AddText(Cm(Element, "left"), Cm(Element, "top"), std::string());
    // The font comes first: DoExtTextFormat copies it into the spans and takes the line height
    // from its size.
    DoFont(Element.Find("TFont", {ntElement}), *text->Font());
    DoExtTextFormat(*text, Element.GetAttr("text"));
    return text;
}

TQvGDIObject* TZv4ConvertDoc::DoFormula(const TXmlNode& Element) {
    // The text is placed from the element's bottom edge; the 5 is subtracted after the conversion
    // from centimetres, so it is in drawing units.
    TQvGDITextObject* text = FSVG->RootSVG()->AddText(Cm(Element, "left"),
                                                      Cm(Element, "bottom") - 5, std::string());
    DoFont(Element.Find("TFont", {ntElement}), *text->Font());
    text->Text()->SetExpression(FormulaExpression(Element.GetAttr("formula")));
    return text;
}

TQvGDIObject* TZv4ConvertDoc::DoEditBox(const TXmlNode& Element, const char* Kind) {
    TQvGDIControlObject* host = FSVG->RootSVG()->AddControl();
    PlaceBox(host, Element);
    host->Control()->SetValue(Kind);
    // Without a usable colour an edit box is filled with 0xFFFFFF, where DoBox falls back to 0.
    host->Fill()->Color()->SetAsInteger(Colour(Element, "fillcolor", 0xFFFFFF));
    return host;
}

void TZv4ConvertDoc::DoFont(const TXmlNode* FontElement, TQvGDIFont& Font) {
    if (!FontElement) return; // the model's default font
    // A missing or unreadable size counts as 10, which gives 13.5.
    Font.Size()->SetAsFloat(rtl::StrToIntDef(FontElement->GetAttr("size"), 10) * 1.35);
    // Without a name the font keeps its family: an empty one would be written as such.
    if (const std::string name = FontElement->GetAttr("name"); !name.empty())
        Font.Name()->SetValue(name);
}

// Three cases, from simple to general: text without codes is set as it is; text wholly inside one
// bold pair, such as "\Btotal\b", makes the object itself bold; anything else is cut into spans at
// its codes.
void TZv4ConvertDoc::DoExtTextFormat(TQvGDITextObject& TextObject, const std::string& Text) {
    if (Text.find('\\') == std::string::npos) {
        TextObject.Text()->SetValue(Text);
        return;
    }
    if (Text.size() >= 4 && Text.compare(0, 2, "\\B") == 0 &&
        Text.compare(Text.size() - 2, 2, "\\b") == 0) {
        const std::string inner = Text.substr(2, Text.size() - 4);
        if (inner.find('\\') == std::string::npos) {
            TextObject.Text()->SetValue(inner);
            TextObject.Font()->Bold()->SetAsBoolean(true);
            return;
        }
    }
    // A bold or plain span continues the line after the text before it (it has no position of
    // its own, so it does not overprint that text); a new line starts at the text's x, one
    // font size lower.
    TQvGDITextBaseObject* current = &TextObject;
    const double lineX = TextObject.X(0);
    double lineY = TextObject.Y(0);
    std::size_t from = 0;
    // Each pass writes the text before the next code into the current object, then opens a span
    // for what follows. "Sum: \B12\b kg" gives "Sum: " in the object itself, a bold span "12" and
    // a plain span " kg".
    for (;;) {
        const std::size_t slash = Text.find('\\', from);
        if (slash == std::string::npos) {
            current->Text()->SetValue(Text.substr(from));
            return;
        }
        const std::string part = Text.substr(from, slash - from);
        // A backslash at the very end yields '\0' and so the exception; slash + 2 below therefore
        // never passes the end of the text.
        const char code = slash + 1 < Text.size() ? Text[slash + 1] : '\0';
        if (code == 'B' || code == 'b' || code == 'n') {
            current->Text()->SetValue(part);
            TQvGDITextSpanObject* span = TextObject.Add();
            // Copied from the current piece and not from the first text, so bold carries on over a
            // line break until its end code.
            span->Font()->Assign(*current->Font());
            if (code == 'n') {
                // lineY adds up over the breaks: from y 100 with size 13.5 the next lines are at
                // 113.5 and 127.
                lineY += current->Font()->Size()->GetAsFloat();
                span->SetCoords(0, lineX, lineY);
            } else {
                span->Font()->Bold()->SetAsBoolean(code == 'B');
            }
            current = span;
        } else if (code != 'D') {
            throw rtl::Exception(kTodo + Text.substr(slash));
        }
        from = slash + 2;
    }
}
