#!/usr/bin/python3
"""OLAP and grouping parts, which the corpus lacks, written with openpyxl's pivot cache classes:
every OLAP element of the cache definition, a tuple cache with mixed entries, field groups with
rangePr, discretePr and mixed groupItems, and a records part. pivotcache reads and writes each
back; the output must equal the input under xmlcanon.py and openpyxl must read it back alike.

    olap_openpyxl.py PIVOTCACHE

openpyxl writes two names wrong (pCDKPI for kpi, val for the v of discretePr's x) and writes
the items of entries and groupItems grouped by kind; the script corrects the names and mixes
the items, as other producers write them. Skips when openpyxl is missing, unless CI is set.
"""
import datetime
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import xmlcanon  # noqa: E402

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"


def definition():
    from openpyxl.pivot.cache import (
        CacheDefinition, CacheField, CacheHierarchy, CacheSource, CalculatedItem,
        CalculatedMember, DiscretePr, Error, FieldGroup, FieldUsage, FieldsUsage, GroupItems,
        GroupLevel, GroupLevels, GroupMember, GroupMembers, Groups, LevelGroup,
        MeasureDimensionMap, MeasureGroup, Missing, Number, OLAPSet, OLAPSets, PCDKPI,
        PCDSDTCEntries, PivotDimension, Query, QueryCache, RangePr, ServerFormat,
        ServerFormatList, SharedItems, Text, TupleCache, TupleList)
    from openpyxl.pivot.fields import Tuple
    from openpyxl.pivot.table import PivotArea, Reference
    members = GroupMembers(count=1, groupMember=GroupMember(uniqueName="[A].[x]", group=True))
    group = LevelGroup(name="g", uniqueName="[g]", caption="G", uniqueParent="[p]", id=2,
                       groupMembers=members)
    levels = GroupLevels(count=1, groupLevel=GroupLevel(
        uniqueName="[L]", caption="L", user=True, groups=Groups(count=1, group=group)))
    hierarchy = CacheHierarchy(
        uniqueName="[Dim].[H]", caption="H", measure=False, set=False, count=1,
        unbalanced=False, hidden=True, fieldsUsage=FieldsUsage(count=1, fieldUsage=FieldUsage(x=0)),
        groupLevels=levels)
    kpi = PCDKPI(uniqueName="K", caption="k", displayFolder="F", measureGroup="MG", parent="P",
                 value="[V]", goal="[G]", status="[S]", trend="[T]", weight="[W]", time="[Time]")
    item = CalculatedItem(field=0, formula="=1", pivotArea=PivotArea(
        field=0, type="data", references=[Reference(field=0, x=1)]))
    member = CalculatedMember(name="[M]", mdx="1+1", memberName="m", hierarchy="[H]",
                              parent="[P]", solveOrder=2, set=True)
    months = FieldGroup(
        par=1, base=0,
        rangePr=RangePr(groupBy="months", startDate=datetime.datetime(2016, 1, 1),
                        endDate=datetime.datetime(2017, 1, 1)),
        discretePr=DiscretePr(count=2, x=1),
        groupItems=GroupItems(count=3, s=[Text(v="<1"), Text(v=">9")], n=[Number(v=2)],
                              m=[Missing()]))
    ranges = FieldGroup(base=1, rangePr=RangePr(autoStart=False, startNum=0, endNum=100,
                                                groupInterval=10))
    entries = PCDSDTCEntries(count=4, n=Number(v=1.5), s=Text(v="a"), m=Missing(),
                             e=Error(v="#N/A"))
    sets = OLAPSets(count=1, set=OLAPSet(
        count=1, maxRank=5, setDefinition="{[A]}", sortType="descendingAlpha", queryFailed=False,
        tpls=TupleList(c=1, tpl=Tuple(fld=0, hier=1, item=2))))
    queries = QueryCache(count=1, query=Query(
        mdx="SELECT", tpls=TupleList(c=1, tpl=Tuple(fld=1, hier=0, item=0))))
    formats = ServerFormatList(count=1, serverFormat=[ServerFormat(culture="sv-SE",
                                                                   format="0.00")])
    cd = CacheDefinition(
        refreshOnLoad=True, recordCount=2, cacheSource=CacheSource(type="external",
                                                                    connectionId=1),
        cacheFields=[
            CacheField(name="A", numFmtId=0, sharedItems=SharedItems(count=0), fieldGroup=months),
            CacheField(name="B", numFmtId=0, fieldGroup=ranges, mpMap=1)],
        cacheHierarchies=[hierarchy], kpis=[kpi],
        tupleCache=TupleCache(entries=entries, sets=sets, queryCache=queries,
                              serverFormats=formats),
        calculatedItems=[item], calculatedMembers=[member],
        dimensions=[PivotDimension(measure=True, name="D", uniqueName="[D]", caption="D")],
        measureGroups=[MeasureGroup(name="MG", caption="Mg")],
        maps=[MeasureDimensionMap(measureGroup=0, dimension=0)])
    root = cd.to_tree()
    # openpyxl's wrong names, and items mixed as other producers write them.
    for el in root.iter():
        if el.tag.endswith("pCDKPI"):
            el.tag = el.tag.replace("pCDKPI", "kpi")
        if el.tag.split("}")[-1] == "x" and "val" in el.attrib:
            el.set("v", el.attrib.pop("val"))
        if el.tag.split("}")[-1] in ("entries", "groupItems"):
            kids = list(el)
            for k in kids:
                el.remove(k)
            for k in sorted(kids, key=lambda k: {"s": 0, "n": 1, "e": 2, "m": 3}.get(
                    k.tag.split("}")[-1], 4)):
                el.append(k)
            el.insert(len(el), el[0])  # the first text last: s, n, ..., s
    return root


