// pivotpart [--rules] [--enumerate] IN.xlsx OUT.xlsx | pivotpart --dump IN.xlsx
// pivotpart --part IN.xml OUT.xml
// Loads every pivot cache of the package (its id from the workbook part's pivotCaches) with its
// records and every sheet's pivot tables through the part collections, links each table to the
// cache its cacheId names, and writes every pivot part back through the collections, keeping
// the other parts as they are. A table whose cacheId names no cache is left unlinked (its part
// kept as read) with a warning. --enumerate numbers the caches by position first (the
// workbook part's cache ids follow). --rules reads every element through the element rules,
// none straight from the part's bytes, to compare both readings. --part reads one pivot table
// part and writes it back.
// --dump prints per table its cache, location, fields, axes,
// data fields and the value each row and column item shows. Reports of the reads go to stderr.
#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/schema/pivot/PivotCollections.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace pivot;

namespace {

// The workbook part's pivotCache elements: cache id and relationship id.
class TPivotCacheList : public TVrkReadXML {
public:
    struct TEntry {
        // Stays -1 when the element has no cacheId attribute, as RId stays empty without a
        // relationship id.
        int CacheId;
        std::string RId;
    };
    std::vector<TEntry> Entries;

    void BeginTag() override {
        if (TagView() != "pivotCache") return;
        TEntry e{-1, {}};
        TVrkXMLAttributeList& attrs = Attributes();
        for (int i = 0; i < attrs.Count(); ++i) {
            const std::string& name = attrs.GetAttributes(i);
            // The relationship id is taken under any prefix, but a prefix is required. In "r:id"
            // the colon is at 1 and the size is 4 = 1 + 3, so it matches; "r:idx" has size 5 and a
            // bare "id" has no colon, so neither does.
            std::size_t colon = name.find(':');
            if (name == "cacheId")
                e.CacheId = VrkStrToInt(attrs.GetValues(i));
            else if (colon != std::string::npos && name.compare(colon + 1, 2, "id") == 0 &&
                     name.size() == colon + 3)
                e.RId = attrs.GetValues(i);
        }
        Entries.push_back(std::move(e));
    }
};

void Report(TVrkPErrors* AErrors, const std::string& APart) {
    std::fprintf(stderr, "%s: %s\n", APart.c_str(), AErrors->LastErrorText().c_str());
}

// A pivot part read from the package: where it is written back.
struct TTablePart {
    std::string Entry;
    // Not owned: it points into the collection held by TPackage::Sheets, and Index is the table's
    // position in that collection.
    TCT_pivotTableDefinitions* Sheet;
    int Index;
};

struct TPackage {
    TZipReader Zip;
    TOPC_XLSX Opc;
    TCT_PivotCacheDefinitions Caches;
    // Both lists grow by one entry for each cache that loads, so index i here and in Caches means
    // the same cache.
    std::vector<std::string> CacheEntries, RecordEntries; // by cache position ("" none)
    std::string WorkbookEntry;
    // The collections are held by pointer so that their addresses survive growth of the vector;
    // Tables relies on that. Their tables point to caches in Caches, which is declared earlier and
    // therefore destroyed later.
    std::vector<std::pair<std::string, std::unique_ptr<TCT_pivotTableDefinitions>>> Sheets;
    std::vector<TTablePart> Tables;
    bool DirectReading = true;

