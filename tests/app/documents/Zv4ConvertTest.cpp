// The converter of version-4 layout files: what each element becomes, the text codes, the
// written SVG read back (and checked by xmllint), and the files it refuses.
#include "app/documents/Zv4ConvertDoc.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIShapes.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/services/QvGDIServices.h"
#include "graphics/svg/QvGDIReadSVG.h"
#include "tests/app/AppTestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The raw string keeps codes such as \B and \n as a backslash and a letter for the converter to
// read; in an ordinary literal the compiler would take \n as a line break. Several elements leave
// something out on purpose: "bold" has no TFont, "lines" has a size that is no number and no font
// name, and "edName" has no fill colour, so the defaults are covered too.
constexpr const char* kLayout = R"(<?xml version="1.0" encoding="utf-8"?>
<QuenvoWaybillDocument>
  <TDocumentInfo/>
  <TPageInfo/>
  <TDrawLine name="line1" left="1" top="2" right="3.5" bottom="2"/>
  <TDrawBox name="box1" left="1" top="1" width="2" height="0.5" fillcolor="65280"/>
  <TDrawExtText name="plain" left="1" top="3" text="Avsändare"><TFont size="10" name="Arial"/></TDrawExtText>
  <TDrawExtText name="bold" left="1" top="4" text="\Bbold\b"/>
  <TDrawExtText name="mixed" left="1" top="5" text="a\Bb\bc"><TFont size="8" name="Arial"/></TDrawExtText>
  <TDrawExtText name="lines" left="1" top="6" text="one\ntwo\Dgone"><TFont size="x"/></TDrawExtText>
  <TDrawFormula name="sum" left="2" bottom="2.54" formula="a+b"/>
  <TDrawEditBox name="edName" left="2" top="1" width="2" height="0.6"/>
  <TDrawCheckBox name="cbPay" left="0" top="0" width="0.5" height="0.5" fillcolor="255"/>
  <TDrawBarCode name="barcode" left="1" top="1"/>
  <TDrawPicture left="1" top="1"/>
</QuenvoWaybillDocument>
)";

// Drawing units per centimetre at 96 units to the inch, about 37.795; a width of 2 cm therefore
// becomes 75.59.
constexpr double kCm = 96.0 / 2.54;

// Each test gets a fixture object of its own and so an empty folder of its own, which lets the
// tests use fixed file names without meeting each other's output.
class Zv4ConvertTest : public ::testing::Test {
protected:
    void SetUp() override {
        QvGDIRegisterServices();
        // A fatal failure in SetUp keeps the test body from running, so no test writes to a folder
        // that could not be made.
        ASSERT_TRUE(FDir.isValid());
    }
    // Only builds the path; the file exists once a test or the converter writes it.
    std::string File(const std::string& name) const {
        return FDir.filePath(QString::fromStdString(name)).toStdString();
    }
    // A missing id and an object of another type both give nullptr and a recorded failure, but the
    // test goes on. Callers must therefore assert the pointer before they use it.
    template <class T> T* Obj(TQvGDIManager& m, const std::string& id) {
        auto* o = dynamic_cast<T*>(m.Find(id));
        EXPECT_NE(o, nullptr) << id;
        return o;
    }
    QTemporaryDir FDir;
};

