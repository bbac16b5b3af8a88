// The property tables of the object kinds: the spellings the readers accept besides the one
// the writers use, names only the writers use, values a kind names under another name than
// its base, and values a kind hides.
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIControls.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Something with a bag's lookups: an object or a part of one.
struct TLookup {
    std::function<TQvGDIValue*(const std::string&)> Find;
    std::function<std::string(const TQvGDIValue*)> Name;
};

template <class T> TLookup LookupOf(T* AOwner) {
    return {[AOwner](const std::string& AName) { return AOwner->FindValue(AName); },
            [AOwner](const TQvGDIValue* AValue) { return AOwner->FindValueName(AValue); }};
}

} // namespace

TEST(PropertyTables, EachKindFindsAndNamesItsValuesAsItsReadersAndWritersSpellThem) {
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    auto* line = root->AddLine();
    auto* arc = root->AddArc();
    auto* band = root->AddArcR2();
    auto* dial = root->AddArcScale();
    TQvGDIPointer* pointer = dial->Pointers().AddObj();
    auto* text = root->AddText();
    auto* image = root->AddImage();
    auto* spin = root->AddCtrlSpinEdit();
    auto* button = root->AddCtrlButton();
    auto* rect = root->AddRect();
    auto* use = root->AddUse();
    auto* scroll = root->AddScrollScale();
    TQvGDITransformRotate* rotate = rect->AddTransforms()->AddRotate();
    TQvGDITransformScale* scale = rect->AddTransforms()->AddScale();

    const struct {
        const char* Kind;
        TLookup Lookup;
        const char* Name;      // found under this name (nullptr: not asked)
        TQvGDIValue* Value;    // the value found, or nullptr for none
        const char* WrittenAs; // FindValueName(Value) (nullptr: not asked)
    } cases[] = {
        {"line", LookupOf(line), "x2", line->GetCoordX(1), ""},
        {"arc", LookupOf(arc), "cx", arc->GetCoordX(0), "cx"},
        {"arc", LookupOf(arc), "x", arc->GetCoordX(0), nullptr},
        {"arc", LookupOf(arc), "startangle", arc->StartAngle(), "startAngle"},
        {"arc", LookupOf(arc), "startAngle", nullptr, nullptr},
        {"arc band", LookupOf(band), "r1", band->R(), "r"},
        {"arc band", LookupOf(band), "r2", band->R2(), "r2"},
        {"arc scale", LookupOf(dial), "sweepangle", dial->SweepAngle(), "qv:sweepangle"},
        {"arc scale", LookupOf(dial), "cy", dial->GetCoordY(0), "y"},
        {"pointer", LookupOf(pointer), "startwidth", pointer->StartWidth, "qv:startwidth"},
        {"pointer", LookupOf(pointer), "qv:startwidth", nullptr, nullptr},
        {"pointer", LookupOf(pointer), "qv:startWidth", nullptr, nullptr},
        {"pointer", LookupOf(pointer), "length", pointer->Length, "length"},
        {"text", LookupOf(text), "text-anchor", text->HAlign(), "halign"},
        {"text", LookupOf(text), "vertical-align", text->VAlign(), "valign"},
        {"text", LookupOf(text), "valign", nullptr, nullptr},
        {"text", LookupOf(text), "bold", text->Font()->Bold(), "font-weight"},
        {"text", LookupOf(text), "dy", text->DY(), "dy"},
        {"image", LookupOf(image), "opacity", image->Opacity(), "opacity"},
        {"image", LookupOf(image), nullptr, image->Fill()->Opacity(), ""},
        {"spin edit", LookupOf(spin), "qv:min", spin->MinValue(), "minvalue"},
        {"button", LookupOf(button), "text", button->Text(), "qv:text"},
        {"button", LookupOf(button), "qv:fontcolor", button->Font()->Color(), "qv:fontcolor"},
        {"rect", LookupOf(rect), "height", rect->Height(), "height"},
        // Spellings of the files alone are not found, and name nothing.
        {"use", LookupOf(use), "width", nullptr, nullptr},
        {"scroll", LookupOf(scroll), "valueInc", nullptr, nullptr},
        {"scroll", LookupOf(scroll), "valueinc", scroll->ValueInc(), "valueinc"},
        {"arc scale", LookupOf(dial), "startAngle", nullptr, nullptr},
        {"rect", LookupOf(rect), "stroke-dashoffset", nullptr, nullptr},
        {"rect", LookupOf(rect), "transform.rotate.pivx", rotate->PivX(), nullptr},
        {"rotate", LookupOf(rotate), "pivx", rotate->PivX(), "x"},
        {"scale", LookupOf(scale), "scalex", scale->ScaleX(), "scaleX"},
        {"scale", LookupOf(scale), "scaleX", nullptr, nullptr},
        {"stroke", LookupOf(rect->Stroke()), "stroke", rect->Stroke()->Color(), "color"},
        {"font", LookupOf(text->Font()), "italic", text->Font()->Italic(), "font-style"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.Kind) + " " + (c.Name ? c.Name : "");
        if (c.Name) {
            EXPECT_EQ(c.Lookup.Find(c.Name), c.Value) << what;
        }
        if (c.WrittenAs) {
            EXPECT_EQ(c.Lookup.Name(c.Value), c.WrittenAs) << what;
        }
    }
    // A stroke with dashes has an offset; nothing is named for no value.
    rect->Stroke()->AddDashes({2, 1});
    EXPECT_EQ(rect->FindValue("stroke-dashoffset"), rect->Stroke()->Line()->Offset());
    EXPECT_EQ(rect->FindValueName(rect->Stroke()->Line()->Offset()), "stroke-dashoffset");
    EXPECT_EQ(rect->FindValueName(nullptr), "");
}