    // Throws when the package has no such entry, so Load checks Zip.Find first for parts whose
    // absence it tolerates.
    std::string Bytes(const std::string& AEntry) {
        int i = Zip.Find(AEntry);
        if (i < 0) throw rtl::Exception("missing part " + AEntry);
        return Zip.Read(i);
    }
    void Load(const std::string& APath);
};

// Caches are read before the sheets because each table looks its cache up by id as soon as it is
// read. Nothing is cleared first, so a TPackage is meant for one Load.
void TPackage::Load(const std::string& APath) {
    rtl::TMemoryStream file;
    file.LoadFromFile(APath);
    std::string bytes(file.Memory(), static_cast<std::size_t>(file.Size()));
    // The same bytes are opened twice: Zip gives the contents of entries by name, Opc the
    // relationships that lead from the workbook to caches, sheets and tables.
    Zip.Open(bytes);
    rtl::TMemoryStream pkg(bytes);
    Opc.OpenRead(pkg);
    TOPCItem* wb = Opc.Workbook();
    TPivotCacheList list;
    WorkbookEntry = wb->AbsoluteTarget();
    // Has to precede the first cache read. The table collections have readers of their own, which
    // get the same setting below.
    Caches.FOwner.Reader().SetDirectReading(DirectReading);
    {
        rtl::TMemoryStream wbBytes(Bytes(WorkbookEntry));
        list.LoadFromStream(&wbBytes);
    }
    for (const auto& e : list.Entries) {
        TOPCItem* item = e.RId.empty() ? nullptr : wb->Find(e.RId);
        // An external target has no bytes in the package, so it is treated like a missing part. A
        // skipped entry takes no position in Caches: if the first of three is skipped, the second
        // gets position 0.
        if (!item || item->TargetMode() != otmInternal || Zip.Find(item->AbsoluteTarget()) < 0) {
            std::fprintf(stderr, "warning: pivot cache %d: no part\n", e.CacheId);
            continue;
        }
        std::string entry = item->AbsoluteTarget();
        rtl::TMemoryStream in(Bytes(entry));
        TCT_pivotCacheDefinition* cache =
            Caches.LoadFromStream(in, [&](TVrkPErrors* AErrors) { Report(AErrors, entry); });
        if (!cache) {
            std::fprintf(stderr, "warning: %s: not a pivot cache definition\n", entry.c_str());
            continue;
        }
        // The id comes from the workbook's list, not from the cache part, and must be set before
        // any table searches for it.
        cache->FCacheId = e.CacheId;
        CacheEntries.push_back(entry);
        // An empty place is added at once to keep the lists in step; it gets its name only after
        // the records have been read. If it stays empty, Write saves no records for this cache and
        // any such part is copied as it was.
        RecordEntries.emplace_back();
        TOPCItem* rec = cache->FR_Id.empty() ? nullptr : item->Find(cache->FR_Id);
        if (rec && rec->TargetMode() == otmInternal && Zip.Find(rec->AbsoluteTarget()) >= 0) {
            std::string recEntry = rec->AbsoluteTarget();
            rtl::TMemoryStream rin(Bytes(recEntry));
            // Count() - 1 is the cache just loaded, so the records have to be read before the next
            // cache is added.
            Caches.RecordsLoadFromStream(rin, Caches.Count() - 1,
                                         [&](TVrkPErrors* AErrors) { Report(AErrors, recEntry); });
            RecordEntries.back() = recEntry;
        }
    }
    for (int i = 0; i < wb->Count(); ++i) {
        TOPCItem* sheet = wb->GetItems(i);
        // The type is compared as well as the target mode because the workbook's relationships
        // also lead to parts that are not worksheets, the caches among them.
        if (sheet->TargetMode() != otmInternal || sheet->Type_() != opc::RType("worksheet"))
            continue;
        auto tables = std::make_unique<TCT_pivotTableDefinitions>();
        tables->FOwner.Reader().SetDirectReading(DirectReading);
        for (int j = 0; j < sheet->Count(); ++j) {
            TOPCItem* part = sheet->GetItems(j);
            if (part->TargetMode() != otmInternal || part->Type_() != opc::RType("pivotTable"))
                continue;
            std::string entry = part->AbsoluteTarget();
            // A relationship to an absent entry is passed over without a warning, and the table
            // does not appear in Tables.
            if (Zip.Find(entry) < 0) continue;
            rtl::TMemoryStream in(Bytes(entry));
            TCT_pivotTableDefinition* table =
                tables->LoadFromStream(in, [&](TVrkPErrors* AErrors) { Report(AErrors, entry); });
            if (!table) {
                std::fprintf(stderr, "warning: %s: not a pivot table\n", entry.c_str());
                continue;
            }
            // Linked by its cache id; the cache counts one more user.
            table->FCache = Caches.Find(static_cast<int>(table->FCacheId));
            if (table->FCache)
                table->FCache->Use();
            else
                std::fprintf(stderr, "warning: %s: table \"%s\" names no cache (cacheId %u)\n",
                             entry.c_str(), table->FName.c_str(), table->FCacheId);
            // The raw pointer stays valid when the unique_ptr is moved into Sheets below, since
            // the move does not relocate the collection itself.
            Tables.push_back({entry, tables.get(), tables->Count() - 1});
        }
        Sheets.emplace_back(sheet->AbsoluteTarget(), std::move(tables));
    }
}

std::string Saved(const std::function<void(rtl::TStream&)>& AWrite) {
    rtl::TMemoryStream out;
    AWrite(out);
    return std::string(out.Memory(), static_cast<std::size_t>(out.Size()));
}

// The workbook part with each pivotCache's cacheId replaced through AIds (old id -> new id).
std::string Renumbered(std::string AXml, const std::map<int, int>& AIds) {
    // The step of 10 is the length of "pivotCache". It also applies after a continue, so the
    // search always moves on, and a replacement changes only text behind the name just found.
    for (std::size_t p = 0; (p = AXml.find("pivotCache", p)) != std::string::npos; p += 10) {
        // A start tag <pivotCache or <prefix:pivotCache followed by a blank.
        std::size_t lt = AXml.rfind('<', p);
        // A blank, '>' or '/' between the last '<' and the name means it is not the name of a
        // start tag: "</pivotCache>" fails on its slash, an attribute value on the blank before
        // it. The character after the name rules out "<pivotCaches>".
        if (lt == std::string::npos || AXml.find_first_of(" >/", lt) < p ||
            (AXml[p + 10] != ' ' && AXml[p + 10] != '\t' && AXml[p + 10] != '\n'))
            continue;
        std::size_t end = AXml.find('>', p);
        std::size_t a = AXml.find("cacheId=\"", p);
        // A cacheId found beyond this tag's '>' belongs to a later element and must not be changed
        // here.
        if (a == std::string::npos || a > end) continue;
        // Skips the 9 characters of cacheId=" so that a to q covers just the digits.
        a += 9;
        std::size_t q = AXml.find('"', a);
        auto id = AIds.find(VrkStrToInt(AXml.substr(a, q - a)));
        // Each tag is looked up by its old id and replaced once, so exchanged ids do not collide:
        // with 1 -> 0 and 0 -> 1, "1" becomes "0" and is not looked at again. An id that is not in
        // the map stays.
        if (id != AIds.end()) AXml.replace(a, q - a, std::to_string(id->second));
    }
    return AXml;
}

int Write(TPackage& APkg, const std::string& AOut, bool AEnumerate) {
    // Entry name to new contents. Everything is built in memory and the output is saved last, so
    // an exception on the way leaves AOut untouched.
    std::map<std::string, std::string> written;
    if (AEnumerate) {
        // The old ids have to be collected before Enumerate changes them. Caches with ids 7 and 3,
        // in that order, give 7 -> 0 and 3 -> 1.
        std::map<int, int> ids;
        for (int i = 0; i < APkg.Caches.Count(); ++i)
            ids[APkg.Caches[i]->FCacheId] = i;
        APkg.Caches.Enumerate();
        written[APkg.WorkbookEntry] = Renumbered(APkg.Bytes(APkg.WorkbookEntry), ids);
    }
    for (int i = 0; i < APkg.Caches.Count(); ++i) {
        written[APkg.CacheEntries[i]] =
            Saved([&](rtl::TStream& s) { APkg.Caches.SaveToStream(s, i); });
        if (!APkg.RecordEntries[i].empty())
            written[APkg.RecordEntries[i]] =
                Saved([&](rtl::TStream& s) { APkg.Caches.RecordsSaveToStream(s, i); });
    }
    for (const TTablePart& t : APkg.Tables) {
        // A table without its cache keeps its part as read.
        if (!t.Sheet->GetItems(t.Index)->FCache) continue;
        written[t.Entry] =
            Saved([&](rtl::TStream& s) { t.Sheet->SaveToStream(s, t.Index, nullptr); });
    }
    TZipWriter zip;
    // The source archive drives the loop, so entry names and their order are kept and only
    // contents differ. The relationships, copied as they are, therefore still find their parts.
    for (int i = 0; i < APkg.Zip.Count(); ++i) {
        const std::string& name = APkg.Zip.Name(i);
        auto w = written.find(name);
        zip.Add(name, w != written.end() ? w->second : APkg.Zip.Read(i));
    }
    rtl::TMemoryStream(zip.Finish()).SaveToFile(AOut);
    std::printf("%d caches, %zu tables written\n", APkg.Caches.Count(), APkg.Tables.size());
    return 0;
}

std::string ValueText(const xls::TXLSSharedItemsValue* AValue) {
    // A null value is printed as a word, so the item keeps its place in the list.
    if (!AValue) return "none";
    return AValue->GetAsIdString();
}

// Keeps an absent value distinct from 0, which is a valid index.
std::string Opt(const std::optional<std::int32_t>& AValue) {
    return AValue ? std::to_string(*AValue) : "unset";
}

// One routine serves both axes: AGet is the table's row or column getter, called with the item's
// position in AItems. A table without items on the axis prints no line.
void DumpItems(const char* AAxis, const TCT_RowColItems* AItems,
               xls::TXLSSharedItemsValue* (TCT_pivotTableDefinition::*AGet)(int) const,
               const TCT_pivotTableDefinition& ATable) {
    if (!AItems) return;
    std::printf("  %s items %d:", AAxis, AItems->Count());
    for (int i = 0; i < AItems->Count(); ++i)
        std::printf(" [%s]", ValueText((ATable.*AGet)(i)).c_str());
    std::printf("\n");
}

int Dump(TPackage& APkg) {
    for (const TTablePart& t : APkg.Tables) {
        const TCT_pivotTableDefinition& d = *t.Sheet->GetItems(t.Index);
        std::printf("table \"%s\" %s\n", d.FName.c_str(), t.Entry.c_str());
        if (d.FCache)
            std::printf("  cache %d, %d fields, %d records\n", d.FCache->FCacheId,
                        d.FCache->FCacheFields.Count(), d.FCache->FRecords.Count());
        else
            std::printf("  cache none (cacheId %u)\n", d.FCacheId);
        if (d.FLocation) std::printf("  location %s\n", d.FLocation->FRef.c_str());
        if (d.FPivotFields) {
            std::printf("  fields %d:", d.FPivotFields->Count());
            for (int i = 0; i < d.FPivotFields->Count(); ++i) {
                const TCT_PivotField& f = *d.FPivotFields->GetItems(i);
                std::string name = f.FName;
                // A field without a name of its own borrows that of the cache field at the same
                // position. Without a linked cache, or past its last field, the name is printed
                // empty.
                if (name.empty() && d.FCache && i < d.FCache->FCacheFields.Count())
                    name = d.FCache->FCacheFields.GetItems(i)->FName;
                // Only values below 4 index StrTST_Axis; for others the name stands alone. The
                // temporary string lives until printf returns, so its c_str() may be passed.
                std::printf(" \"%s\"%s", name.c_str(),
                            f.FAxis < 4 ? (std::string("/") + StrTST_Axis[f.FAxis]).c_str() : "");
            }
            std::printf("\n");
        }
        for (auto [axis, fields] :
             {std::pair{"row", d.FRowFields.get()}, std::pair{"col", d.FColFields.get()}}) {
            if (!fields) continue;
            std::printf("  %s fields:", axis);
            for (int i = 0; i < fields->Count(); ++i)
                std::printf(" %s", Opt(fields->GetItems(i)->FX).c_str());
            std::printf("\n");
        }
        if (d.FPageFields) {
            std::printf("  page fields:");
            for (int i = 0; i < d.FPageFields->Count(); ++i)
                std::printf(" %s", Opt(d.FPageFields->GetItems(i)->FFld).c_str());
            std::printf("\n");
        }
        if (d.FDataFields)
            for (int i = 0; i < d.FDataFields->Count(); ++i) {
                const TCT_DataField& f = *d.FDataFields->GetItems(i);
                // An empty subtotal is shown as "sum", the function that applies when the
                // attribute is left out.
                std::printf("  data field \"%s\" fld %s %s\n", f.FName.c_str(),
                            f.FFld ? std::to_string(*f.FFld).c_str() : "unset",
                            f.FSubtotal.empty() ? "sum" : f.FSubtotal.c_str());
            }
        DumpItems("row", d.FRowItems.get(), &TCT_pivotTableDefinition::GetRowItemValue, d);
        DumpItems("col", d.FColItems.get(), &TCT_pivotTableDefinition::GetColItemValue, d);
    }
    return 0;
}

} // namespace