// The objects made from each kind of element, checked in the converted drawing and again in
// the SVG file read back.
TEST_F(Zv4ConvertTest, EachElementBecomesItsObjectAndTheSvgReadsBack) {
    const std::string layout = File("Waybill.xml");
    apptest::WriteText(layout, kLayout);
    TQvGDIManager drawing;
    // Something for Convert to replace: the loop below expects this rectangle to be gone, both
    // from the drawing and from the written file.
    drawing.RootSVG()->AddRect(0, 0, 10, 10)->SetId("previous");
    ASSERT_TRUE(TZv4ConvertDoc(&drawing).Convert(layout));

    // Convert is given no output name; the SVG is expected beside the layout, with the same base
    // name.
    const std::string svg = File("Waybill.svg");
    ASSERT_TRUE(std::filesystem::exists(svg));
    // The exit status is zero only when xmllint ran and found the file well formed, so a machine
    // without xmllint fails here instead of skipping. The quotes keep the path one shell argument.
    EXPECT_EQ(std::system(("xmllint --noout '" + svg + "' 2>/dev/null").c_str()), 0)
        << apptest::ReadText(svg);

    // The formula is written as the text's content, "=" and the expression.
    EXPECT_NE(apptest::ReadText(svg).find(">=a.ControlValue+b.ControlValue<"), std::string::npos);
    // "bold" and "lines" name no font; the attribute must then be left out, not written empty.
    EXPECT_EQ(apptest::ReadText(svg).find("font-family=\"\""), std::string::npos);
    TQvGDIManager back;
    TQvGDIReadSVG(&back, 96, 96).LoadFromFile(svg);
    // The same expectations run on both drawings, so a value that is converted correctly but lost
    // in writing or reading shows up under "read back" alone.
    for (TQvGDIManager* m : {&drawing, &back}) {
        SCOPED_TRACE(m == &drawing ? "converted" : "read back");
        EXPECT_EQ(m->Find("previous"), nullptr) << "the previous drawing is replaced";
        EXPECT_EQ(m->Find("barcode"), nullptr) << "bar codes are not converted";

        auto* line = Obj<TQvGDILineObject>(*m, "line1");
        ASSERT_TRUE(line);
        EXPECT_NEAR(line->X(1), 3.5 * kCm, 1e-3);
        EXPECT_NEAR(line->Y(0), 2 * kCm, 1e-3);

        auto* box = Obj<TQvGDIRectObject>(*m, "box1");
        ASSERT_TRUE(box);
        EXPECT_NEAR(box->Width()->GetAsFloat(), 75.59, 0.01);
        // The mask drops the top byte and compares the 24 colour bits only; 65280 is 0x00FF00.
        EXPECT_EQ(box->Fill()->Color()->Value() & 0xFFFFFF, 65280u);

        auto* plain = Obj<TQvGDITextObject>(*m, "plain");
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->GetPlainText(), "Avsändare");
        // Font sizes are multiplied by 1.35, so the layout's 10 becomes 13.5.
        EXPECT_NEAR(plain->Font()->Size()->GetAsFloat(), 13.5, 1e-9);
        EXPECT_EQ(plain->Font()->Name()->Value(), "Arial");

        auto* bold = Obj<TQvGDITextObject>(*m, "bold");
        ASSERT_TRUE(bold);
        EXPECT_EQ(bold->GetPlainText(), "bold");
        EXPECT_TRUE(bold->Font()->Bold()->GetAsBoolean());

        auto* sum = Obj<TQvGDITextObject>(*m, "sum");
        ASSERT_TRUE(sum);
        EXPECT_EQ(sum->Text()->GetExpression(), "a.ControlValue+b.ControlValue");
        // This element gives "bottom" instead of "top": 2.54 cm is 96 units, and the text is
        // placed 5 units above that, at 91.
        EXPECT_NEAR(sum->Y(0), 96 - 5, 1e-3);

        auto* edit = Obj<TQvGDIControlObject>(*m, "edName");
        auto* check = Obj<TQvGDIControlObject>(*m, "cbPay");
        ASSERT_TRUE(edit && check);
        EXPECT_EQ(edit->Control()->Value(), "TEdit");
        EXPECT_EQ(check->Control()->Value(), "TCheckBox");
        EXPECT_NEAR(edit->Width()->GetAsFloat(), 75.59, 0.01);
        // Without a fillcolor the edit box is white, while the check box keeps its own 255.
        EXPECT_EQ(edit->Fill()->Color()->Value() & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(check->Fill()->Color()->Value() & 0xFFFFFF, 255u);
    }

    // The text codes, in the converted drawing: bold on and off as spans that continue the
    // line (no place of their own, so they do not overprint the text before them), a new line
    // at the text's x one font size lower, "\D" drops what stands before it.
    auto* mixed = Obj<TQvGDITextObject>(drawing, "mixed");
    ASSERT_TRUE(mixed);
    // The text object itself holds only what stands before the first code; "b" and "c" follow as
    // its child spans.
    EXPECT_EQ(mixed->TextValue(), "a");
    ASSERT_EQ(mixed->Count(), 2);
    EXPECT_EQ(mixed->Items(0)->TextValue(), "b");
    EXPECT_TRUE(mixed->Items(0)->Font()->Bold()->GetAsBoolean());
    EXPECT_EQ(mixed->Items(1)->TextValue(), "c");
    EXPECT_FALSE(mixed->Items(1)->Font()->Bold()->GetAsBoolean());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(mixed->Items(i)->GetCoordX(0)->GetAssigned());
        EXPECT_FALSE(mixed->Items(i)->GetCoordY(0)->GetAssigned());
        // A span made by a code carries the text's size, 8 * 1.35 = 10.8, and not the default.
        EXPECT_NEAR(mixed->Items(i)->Font()->Size()->GetAsFloat(), 8 * 1.35, 1e-9);
    }

    auto* lines = Obj<TQvGDITextObject>(drawing, "lines");
    ASSERT_TRUE(lines);
    EXPECT_NEAR(lines->Font()->Size()->GetAsFloat(), 13.5, 1e-9) << "a size that is no number";
    EXPECT_EQ(lines->TextValue(), "one");
    // The new line opens one span; "two" is dropped from it and "gone" takes its place, so there
    // is one span and not two.
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_EQ(lines->Items(0)->TextValue(), "gone") << "\\D drops \"two\"";
    EXPECT_NEAR(lines->Items(0)->GetCoordX(0)->GetAsFloat(), lines->X(0), 1e-9);
    EXPECT_NEAR(lines->Items(0)->GetCoordY(0)->GetAsFloat(), lines->Y(0) + 13.5, 1e-9);
}

