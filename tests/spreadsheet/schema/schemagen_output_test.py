#!/usr/bin/python3
"""The schema generator's output: small tables, one feature each (attributes of every kind, a
choice, a list, an extension kept as XML, custom and wrapped methods, a group), against the C++
text each must give. Table errors are schemagen_test.py's."""
import os
import sys
import tempfile
import textwrap
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "schemagen"))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import schemagen  # noqa: E402

UNIT = """
[unit]
namespace = "t"
prefix = "T"
families = ["Fam"]

[namespaces]
main = { uris = ["urn:t"], default = true }
"""


def cpp(text, indent=0):
    """Lines of C++ text written indented in the test; indent: the lines' own indentation."""
    return [" " * indent + l if l else "" for l in textwrap.dedent(text).lstrip("\n").splitlines()]


class Tables(unittest.TestCase):
    def unit(self, family, unit=UNIT):
        """A unit of one family table in a temporary folder."""
        tmp = tempfile.TemporaryDirectory()
        self.addCleanup(tmp.cleanup)
        with open(os.path.join(tmp.name, "unit.toml"), "w") as f:
            f.write(unit)
        with open(os.path.join(tmp.name, "Fam.toml"), "w") as f:
            f.write(textwrap.dedent(family))
        return schemagen.Unit(os.path.join(tmp.name, "unit.toml"))

    def test_attribute_of_each_kind(self):
        # (table entry, field, read expression, write statement)
        cases = [
            ('kind = "int"', "std::int32_t FA = 0;", "VrkStrToInt(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddIntAttribute("a", FA);'),
            ('kind = "uint"', "std::uint32_t FA = 0;", "VrkStrToUInt(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddUIntAttribute("a", FA);'),
            ('kind = "int64"', "std::int64_t FA = 0;", "VrkStrToInt64(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddIntAttribute("a", FA);'),
            ('kind = "uint64"', "std::uint64_t FA = 0;", "VrkStrToUInt64(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddUIntAttribute("a", FA);'),
            ('kind = "bool", default = true', "bool FA = true;", "VrkStrToBool(t)",
             'if (FRd.test(0) || (FA != true)) AWriter.AddAttribute("a", XmlBoolToStr(FA));'),
            ('kind = "boolval"', "bool FA = false;", "VrkStrToBoolVal(t)",
             'if (FRd.test(0) || (FA != false)) AWriter.AddAttribute("a", XmlBoolToStr(FA));'),
            ('kind = "double", default = 1', "double FA = 1.0;", "VrkStrToFloat(t)",
             'if (FRd.test(0) || (FA != 1.0)) AWriter.AddAttribute("a", VrkFloatToStr(FA));'),
            ('kind = "string"', "std::string FA;", "t",
             'if (FRd.test(0) || (!FA.empty())) AWriter.AddAttribute("a", FA);'),
            ('kind = "string", default = "x"', 'std::string FA = "x";', "t",
             'if (FRd.test(0) || (FA != "x")) AWriter.AddAttribute("a", FA);'),
            ('kind = "hex", digits = 8', "std::int32_t FA = 0;", "VrkStrToHex(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddAttribute("a", XmlIntToHexStr(FA, 8));'),
            ('kind = "date"', "rtl::TDateTime FA = 0;", "XmlStrToDateTime(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddAttribute("a", XmlDateTimeToStr(FA));'),
            ('kind = "isodate"', "rtl::TDateTime FA = 0;", "XmlStrToDateTime(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddAttribute("a", VrkDateTimeToIsoStr(FA));'),
            ('kind = "pct"', "std::int32_t FA = 0;", "VrkStrToPercent(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddIntAttribute("a", FA);'),
            ('kind = "adjcoord"', "TST_AdjCoordinate FA = TVrkAdjValue{};", "VrkStrToAdj(t)",
             'if (FRd.test(0) || (FA != TVrkAdjValue{})) AWriter.AddAttribute("a", VrkAdjToStr(FA));'),
            ('kind = "adjangle"', "TST_AdjAngle FA = TVrkAdjValue{};", "VrkStrToAdj(t)",
             'if (FRd.test(0) || (FA != TVrkAdjValue{})) AWriter.AddAttribute("a", VrkAdjToStr(FA));'),
            ('kind = "TST_Side"', "TST_Side FA = stsLeft;",
             "static_cast<TST_Side>(VrkEnumLookup(EnumTST_Side, t))",
             'if (FRd.test(0) || (FA != stsLeft)) AWriter.AddAttribute("a", FA < 2 ? StrTST_Side[FA] : "");'),
            ('kind = "int", count = "nonzero"', "std::int32_t FA = 0;", "VrkStrToInt(t)",
             'if (FRd.test(0) || (FA != 0)) AWriter.AddIntAttribute("a", FA);'),
            ('kind = "int", count = "always"', "std::int32_t FA = 0;", "VrkStrToInt(t)",
             'AWriter.AddIntAttribute("a", FA);'),
            ('kind = "int", required = true', "std::int32_t FA = 0;", "VrkStrToInt(t)",
             'if (FRd.test(0) || (!FWasRead)) AWriter.AddIntAttribute("a", FA);'),
        ]
        for entry, field, read, write in cases:
            with self.subTest(entry):
                u = self.unit(f"""
                    [[enum]]
                    name = "TST_Side"
                    values = ["left", "right"]

                    [[class]]
                    name = "TCT_A"
                    attributes = [{{ name = "a", {entry} }}]
                    """)
                g = schemagen.ClassGen(u, "TCT_A")
                self.assertEqual(g.decl_fields(), [f"    {field} // a"])
                self.assertIn(f"            FA = {read};", g.read_attributes())
                self.assertEqual(g.write_attributes()[1], "    " + write)

    def test_optional_attribute_is_written_only_when_set(self):
        u = self.unit("""
            [[class]]
            name = "TCT_A"
            attributes = [{ name = "n", kind = "int", default = "unset", required = true }]
            """)
        g = schemagen.ClassGen(u, "TCT_A")
        self.assertEqual(g.decl_fields(), ["    std::optional<std::int32_t> FN = std::nullopt; // n"])
        self.assertEqual(g.write_attributes(), cpp("""
            void TCT_A::WriteAttributes(TVrkWriteXML& AWriter) const {
                if (FN)
                    AWriter.AddIntAttribute("n", *FN);
                else
                    VrkMissingValue(FOwner, "n");
            }
            """) + [""])

    def test_choice_holds_one_alternative(self):
        u = self.unit("""
            [[class]]
            name = "TCT_Shape"
            choice = "clear"
            children = [
              { name = "rect", class = "TCT_Rect", form = "lazy" },
              { name = "oval", class = "TCT_Rect", form = "lazy" },
            ]

            [[class]]
            name = "TCT_Rect"
            """)
        g = schemagen.ClassGen(u, "TCT_Shape")
        h = g.declaration()
        self.assertEqual(h[h.index("    void Assign(const TCT_Shape& ASource);") + 1:-4], cpp("""
                TCT_Rect* Get_Rect() const;
                TCT_Rect* Create_Rect();
                void Free_Rect();
                TCT_Rect* Get_Oval() const;
                TCT_Rect* Create_Oval();
                void Free_Oval();

                TVrkChoice FChoice; // rect | oval: the one held (its kind: 1 + its index)
            """, 4))
        s = g.definitions()
        case = s.index("    case 1: {")
        self.assertEqual(s[case:case + 6], cpp("""
                case 1: {
                    auto* p = FChoice.Get<TCT_Rect>(2);
                    if (!p) p = FChoice.Make<TCT_Rect>(2, FOwner);
                    p->SetRead();
                    return p;
                }
            """, 4))
        self.assertEqual(g.clear(), cpp("""
            void TCT_Shape::Clear() {
                FAssigneds = 0;
                FWasRead = false;
                if (auto* p = Get_Rect()) p->Clear();
                if (auto* p = Get_Oval()) p->Clear();
            }
            """) + [""])
        create = s.index("TCT_Rect* TCT_Shape::Create_Oval() {")
        self.assertEqual(s[create:create + 9], cpp("""
            TCT_Rect* TCT_Shape::Create_Oval() {
                if (auto* p = FChoice.Get<TCT_Rect>(2)) return p;
                Clear();
                return FChoice.Make<TCT_Rect>(2, FOwner);
            }

            void TCT_Shape::Free_Oval() {
                if (FChoice.Kind() == 2) FChoice.Reset();
            }
            """))

    def test_list_with_its_count_and_a_text(self):
        u = self.unit("""
            [[class]]
            name = "TCT_Rows"
            attributes = [{ name = "count", kind = "int", count_of = "FRowVrkList" }]
            children = [
              { name = "row", class = "TCT_Row", form = "list" },
              { name = "note", form = "text" },
            ]

            [[class]]
            name = "TCT_Row"
            """)
        g = schemagen.ClassGen(u, "TCT_Rows")
        self.assertEqual(g.constructor()[0], "TCT_Rows::TCT_Rows(TVRKDocBase* AOwner) : "
                         "TVRKBase(AOwner, 2, 1), FRowVrkList(AOwner) {}")
        self.assertEqual(g.check_assigned()[2:5], cpp("""
                if (FRd.test(0) || (!FWasRead)) ++a;
                e += FRowVrkList.CheckAssigned();
                if (FRd.test(1) || !(FNote.empty())) ++e;
            """, 4))
        s = g.handle_element()
        self.assertEqual(s[s.index("TVRKBase* TCT_Rows::HandleElement(TVRKReader& AReader) {"):], cpp("""
            TVRKBase* TCT_Rows::HandleElement(TVRKReader& AReader) {
                switch (Child_TCT_Rows(AReader.Ns(), AReader.Local())) {
                case 0: {
                    auto* item = FRowVrkList.Add();
                    item->SetRead();
                    return item;
                }
                case 1: {
                    FNote = AReader.TextView();
                    FRd.set(1);
                    if (VrkHasSpace(AReader)) FRd.set(2);
                    AReader.SkipElement();
                    return nullptr;
                }
                }
                return nullptr;
            }
            """) + [""])
        self.assertEqual(g.write_attributes()[1:5], cpp("""
                if (FRd.test(0) && FRowVrkList.Count() == 0)
                    AWriter.AddIntAttribute("count", FCount);
                else if (FRd.test(0) || !FWasRead)
                    AWriter.AddIntAttribute("count", FRowVrkList.Count());
            """, 4))
        self.assertEqual(g.write(), cpp("""
            void TCT_Rows::Write(TVrkWriteXML& AWriter) const {
                FRowVrkList.WriteItems(AWriter, "row", vlwCommon);
                if (FRd.test(1) || !FNote.empty()) VrkWriteText(AWriter, "note", FNote, FRd.test(2));
            }
            """) + [""])

    def test_extension_kept_as_xml(self):
        u = self.unit("""
            [[class]]
            name = "TCT_Extension"
            elements = ["ext"]
            attributes = [{ name = "uri", kind = "string" }]
            children = [{ form = "any" }]
            """)
        h, s = schemagen.gen_class(u, "TCT_Extension")
        self.assertEqual(h, cpp("""
            // CT_Extension: ext
            class TCT_Extension : public TVRKBase {
            public:
                explicit TCT_Extension(TVRKDocBase* AOwner);
                int CheckAssigned() override;
                TVRKBase* HandleElement(TVRKReader& AReader) override;
                void ReadAttributes(TVRKReader& AReader) override;
                void WriteAttributes(TVrkWriteXML& AWriter) const override;
                void Write(TVrkWriteXML& AWriter) const override;
                bool KeepsAnyChild() const override { return true; }
                void Clear();
                void Assign(const TCT_Extension& ASource);

                std::string FUri; // uri
                TVrkKeptXml FAny; // child elements kept as XML
            };
            static_assert(alignof(TCT_Extension) <= alignof(void*)); // the element pool's blocks
            using TCT_ExtensionVrkList = TVRKBaseObjectList<TCT_Extension>;
            """) + [""])
        self.assertEqual(s, cpp("""
            TCT_Extension::TCT_Extension(TVRKDocBase* AOwner) : TVRKBase(AOwner, 1, 1) {}

            int TCT_Extension::CheckAssigned() {
                int a = 0, e = 0;
                if (FRd.test(0) || (!FUri.empty())) ++a;
                if (!FAny.empty()) ++e;
                int n = SetAssigned(a, e, 0);
                return n;
            }

            TVRKBase* TCT_Extension::HandleElement(TVRKReader& AReader) {
                AReader.CaptureElement(FAny);
                return nullptr;
            }

            namespace {

            int Attr_TCT_Extension(int ANs, std::string_view AName) {
                switch (AName.size()) {
                case 3:
                    if (ANs == kVrkNsNone && AName == "uri") return 0;
                    break;
                }
                return -1;
            }

            } // namespace

            void TCT_Extension::ReadAttributes(TVRKReader& AReader) {
                for (const TVrkAttr& a : AReader.Attrs()) {
                    std::string_view t = a.Value;
                    switch (Attr_TCT_Extension(a.Ns, a.Local)) {
                    case 0:
                        FUri = t;
                        FRd.set(0);
                        break;
                    default:
                        AReader.UnknownAttribute(a);
                    }
                }
            }

            void TCT_Extension::WriteAttributes(TVrkWriteXML& AWriter) const {
                if (FRd.test(0) || (!FUri.empty())) AWriter.AddAttribute("uri", FUri);
            }

            void TCT_Extension::Write(TVrkWriteXML& AWriter) const {
                AWriter.WriteRaw(FAny);
            }

            void TCT_Extension::Clear() {
                FAssigneds = 0;
                FWasRead = false;
                FUri.clear();
                FAny.clear();
                FRd.reset();
            }

            void TCT_Extension::Assign(const TCT_Extension& ASource) {
                FAssigneds = ASource.FAssigneds;
                FWasRead = ASource.FWasRead;
                FUri = ASource.FUri;
                FAny = ASource.FAny;
                FRd = ASource.FRd;
            }
            """) + [""])

    def test_class_keeps_alternate_content_of_its_own(self):
        # In a unit that reads one branch, a class may keep mc:AlternateContent whole: its slot,
        # the child met last as the place, the kept items counted and written after each
        # child; a class without the switch keeps none.
        u = self.unit("""
            [[class]]
            name = "TCT_A"
            keep_alternate = true
            children = [{ name = "b", class = "TCT_B" }, { name = "c", class = "TCT_B" }]

            [[class]]
            name = "TCT_B"
            attributes = [{ name = "v", kind = "int" }]

            [[class]]
            name = "TCT_C"
            children = [{ name = "b", class = "TCT_B" }]
            """)
        h, s = schemagen.gen_class(u, "TCT_A")
        self.assertIn("    std::string* AlternateContentSlot() override;", h)
        self.assertIn("    return AddAlternate();", s)
        self.assertIn("        FLastChild = 2;", s)
        self.assertIn("    e += AlternateCount();", s)
        self.assertIn("    WriteAlternates(AWriter, 0);", s)
        self.assertIn("    WriteAlternates(AWriter, 2);", s)
        h, s = schemagen.gen_class(u, "TCT_C")
        self.assertFalse([l for l in h + s if "Alternate" in l])

    def test_custom_and_wrapped_methods(self):
        u = self.unit("""
            [[class]]
            name = "TCT_A"
            attributes = [{ name = "v", kind = "int" }]
            custom = ["Clear"]
            wrap = ["WriteAttributes"]
            """)
        h, s = schemagen.gen_class(u, "TCT_A")
        self.assertIn("    void WriteAttributesGenerated(TVrkWriteXML& AWriter) const;", h)
        self.assertIn("void TCT_A::WriteAttributesGenerated(TVrkWriteXML& AWriter) const {", s)
        self.assertNotIn("void TCT_A::WriteAttributes(TVrkWriteXML& AWriter) const {", s)
        self.assertFalse([l for l in s if "::Clear()" in l])

    def test_group_overrides_nothing(self):
        u = self.unit("""
            [[class]]
            name = "TCT_Holder"
            children = [{ class = "TEG_Inner", form = "group" }]

            [[class]]
            name = "TEG_Inner"
            children = [{ name = "x", class = "TCT_X", form = "lazy" }]

            [[class]]
            name = "TCT_X"
            """)
        h = schemagen.ClassGen(u, "TEG_Inner").declaration()
        self.assertIn("class TEG_Inner : public TVrkGroup {", h)
        self.assertFalse([l for l in h if "override" in l])
        self.assertIn("    TEG_Inner FEG_Inner; // element group, written in place",
                      schemagen.ClassGen(u, "TCT_Holder").declaration())

    def test_model_copies_and_enumeration_checks(self):
        u = self.unit("""
            [[enum]]
            name = "TST_Side"
            values = ["left", "right"]
            model = "TSide"
            model_prefix = "sdL"

            [[enum]]
            name = "TST_Mode"
            values = ["auto", "manual", "other"]
            model = "TMode"
            model_values = ["mAutomatic", "mByHand"]

            [[class]]
            name = "TCT_Inner"
            model = "TInner"
            attributes = [{ name = "on", kind = "bool", model = true }]

            [[class]]
            name = "TCT_Outer"
            model = "TOuter"
            attributes = [
              { name = "side", kind = "TST_Side", model = true },
              { name = "mode", kind = "TST_Mode", model = "Mode_" },
              { name = "ref", kind = "string", model = true, model_as = "area" },
              { name = "kept", kind = "int" },
            ]
            children = [
              { name = "inner", class = "TCT_Inner", model = "Inner" },
              { name = "note", form = "value", kind = "string", model = true },
            ]
            """, UNIT + """
            [model]
            includes = ["m/Model.h"]

            [model.converters]
            area = { read = "xls::ToArea({})", write = "xls::FromArea({})" }
            """)
        self.assertEqual(schemagen.outputs(u)[-1], "TModel.h")
        h = schemagen.gen_model(u).splitlines()
        self.assertIn('#include "m/Model.h"', h)
        text = "\n".join(h)
        self.assertIn("\n".join(cpp("""
            static_assert(int(xls::sdLLeft) == int(stsLeft) &&
                          int(xls::sdLRight) == int(stsRight),
                          "xls::TSide and TST_Side differ");
            static_assert(int(xls::mAutomatic) == int(stmAuto) &&
                          int(xls::mByHand) == int(stmManual),
                          "xls::TMode and TST_Mode differ");
            """)), text)
        self.assertIn("\n".join(cpp("""
            inline void Carry(const TCT_Outer& AElement, xls::TOuter& AModel) {
                AModel.Side = static_cast<xls::TSide>(AElement.FSide);
                AModel.Mode_ = static_cast<xls::TMode>(AElement.FMode);
                AModel.Ref = xls::ToArea(AElement.FRef);
                AModel.Note = AElement.FNote;
                if (AElement.FInner.FWasRead) Carry(AElement.FInner, AModel.Inner);
            }

            inline void Put(const xls::TOuter& AModel, TCT_Outer& AElement) {
                AElement.FSide = static_cast<TST_Side>(AModel.Side);
                AElement.FMode = static_cast<TST_Mode>(AModel.Mode_);
                AElement.FRef = xls::FromArea(AModel.Ref);
                AElement.FNote = AModel.Note;
                Put(AModel.Inner, AElement.FInner);
            }
            """)), text)
        # Declared before any definition, so a holder may copy a class defined after it.
        self.assertLess(h.index("inline void Carry(const TCT_Outer& AElement, xls::TOuter& AModel);"),
                        h.index("inline void Carry(const TCT_Inner& AElement, xls::TInner& AModel) {"))


if __name__ == "__main__":
    unittest.main()