// What the drawing files spell, from the same tables: a kind's values in table order with their
// kinds and defaults, the base kind's first; a derived kind's spelling of a base value stands in
// its place, its other values after it. Kinds written by their own code spell nothing here.
TEST(PropertyTables, FilesSpellAKindsValuesInTableOrderWithDerivedSpellingsInPlace) {
    TQvGDIManager m;
    TQvGDISvgObject* root = m.RootSVG();
    auto* circle = root->AddCircle();
    auto* arc = root->AddArc();
    auto* band = root->AddArcR2();
    auto* rect = root->AddRect();
    const auto spelled = [](const TQvGDIObject* AObject) {
        std::vector<TQvGDISpelledProperty> list;
        AObject->SpelledProperties(list);
        std::string text;
        for (const TQvGDISpelledProperty& p : list)
            text += std::string(p.Name) + ":" + std::to_string(int(p.Kind)) + " ";
        return text;
    };
    EXPECT_EQ(spelled(circle), "cx:2 cy:3 r:4 ");
    EXPECT_EQ(spelled(arc), "cx:1 cy:1 r:1 startAngle:1 sweepAngle:1 ");
    EXPECT_EQ(spelled(band), "cx:1 cy:1 r1:1 r2:1 startAngle:1 sweepAngle:1 ");
    EXPECT_EQ(spelled(rect), "x:2 y:3 width:2 height:3 ");
    // The radii between the corner and the size; a scroll bar's box respelled as numbers.
    EXPECT_EQ(spelled(root->AddRoundedRect()), "x:2 y:3 rx:5 ry:6 width:2 height:3 ");
    auto* scroll = root->AddScrollScale();
    EXPECT_EQ(spelled(scroll), "x:1 y:1 width:1 height:1 value:1 valueInc:1 decimals:1 ");
    EXPECT_EQ(spelled(root->AddEllipse()), "");
    std::vector<TQvGDISpelledProperty> parts;
    root->AddArcScale()->Pointers().AddObj()->SpelledProperties(parts);
    std::string names;
    for (const TQvGDISpelledProperty& p : parts)
        names += std::string(p.Name) + " ";
    EXPECT_EQ(names, "value length qv:startWidth qv:endWidth qv:outOfScale qv:arc ");
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_TRUE(std::isnan(parts[1].Default)) << "a length is always written";
    std::vector<TQvGDISpelledProperty> list;
    band->SpelledProperties(list);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[2].Value, band->R());
    EXPECT_EQ(list[3].Value, band->R2());
}

// What a group passes on to what it holds is what the paint and font rows mark inherited, named
// as the files name it: a decoration belongs to the text that sets it.
TEST(PropertyTables, GroupsPassOnTheValuesTheirRowsMarkInherited) {
    const auto joined = [](void (*AList)(std::string_view, std::vector<std::string>&),
                           std::string_view APrefix) {
        std::vector<std::string> names;
        AList(APrefix, names);
        std::string text;
        for (const std::string& n : names)
            text += n + " ";
        return text;
    };
    EXPECT_EQ(joined(&TQvGDIBrush::InheritedNames, "fill"), "fill fill-opacity ");
    EXPECT_EQ(joined(&TQvGDIStroke::InheritedNames, "stroke"),
              "stroke stroke-width stroke-opacity ");
    EXPECT_EQ(joined(&TQvGDIFont::InheritedNames, ""),
              "font-size font-family font-weight font-style letter-spacing ");
}