TEST(Zv4ConvertFormula, NamesBecomeControlValues) {
    const std::pair<const char*, const char*> cases[] = {
        {"x", "x.ControlValue"},
        {"a+b", "a.ControlValue+b.ControlValue"},
        {"a+b+c", "a.ControlValue+b.ControlValue+c.ControlValue"},
    };
    // FormulaExpression and CvtCm are called without a converter object or a drawing.
    for (const auto& [formula, expr] : cases)
        EXPECT_EQ(TZv4ConvertDoc::FormulaExpression(formula), expr) << formula;
    EXPECT_NEAR(TZv4ConvertDoc::CvtCm(2), 75.59, 0.01);
}

// Files that are not converted: false and nothing touched, or an error naming what is unknown
// and no SVG written.
TEST_F(Zv4ConvertTest, RefusedFilesChangeNothing) {
    struct Case {
        const char* text; // nullptr: no file
        const char* error; // nullptr: Convert returns false
    };
    // The first three inputs (no file, another root element, XML cut short) make Convert return
    // false. The last three are well-formed documents with the right root that hold an unknown
    // element, a tag in the wrong case, or an unknown text code, and these raise an error.
    const Case cases[] = {
        {nullptr, nullptr},
        {"<OtherDocument><TDrawLine left=\"1\"/></OtherDocument>", nullptr},
        {"<QuenvoWaybillDocument><TDrawLine", nullptr},
        {"<QuenvoWaybillDocument><TDrawEllipse left=\"1\"/></QuenvoWaybillDocument>",
         "__TODO__ TDrawEllipse"},
        {"<QuenvoWaybillDocument><tdrawline left=\"1\"/></QuenvoWaybillDocument>",
         "__TODO__ tdrawline"},
        {"<QuenvoWaybillDocument><TDrawExtText text=\"a\\Bb\\xc\"/></QuenvoWaybillDocument>",
         "__TODO__ \\xc"},
    };
    // The number gives each case its own file names, so an SVG from one case cannot be mistaken
    // for another's.
    int n = 0;
    for (const Case& c : cases) {
        const std::string layout = File("case" + std::to_string(++n) + ".xml");
        SCOPED_TRACE(c.text ? c.text : "missing file");
        if (c.text) apptest::WriteText(layout, c.text);
        TQvGDIManager drawing;
        drawing.RootSVG()->AddRect(0, 0, 10, 10)->SetId("kept");
        TZv4ConvertDoc convert(&drawing);
        if (c.error) {
            try {
                convert.Convert(layout);
                // Reached only if Convert returns; without it a layout accepted by mistake would
                // pass unnoticed.
                ADD_FAILURE() << "no error";
            } catch (const std::exception& e) {
                EXPECT_EQ(std::string(e.what()), c.error);
            }
        } else {
            EXPECT_FALSE(convert.Convert(layout));
            EXPECT_NE(drawing.Find("kept"), nullptr);
        }
        // Checked after both outcomes; n was already raised above, so this is the name beside this
        // case's layout.
        EXPECT_FALSE(std::filesystem::exists(File("case" + std::to_string(n) + ".svg")));
    }
}

} // namespace
