// The document manager: batches, dirty marking and repaint, the formula cycle with name
// binding (through a small stand-in engine), value setting by name, search, deletion.
#include "graphics/foundation/QvGDIPath.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/model/QvGDIContainers.h"
#include "graphics/model/QvGDIGauges.h"
#include "graphics/model/QvGDIFunction.h"
#include "graphics/model/QvGDIImagePath.h"
#include "graphics/model/QvGDIManager.h"
#include "graphics/model/QvGDIObjEffects.h"
#include "graphics/model/QvGDISubObject.h"
#include "graphics/model/QvGDIText.h"
#include "graphics/model/QvGDITransforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Understands sums of numbers and value names ("2.5", "gauge1.value + 1"); a name that does
// not bind fails the compilation, "boom" throws while evaluating.
class TSumEngine : public TQvGDIFormulaEngine {
public:
    bool Compile(TQvGDIErrorManager*, TQvGDIFormula& AFormula,
                 const TQvGDIObjectNameProc& AResolver) override {
        std::vector<uint8_t> code;
        size_t start = 0;
        const std::string& e = AFormula.FExpr;
        while (start <= e.size()) {
            size_t plus = e.find('+', start);
            if (plus == std::string::npos) plus = e.size();
            std::string term = e.substr(start, plus - start);
            term.erase(0, term.find_first_not_of(' '));
            term.erase(term.find_last_not_of(' ') + 1);
            double x = 0;
            if (term == "boom") {
                code.push_back('b');
            } else if (XmlTryStrToFloat(term, x)) {
                code.push_back('n');
                Append(code, &x, sizeof x);
            } else {
                TQvGDIValue* v = AResolver(term);
                if (!v) return false;
                code.push_back('v');
                Append(code, &v, sizeof v);
            }
            start = plus + 1;
        }
        AFormula.FPtgs = code;
        AFormula.FPtgsSz = static_cast<int32_t>(code.size());
        return true;
    }
    std::optional<double> Evaluate(const TQvGDIFormula& AFormula) override {
        double sum = 0;
        for (size_t i = 0; i < AFormula.FPtgs.size();) {
            const uint8_t tag = AFormula.FPtgs[i++];
            if (tag == 'b') throw std::runtime_error("boom");
            if (tag == 'n') {
                double x;
                std::memcpy(&x, &AFormula.FPtgs[i], sizeof x);
                sum += x;
                i += sizeof x;
            } else {
                TQvGDIValue* v;
                std::memcpy(&v, &AFormula.FPtgs[i], sizeof v);
                double x = 0;
                FEvent(v, x);
                sum += x;
                i += sizeof v;
            }
        }
        return sum;
    }
    void SetValueEvent(TQvGDIFormulaValueEvent AEvent) override { FEvent = std::move(AEvent); }

private:
    static void Append(std::vector<uint8_t>& ACode, const void* AData, size_t ASize) {
        auto* p = static_cast<const uint8_t*>(AData);
        ACode.insert(ACode.end(), p, p + ASize);
    }
    TQvGDIFormulaValueEvent FEvent;
};

class ManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<TQvGDIManager> m;
    std::vector<std::string> errors;
    int repaints = 0;

    void SetUp() override {
        QvGDIFormulaEngineFactory() = [](TQvGDIErrorManager*) {
            return std::make_unique<TSumEngine>();
        };
        m = std::make_unique<TQvGDIManager>();
        m->Errors().SetOnError([this](const std::string& AText) { errors.push_back(AText); });
        m->OnRepaint = [this](void*) { ++repaints; };
    }
    void TearDown() override {
        m.reset();
        QvGDIFormulaEngineFactory() = nullptr;
    }
    TQvGDIGroupObject* Root() { return m->RootSVG(); }
};

