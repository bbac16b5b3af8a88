#!/usr/bin/python3
"""Pivot table parts with the elements the corpus lacks, written with openpyxl's classes (OLAP
hierarchies with member properties and members, filters holding an autoFilter and an extension
list, hierarchy usages of -2, conditional and chart formats, page fields), go through
pivotpart --part: the output equals the input under xmlcanon.py and openpyxl reads it back to
the same tree.

    table_olap_openpyxl.py PIVOTPART

Skips (exit 77 with a message) without openpyxl, unless CI is set.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

MEMBERS = ('<members count="2" level="1"><member name="[A].[x]"/><member name="[A].[y]"/>'
           '</members><members count="1"><member name=""/></members>')
EXT = ('<extLst><ext uri="{urn:x}"><q:p xmlns:q="urn:q" v="1">t</q:p></ext></extLst>')


def parts():
    from openpyxl.pivot import table as t
    from openpyxl.worksheet.filters import AutoFilter, FilterColumn, Filters
    from openpyxl.xml.functions import tostring

    def base(**kw):
        return t.TableDefinition(name="P", cacheId=1, dataCaption="Values",
                                 location=t.Location(ref="A3:C9", firstHeaderRow=1,
                                                     firstDataRow=2, firstDataCol=1), **kw)

    olap = base(
        pivotFields=[t.PivotField(axis="axisRow", showAll=False,
                                  items=[t.FieldItem(x=0), t.FieldItem(t="default")]),
                     t.PivotField(dataField=True)],
        pageFields=[t.PageField(fld=0, hier=2, name="[Dim].[A]", cap="A")],
        pivotHierarchies=[
            t.PivotHierarchy(outline=True, dragToRow=False, caption="Region",
                             mps=[t.MemberProperty(name="Size", showTip=True, field=2),
                                  t.MemberProperty(name="Rank", nameLen=4, pPos=1, pLen=2,
                                                   level=1, field=3)]),
            t.PivotHierarchy()],
        rowHierarchiesUsage=t.RowHierarchiesUsage(rowHierarchyUsage=[
            t.HierarchyUsage(hierarchyUsage=-2), t.HierarchyUsage(hierarchyUsage=3)]),
        colHierarchiesUsage=t.ColHierarchiesUsage(colHierarchyUsage=[
            t.HierarchyUsage(hierarchyUsage=-2)]),
        filters=[
            t.PivotFilter(fld=0, mpFld=2, type="captionBeginsWith", evalOrder=-1, id=1,
                          iMeasureHier=4, stringValue1="A", name="f1",
                          autoFilter=AutoFilter(ref="A1", filterColumn=[
                              FilterColumn(colId=0, filters=Filters(filter=["A*"]))])),
            t.PivotFilter(fld=1, type="count", id=2, autoFilter=AutoFilter(ref="B1"))],
    )
    formats = base(
        formats=[t.Format(action="blank", dxfId=3, pivotArea=t.PivotArea(
            type="all", dataOnly=False, references=[t.Reference(field=1, x=3)]))],
        conditionalFormats=[
            t.ConditionalFormat(scope="field", type="row", priority=1,
                                pivotAreas=[t.PivotArea(type="data", outline=False,
                                                        fieldPosition=0)])],
        chartFormats=[t.ChartFormat(chart=0, format=2, series=True,
                                    pivotArea=t.PivotArea(type="data", grandRow=True))],
    )
    out = {"olap": tostring(olap.to_tree()), "formats": tostring(formats.to_tree())}
    # openpyxl names the member properties in mps "mps" too; the schema's name is mp.
    out["olap"] = out["olap"].replace(b"<mps name=", b"<mp name=")
    # openpyxl writes no extension lists and no members: an extension list goes into a filter
    # and a hierarchy, and two members lists into the hierarchy, by hand.
    out["olap"] = out["olap"].replace(b"</mps>", b"</mps>" + MEMBERS.encode(), 1)
    out["olap"] = out["olap"].replace(b"</filter>", EXT.encode() + b"</filter>", 1)
    out["olap"] = out["olap"].replace(b"</pivotHierarchy>", EXT.encode() + b"</pivotHierarchy>", 1)
    return out


def main(argv):
    tool = argv[1]
    try:
        from openpyxl.pivot.table import TableDefinition
        from openpyxl.xml.functions import fromstring, tostring
    except ImportError:
        if os.environ.get("CI"):
            print("openpyxl missing")
            return 1
        print("openpyxl missing, skipped")
        return 77
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for name, xml in parts().items():
            a, b = os.path.join(tmp, name + ".xml"), os.path.join(tmp, name + ".out.xml")
            open(a, "wb").write(xml)
            r = subprocess.run([tool, "--part", a, b], capture_output=True, text=True)
            if r.returncode != 0 or r.stderr:
                print(f"{name}: pivotpart: {r.returncode} {r.stderr}")
                failed = True
                continue
            diff = xmlcanon.compare(a, b)
            if diff is not None:
                print(f"{name}: {diff}")
                failed = True
            want = tostring(TableDefinition.from_tree(fromstring(xml)).to_tree())
            got = tostring(TableDefinition.from_tree(fromstring(open(b, "rb").read())).to_tree())
            if want != got:
                print(f"{name}: openpyxl reads the output differently\n{got}\n{want}")
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
