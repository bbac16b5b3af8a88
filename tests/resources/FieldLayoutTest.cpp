// Every fill-in field of a document template lies on the page, and no two fields that can be
// visible at the same time overlap (the screen-only buttons excepted), computed from the drawing
// with the height the document view gives a live control (2 more than the placeholder's).
#include "tests/resources/TemplateTestEnv.h"

#include "graphics/model/QvGDIContainers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goods row of a goods-row field name ("edC4R12" gives 12), 0 for any other field.
int GoodsRow(const std::string& AId) {
    if (AId.rfind("edC", 0) != 0) return 0;
    const size_t r = AId.find('R', 3);
    return r == std::string::npos ? 0 : std::stoi(AId.substr(r + 1));
}

// The waybill's dangerous-goods memo takes the place of goods rows 10 to 20, which are hidden
// while it is shown.
bool NeverVisibleTogether(const std::string& AFile, const std::string& A, const std::string& B) {
    if (AFile != "QvWaybill.svg") return false;
    auto memoAndLateRow = [](const std::string& AMemo, const std::string& ARow) {
        return AMemo == "memFarligt" && GoodsRow(ARow) >= 10;
    };
    return memoAndLateRow(A, B) || memoAndLateRow(B, A);
}

std::vector<TFieldBox> Fields(const TLoadedTemplate& ATemplate) {
    std::vector<TFieldBox> fields;
    for (TQvGDIObject* obj : ATemplate.Manager->Find(qgotControl)) {
        auto* c = static_cast<TQvGDIControlObject*>(obj);
        if (c->Control()->GetAsString() == "TButton") continue;
        TFieldBox b = BoxOf(c);
        b.H += 2;
        fields.push_back(b);
    }
    return fields;
}

bool Overlap(const TFieldBox& A, const TFieldBox& B) {
    return A.X < B.X + B.W && B.X < A.X + A.W && A.Y < B.Y + B.H && B.Y < A.Y + A.H;
}

class FieldLayout : public ::testing::TestWithParam<const char*> {};

TEST_P(FieldLayout, FieldsLieOnThePage) {
    auto t = LoadTemplate(GetParam());
    ASSERT_GT(t->Width, 0);
    const auto fields = Fields(*t);
    ASSERT_FALSE(fields.empty());
    for (const TFieldBox& f : fields) {
        EXPECT_GE(f.X, 0) << f.Id;
        EXPECT_GE(f.Y, 0) << f.Id;
        EXPECT_GT(f.W, 0) << f.Id;
        EXPECT_LE(f.X + f.W, t->Width) << f.Id;
        EXPECT_LE(f.Y + f.H, t->Height) << f.Id;
    }
}

TEST_P(FieldLayout, NoTwoFieldsShownTogetherOverlap) {
    auto t = LoadTemplate(GetParam());
    const auto fields = Fields(*t);
    for (size_t i = 0; i < fields.size(); ++i)
        for (size_t j = i + 1; j < fields.size(); ++j) {
            if (!Overlap(fields[i], fields[j])) continue;
            EXPECT_TRUE(NeverVisibleTogether(GetParam(), fields[i].Id, fields[j].Id))
                << fields[i].Id << " overlaps " << fields[j].Id;
        }
}

INSTANTIATE_TEST_SUITE_P(Documents, FieldLayout,
                         ::testing::Values("QvWaybill.svg", "QvCMR.svg", "QvDeliveryNote.svg"),
                         [](const auto& AInfo) {
                             std::string n = AInfo.param;
                             return n.substr(0, n.find('.'));
                         });

// The rule above must see the one overlap the waybill has on purpose, or it proves nothing.
TEST(FieldLayoutRule, TheDangerousGoodsMemoCoversTheLateGoodsRows) {
    auto t = LoadTemplate("QvWaybill.svg");
    TFieldBox memo, row15;
    for (const TFieldBox& f : Fields(*t)) {
        if (f.Id == "memFarligt") memo = f;
        if (f.Id == "edC4R15") row15 = f;
    }
    EXPECT_TRUE(Overlap(memo, row15));
    EXPECT_TRUE(NeverVisibleTogether("QvWaybill.svg", "edC4R15", "memFarligt"));
    EXPECT_FALSE(NeverVisibleTogether("QvWaybill.svg", "edC4R9", "memFarligt"));
}

} // namespace