TEST_F(ManagerTest, AutoRepaintSeesTheNewValueAndBatchesRepaintOnce) {
    TQvGDIRectObject* r = Root()->AddRect();
    double seen = -1;
    m->OnRepaint = [&](void*) {
        ++repaints;
        seen = r->Width()->GetAsFloat();
    };
    r->Width()->SetAsFloat(5);
    EXPECT_EQ(repaints, 0); // automatic repaint is off by default
    EXPECT_TRUE(m->Dirty());
    m->Invalidate();
    EXPECT_FALSE(m->Dirty());

    m->SetAutoRepaint(true);
    repaints = 0;
    r->Width()->SetAsFloat(7);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(seen, 7);        // stored before the drawing was marked dirty
    r->Width()->SetAsFloat(7); // unchanged: nothing
    EXPECT_EQ(repaints, 1);

    repaints = 0;
    m->BeginUpdate();
    for (int i = 0; i < 100; ++i)
        r->Height()->SetAsFloat(i + 1);
    m->BeginUpdate();
    m->EndUpdate(); // inner end: no repaint
    EXPECT_EQ(repaints, 0);
    m->EndUpdate();
    EXPECT_EQ(repaints, 1);
    EXPECT_FALSE(m->Dirty());

    m->BeginUpdate();
    r->Height()->SetAsFloat(1000);
    m->CancelUpdate();
    EXPECT_EQ(repaints, 1);
    EXPECT_TRUE(m->Dirty());
}

// A factory stores the start values of the object it builds without the change cycle; the
// new object still marks the drawing and tells its group once, its start values are flagged as
// before, and parts added to it later notify as every change does.
TEST_F(ManagerTest, BuiltObjectsKeepStartValuesAndLaterPartsNotify) {
    TQvGDIBitmapGroupObject* cache = Root()->AddBitmapGroup();
    int begins = 0;
    m->_OnBeginValueChanged = [&](TQvGDIValue*) { ++begins; };
    m->BeginUndo(cache);
    m->Invalidate();
    cache->SetChanged(false);
    TQvGDIRectObject* r = cache->AddRect();
    m->EndUndo();
    EXPECT_TRUE(m->Dirty());
    EXPECT_TRUE(cache->Changed());
    EXPECT_EQ(begins, 1); // the visibility only
    EXPECT_FALSE(m->BuildingObject());

    struct {
        const char* name;
        TQvGDIValue* value;
        double start;
        bool flagged;
    } const cases[] = {
        {"visibility", r->Visible(), 1, true},
        {"stroke width", r->Stroke()->Width(), 1, true},
        {"stroke opacity", r->Stroke()->Opacity(), 1, true},
        {"stroke colour", r->Stroke()->Color(), 0xFFFFFF, false},
        {"fill opacity", r->Fill()->Opacity(), 1, true},
        {"fill colour", r->Fill()->Color(), 0, false},
        {"width", r->Width(), 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value->GetAsFloat(), c.start) << c.name;
        EXPECT_EQ(c.value->GetAssigned(), c.flagged) << c.name;
    }

    // A line style added to the live object: its start values go through the cycle.
    m->Invalidate();
    cache->SetChanged(false);
    TQvGDIStrokeLine* line = r->Stroke()->AddLine();
    EXPECT_EQ(line->MiterLimit()->GetAsFloat(), 4);
    EXPECT_TRUE(line->MiterLimit()->GetAssigned());
    EXPECT_TRUE(m->Dirty());
    EXPECT_TRUE(cache->Changed());
}