// One pivot table part read and written back, the reports on stderr.
int Part(const std::string& AIn, const std::string& AOut) {
    rtl::TMemoryStream in;
    in.LoadFromFile(AIn);
    TCT_pivotTableDefinitions tables;
    TCT_pivotTableDefinition* table =
        tables.LoadFromStream(in, [&](TVrkPErrors* AErrors) { Report(AErrors, AIn); });
    if (!table) throw rtl::Exception(AIn + ": not a pivot table part");
    rtl::TMemoryStream out;
    // The collection is new, so the table just read is at position 0. The output file is opened
    // only once the part has been written to memory.
    tables.SaveToStream(out, 0, nullptr);
    out.SaveToFile(AOut);
    return 0;
}

int main(int argc, char** argv) {
    bool direct = true;
    if (argc > 1 && std::strcmp(argv[1], "--rules") == 0) {
        direct = false;
        // Shifting the arguments lets the tests below count as if --rules had not been given:
        // "--rules --enumerate A B" goes from argc 5 to 4. It is recognised only as the first
        // argument.
        --argc;
        ++argv;
    }
    try {
        if (argc == 4 && std::strcmp(argv[1], "--part") == 0) return Part(argv[2], argv[3]);
        if (argc == 4 && std::strcmp(argv[1], "--enumerate") == 0) {
            TPackage pkg;
            pkg.DirectReading = direct;
            pkg.Load(argv[2]);
            return Write(pkg, argv[3], true);
        }
        // Must be tested before the plain form, which also has argc 3 and would take "--dump" as
        // the input file.
        if (argc == 3 && std::strcmp(argv[1], "--dump") == 0) {
            TPackage pkg;
            pkg.Load(argv[2]);
            return Dump(pkg);
        }
        if (argc == 3) {
            TPackage pkg;
            pkg.DirectReading = direct;
            pkg.Load(argv[1]);
            return Write(pkg, argv[2], false);
        }
        std::fprintf(stderr, "usage: pivotpart [--rules] [--enumerate] IN.xlsx OUT.xlsx | "
                             "pivotpart --dump IN.xlsx | "
                             "pivotpart --part IN.xml OUT.xml\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pivotpart: %s\n", e.what());
        return 1;
    }
}