def records():
    from openpyxl.pivot.fields import Boolean, DateTimeField, Index, Missing, Number, Text
    from openpyxl.pivot.record import Record, RecordList
    rl = RecordList(r=[
        Record(x=[Index(v=1)], n=[Number(v=-2)], s=[Text(v="t")], m=[Missing()]),
        Record(b=[Boolean(v=True)], d=[DateTimeField(v=datetime.datetime(2020, 2, 29, 12))]),
    ])
    root = rl.to_tree()
    # Values in an order of kinds openpyxl does not keep: x, n, x, s.
    r0 = root[0]
    r0.insert(2, r0.makeelement(f"{{{MAIN}}}x", v="0"))
    return root


def view(path, kind):
    from openpyxl.pivot.cache import CacheDefinition
    from openpyxl.pivot.record import RecordList
    from openpyxl.xml.functions import fromstring
    tree = fromstring(open(path, "rb").read())
    if kind == "records":
        return [len(list(r.to_tree())) for r in RecordList.from_tree(tree).r]
    cd = CacheDefinition.from_tree(tree)
    return ([f.name for f in cd.cacheFields], len(cd.cacheHierarchies or []),
            cd.tupleCache.entries.count, len(cd.calculatedMembers or []))


def main(argv):
    tool = argv[1]
    try:
        import openpyxl  # noqa: F401
    except ImportError:
        print("openpyxl missing" + ("" if os.environ.get("CI") else " (skipped)"))
        return 1 if os.environ.get("CI") else 77
    from openpyxl.xml.functions import tostring
    failed = False
    with tempfile.TemporaryDirectory() as tmp:
        for kind, root in (("definition", definition()), ("records", records())):
            src, out = os.path.join(tmp, kind + ".xml"), os.path.join(tmp, kind + ".out.xml")
            with open(src, "wb") as h:
                h.write(tostring(root))
            r = subprocess.run([tool, src, "-o", out], capture_output=True, text=True)
            if r.returncode != 0 or "report" in r.stdout:
                print(f"{kind}: pivotcache said {r.stdout} {r.stderr}")
                failed = True
                continue
            d = xmlcanon.compare(src, out)
            if d:
                print(f"{kind}: differs: {d}")
                failed = True
            elif view(src, kind) != view(out, kind):
                print(f"{kind}: openpyxl reads {view(out, kind)}, not {view(src, kind)}")
                failed = True
            else:
                print(f"{kind}: equal, openpyxl reads it alike")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