TEST_F(ManagerTest, AnExceptionInsideABatchLeavesTheDrawingLive) {
    try {
        TQvGDIUpdateGuard batch(*m);
        Root()->AddRect()->Width()->SetAsFloat(3);
        throw std::runtime_error("failure inside a batch");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(m->UpdateCount(), 0);
    m->SetAutoRepaint(true);
    TQvGDIRectObject* r = Root()->AddRect(); // its start values notify as well
    repaints = 0;
    r->Width()->SetAsFloat(4);
    EXPECT_EQ(repaints, 1);
}

TEST_F(ManagerTest, FormulasBindCompileAndEvaluate) {
    TQvGDIRectObject* gauge = Root()->AddRect();
    gauge->ObjectId()->SetAsString("Gauge1");
    gauge->Width()->SetAsFloat(2.6);
    TQvGDIValueInteger* count = gauge->AddValueInteger(gauge, 0);
    TQvGDIRectObject* r = Root()->AddRect();
    m->BeginUpdate();
    r->Width()->SetExpression("Gauge1.Width + 1");
    count->SetExpression("gauge1.width");
    r->Height()->SetExpression("nobody.width");
    r->X(0); // untouched
    r->GetCoordX(0)->SetExpression("boom");
    m->EndUpdate(); // compiles
    EXPECT_EQ(m->Uncompiled(), 0);
    EXPECT_EQ(errors, std::vector<std::string>{"Unknown value \"width\" in object nobody"});
    m->Evaluate();
    EXPECT_DOUBLE_EQ(r->Width()->GetAsFloat(), 3.6);
    EXPECT_EQ(count->Value(), 3);            // 2.6 rounds to 3
    EXPECT_EQ(r->Height()->GetAsFloat(), 0); // uncompiled: keeps its content
    EXPECT_EQ(r->X(0), 0);                   // the evaluation threw: keeps its content
    EXPECT_DOUBLE_EQ(m->EvaluateAsFloat("gauge1.width + 0.4"), 3.0);
    EXPECT_EQ(m->EvaluateAsFloat("missing.value"), 0);

    // A deleted object's formulas are no longer evaluated.
    ASSERT_EQ(errors.size(), 2u); // "missing.value"
    m->Compile();                 // the unbound formula is tried again and reported again
    EXPECT_EQ(errors.size(), 3u);
    m->Delete(r);
    EXPECT_EQ(m->ToCompile(), std::vector<TQvGDIValue*>{count});
    m->Compile();
    EXPECT_EQ(errors.size(), 3u);
}

TEST_F(ManagerTest, ObjSetValueAndText) {
    TQvGDITextObject* name = Root()->AddText(0, 0, "x");
    name->ObjectId()->SetAsString("Sender");
    EXPECT_TRUE(m->ObjSetValue("Sender.Text", "Acme AB"));
    EXPECT_EQ(name->TextValue(), "Acme AB");
    EXPECT_FALSE(m->ObjSetValue("Sender", "no dot"));
    EXPECT_FALSE(m->ObjSetValue("Nobody.text", "x"));
    EXPECT_FALSE(m->ObjSetValue("Sender.nosuchvalue", "x"));
    EXPECT_TRUE(m->ObjSetValue("sender", "x", 12.5));
    EXPECT_EQ(name->X(0), 12.5);

    TQvGDIRectObject* rect = Root()->AddRect();
    rect->ObjectId()->SetAsString("a.b");
    EXPECT_TRUE(m->ObjSetValue("a.b.width", "7"));
    EXPECT_EQ(rect->Width()->GetAsFloat(), 7);
    m->ObjSetText("a.b", "ignored");
    m->ObjSetText("Sender", "Plain");
    EXPECT_EQ(name->GetPlainText(), "Plain");
    TQvGDIZeroTextObject* z = Root()->AddZeroText();
    m->ObjSetText(z->Id(), "zero");
    EXPECT_EQ(z->Text()->GetValue(), "zero");
    m->ObjSetVisible("Sender", false);
    EXPECT_FALSE(name->Visible()->GetAsBoolean());

    name->LocalId()->SetAsString("n");
    TQvGDIGroupObject* g = Root()->AddGroup();
    g->LocalId()->SetAsString("grp");
    g->AddRect()->LocalId()->SetAsString("r");
    EXPECT_EQ(m->FindLocal("grp.r"), g->Items(0));
    EXPECT_TRUE(m->ObjSetValueLI("grp.r", "height", 9.0));
    EXPECT_EQ(m->FindLocal("n.more"), name); // not a group: found although parts remain
}

TEST_F(ManagerTest, SearchWalksAndClear) {
    TQvGDIGroupObject* g = Root()->AddGroup();
    g->AddText(0, 0, "in group");
    TQvGDIClipPathObject* clip = g->AddClipPath();
    clip->AddText(0, 0, "in clip");
    m->Defs()->AddText(0, 0, "hidden");
    Root()->AddRect(0, 0, 50, 50);
    EXPECT_EQ(m->Find(qgotText).size(), 2u);
    EXPECT_EQ(m->FindAll(100, 100, 0, 0, false).size(), 2u); // the group and the rectangle
    EXPECT_EQ(m->FindAll(0, 0, 100, 100, true).size(), 5u);
    EXPECT_EQ(m->FindAllIntersect(50, 50, 60, 60, false).size(), 1u);
    EXPECT_EQ(m->FindAll("text").size(), 3u);
    EXPECT_EQ(m->FindAll("TEXT").size(), 0u);

    const int32_t counter = m->ObjCount();
    m->Clear();
    m->Clear();
    EXPECT_EQ(Root()->Count(), 0);
    EXPECT_EQ(m->Find("text10"), nullptr);
    EXPECT_EQ(m->Find("svg1"), Root());
    EXPECT_EQ(Root()->AddRect()->Id(), "rect" + std::to_string(counter + 1));
}

// Made ids answer every look-up as soon as they are made, stop answering when the object
// leaves or takes another id, and are taken over by a registration under the same key.
TEST_F(ManagerTest, MadeIdsAnswerLookUpsUntilTheObjectGoes) {
    const int32_t n = m->ObjCount();
    TQvGDIObject* a = Root()->AddRect();
    TQvGDIObject* b = Root()->AddArcR2();
    TQvGDIObject* c = Root()->AddCircle();
    const std::string aId = "rect" + std::to_string(n + 1);
    const std::string bId = "arcr2" + std::to_string(n + 2);
    const std::string cId = "circle" + std::to_string(n + 3);
    ASSERT_EQ(a->Id(), aId);
    ASSERT_EQ(b->Id(), bId); // a stem ending in a digit
    EXPECT_EQ(m->Find("ARCR2" + std::to_string(n + 2)), b);
    EXPECT_EQ(m->Find("arcr" + std::to_string(n + 2)), nullptr);
    EXPECT_EQ(m->Find("rect0" + std::to_string(n + 1)), nullptr);
    EXPECT_EQ(m->Find(cId, qgotCircle), c);
    EXPECT_TRUE(m->HasSearchObject(aId));
    EXPECT_EQ(m->FindAll("arcr2").size(), 1u);

    // Another object may not take a made id; a freed object's id is free again.
    TQvGDIObject* d = Root()->AddRect();
    d->SetId(cId);
    EXPECT_NE(d->Id(), cId);
    Root()->Delete(c);
    EXPECT_EQ(m->Find(cId), nullptr);
    d->SetId(cId);
    EXPECT_EQ(d->Id(), cId);
    EXPECT_EQ(m->Find(cId), d);

    // A new id gives up the made one; a registration over a made key takes it.
    a->SetId("first");
    EXPECT_EQ(m->Find(aId), nullptr);
    EXPECT_EQ(m->Find("FIRST"), a);
    m->AddSearchObject(bId, d);
    EXPECT_EQ(m->Find(bId), d);
    Root()->Delete(b);
    EXPECT_EQ(m->Find(bId), d);
    m->RemoveSearchObject(bId);
    EXPECT_EQ(m->Find(bId), nullptr);

    // Cleared with the register: the made ids of objects made before no longer answer.
    TQvGDIObject* e = Root()->AddRect();
    const std::string eId = e->Id();
    m->SetAssignIds(true);
    EXPECT_EQ(m->Find(eId), nullptr);
    m->SetAssignIds(false);
    TQvGDIObject* f = Root()->AddRect();
    EXPECT_EQ(f->Id(), "rect" + std::to_string(m->ObjCount()));
    EXPECT_EQ(m->Find(f->Id()), f);

    // A given id that reads as one the drawing would make next is skipped by the count (here
    // with a stem that ends in a digit).
    const int32_t next = m->ObjCount() + 2;
    Root()->AddRect()->SetId("ARCR2" + std::to_string(next));
    EXPECT_EQ(Root()->AddArcR2()->Id(), "arcr2" + std::to_string(next + 1));
}

// A given id is kept when its key (lower case) is free; an empty or taken one, also taken by an
// id the drawing made, gives way to a made one, and the object is found by what it shows.
TEST_F(ManagerTest, GivenIdsAreKeptOnlyWhenFree) {
    TQvGDIObject* holder = Root()->AddRect();
    holder->SetId("Box");
    const std::string made = Root()->AddCircle()->Id();
    struct {
        std::string given;
        bool kept;
    } const cases[] = {{"Frame", true}, {"BOX", false}, {"box", false}, {made, false},
                       {"", false},     {"rect", true}, {"circle0", true}};
    for (const auto& c : cases) {
        TQvGDIObject* o = Root()->AddRect();
        const std::string before = o->Id();
        o->SetId(c.given);
        if (c.kept)
            EXPECT_EQ(o->Id(), c.given);
        else
            EXPECT_EQ(o->Id(), "rect" + std::to_string(m->ObjCount())) << c.given;
        EXPECT_NE(o->Id(), before) << c.given;
        EXPECT_EQ(m->Find(o->Id()), o) << c.given;
        EXPECT_EQ(m->Find(before), nullptr) << c.given;
    }
    EXPECT_EQ(m->Find("box"), holder);
}

TEST_F(ManagerTest, UndoBracketAndPathEvents) {
    int begins = 0, ends = 0, paths = 0;
    m->_OnBeginValueChanged = [&](TQvGDIValue*) { ++begins; };
    m->_OnEndValueChanged = [&](TQvGDIValue*) { ++ends; };
    m->_OnPathChanged = [&](TQvGDIPath*, TQvGDIPathCmd*, TQvGDIEditType, int32_t) { ++paths; };
    TQvGDIRectObject* r = Root()->AddRect();
    r->Width()->SetAsFloat(1);
    m->PathCmdChanged(nullptr, nullptr, qgetMove, 0);
    EXPECT_EQ(begins + ends + paths, 0);
    m->BeginUndo(r);
    r->Width()->SetAsFloat(2);
    m->PathCmdChanged(nullptr, nullptr, qgetMove, 0);
    m->EndUndo();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(paths, 1);
}

TEST_F(ManagerTest, BakingTransformsReplacesRotatedRectangles) {
    TQvGDIRectObject* r = Root()->AddRect(0, 0, 10, 20);
    r->ObjectId()->SetAsString("box");
    Root()->AddCircle(0, 0, 5)->AddTransforms()->AddScale()->SetValues(std::vector<double>{2, 1});
    r->AddTransforms()->AddRotate()->SetValues(std::vector<double>{90});
    r->Transforms()->AddTranslate()->SetValues(std::vector<double>{5, 0});
    m->ApplyTransforms();
    ASSERT_EQ(Root()->Count(), 2);
    TQvGDIObject* box = Root()->Items(0);
    EXPECT_EQ(box->Type(), qgotPolygon);
    EXPECT_EQ(box->Id(), "box");
    EXPECT_EQ(m->Find("box"), box);
    EXPECT_EQ(box->Transforms(), nullptr);
    auto* poly = static_cast<TQvGDIPolygonObject*>(box);
    ASSERT_EQ(poly->Count(), 5);
    EXPECT_NEAR(poly->X(1), 5, 1e-9); // (10, 0) turned to (0, 10), then moved by 5
    EXPECT_NEAR(poly->Y(1), 10, 1e-9);
    EXPECT_EQ(Root()->Items(1)->Type(), qgotEllipse);
    double x1, y1, x2, y2;
    Root()->Items(1)->GetBounds(x1, y1, x2, y2);
    EXPECT_NEAR(x2 - x1, 20, 1e-9);
    EXPECT_NEAR(y2 - y1, 10, 1e-9);
}

// A pattern's transform turns its tiles, not its content: baking leaves it as it is.
TEST_F(ManagerTest, BakingTransformsLeavesAPatternsTransform) {
    TQvGDIPatternObject* p = Root()->AddPattern();
    p->AddRect(0, 0, 5, 5);
    p->AddTransforms()->AddRotate()->SetValues(std::vector<double>{45});
    m->ApplyTransforms();
    ASSERT_NE(p->Transforms(), nullptr);
    EXPECT_EQ(p->Transforms()->Count(), 1);
    EXPECT_EQ(p->Items(0)->Type(), qgotRect);
}

// Freeing a drawing frees each of its objects once, whatever refers to what: given and made
// ids, a formula bound to another object's value, a use of an object freed before or after
// it, a gauge's pointer naming an object, a filter, texts longer than a short string, spans, paths and transforms.
// The address sanitizer checks that all of their memory goes with them.
TEST_F(ManagerTest, FreeingTheDrawingFreesEveryObjectOnce) {
    std::vector<TQvGDIObject*> made;
    for (int i = 0; i < 40; ++i) {
        TQvGDIGroupObject* g = Root()->AddGroup();
        g->AddTransforms()->Add("translate", {double(i), 2});
        TQvGDIRectObject* r = g->AddRect(i, 0, 10, 10);
        r->SetId("r" + std::to_string(i));
        TQvGDITextObject* t = g->AddText(0, 0, "a text longer than any short string " +
                                                   std::to_string(i));
        t->Add()->Text()->SetValue("a span longer than any short string");
        TQvGDIPathObject* p = g->AddPath(0, 0);
        p->GetPath()->SetAsString("M 0 0 L 10 10 C 20 20 30 0 40 10 Z");
        p->Stroke()->AddDashes({4, 2});
        TQvGDIUseObject* u = Root()->AddUse();
        u->SetRefObj(r);
        made.insert(made.end(), {g, r, t, t->Items(0), p, static_cast<TQvGDIObject*>(u)});
    }
    TQvGDIRectObject* sum = Root()->AddRect();
    sum->Width()->SetExpression("r1.width + r2.height + 1");
    m->Compile();
    m->Evaluate();
    ASSERT_EQ(sum->Width()->GetAsFloat(), 21);
    sum->AddEffect(m->Effects()->Add("blur"));
    TQvGDIArcScaleObject* gauge = Root()->AddArcScale();
    gauge->SetId("gauge");
    gauge->Pointers().Add("needle")->Object()->SetValue(made[7]); // a sub-object naming r1
    ASSERT_NE(m->FindSubObject("gauge.needle"), nullptr);
    made.insert(made.end(), {sum, static_cast<TQvGDIObject*>(gauge)});
    m->Delete(made[1]); // a live drawing first frees one object on its own
    EXPECT_EQ(m->Find("r0"), nullptr);

    std::vector<TQvGDIObject*> heard;
    m->OnObjectDeleted = [&](TQvGDIObject* AObject) { heard.push_back(AObject); };
    m.reset();
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(std::adjacent_find(heard.begin(), heard.end()), heard.end()) << "heard twice";
    for (size_t i = 0; i < made.size(); ++i) {
        if (i != 1) {
            EXPECT_TRUE(std::binary_search(heard.begin(), heard.end(), made[i])) << "object " << i;
        }
    }
}

TEST_F(ManagerTest, FiltersSubObjectsAndContainers) {
    TQvGDIObjEffects& fx = *m->Effects();
    EXPECT_EQ(fx.Add(""), nullptr);
    TQvGDIObjEffect* f = fx.Add("f");
    EXPECT_EQ(fx.Add("f"), nullptr);
    EXPECT_EQ(fx.Find("F"), nullptr);
    EXPECT_EQ(errors, (std::vector<std::string>{"Missing filter id", "Duplicate filter id: f"}));
    auto* blend = f->AddBlend(nullptr);
    f->AddGaussianBlur(nullptr)->SetId("late");
    blend->Input1 = f->Items(1); // names a result defined after it
    f->AddTile(nullptr);
    f->SetTileSize(100, 50);
    EXPECT_EQ(f->AddSpotDiffuse(nullptr)->ConeAngle->GetAsFloat(), 90);
    EXPECT_EQ(f->AddColorMatrix(nullptr, qgoecmtSaturate)->Value(), 0.5);

    TQvGDIRectObject* r = Root()->AddRect();
    r->AddEffect(f);
    ASSERT_EQ(r->Effect()->Count(), 5);
    EXPECT_EQ(static_cast<TQvGDIObjEffectComposite*>(r->Effect()->Items(0))->Input1, nullptr);
    EXPECT_EQ(r->Effect()->Items(2)->Coords()->Width()->GetAsFloat(), 100);
    EXPECT_EQ(r->Effect()->Items(1)->Owner(), r);

    r->ObjectId()->SetAsString("gauge1");
    {
        TQvGDISubObject min(r, "min");
        EXPECT_EQ(m->FindSubObject("gauge1.min"), &min);
        TQvGDISubObject again(r, "min");
        EXPECT_EQ(errors.back(), "Duplicate sub object:gauge1.min");
    }
    EXPECT_EQ(m->FindSubObject("gauge1.min"), nullptr);

    TQvGDIViewBoxObject* vb = Root()->AddSvg();
    const int before = vb->ValueCount();
    EXPECT_EQ(vb->FindValue("width")->GetAsFloat(), 100);
    EXPECT_EQ(vb->ValueCount(), before + 4);
    vb->FindValue("height")->SetAsFloat(0);
    EXPECT_FALSE(vb->CanPaint());
    EXPECT_TRUE(vb->CheckDisabled());
    EXPECT_FALSE(vb->Visible()->GetAsBoolean());

    TQvGDILayoutObject* layout = Root()->AddLayout(5, 5, -10, 20);
    double x1, y1, x2, y2;
    layout->GetBounds(x1, y1, x2, y2);
    EXPECT_EQ(x1, -5);
    EXPECT_EQ(x2, 5);
    try {
        layout->SetPaintAs(qgotCircle);
        FAIL();
    } catch (const QvGDIException& e) {
        EXPECT_STREQ(e.what(), "Can not paint a Layout Object as Circle");
    }
    TQvGDIControlObject* c = Root()->AddControl();
    EXPECT_EQ(c->FindValue("control")->GetAsString(), "TControl");
    EXPECT_EQ(c->FindValue("controlvalue")->GetAsString(), "");
    EXPECT_FALSE(Root()->AddPattern()->Valid());
    TQvGDIRectObject* filled = Root()->AddRect();
    filled->Fill()->SetPattern(Root()->AddPattern());
    EXPECT_FALSE(filled->Fill()->Assigned());
}

} // namespace
