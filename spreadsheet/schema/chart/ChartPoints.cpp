// The packed points of a chart's data caches, and the caches reading and writing them through
// their one reused point element.
#include "spreadsheet/schema/chart/ChartPoints.h"

#include "spreadsheet/foundation/vrkDirectScan.h"
#include "spreadsheet/schema/chart/vrkParseChart.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace chart {

std::string_view TChartPoints::FormatCode(int AIndex) const {
    auto it = std::lower_bound(FFormats.begin(), FFormats.end(), AIndex,
                               [](const auto& AItem, int AAt) { return AItem.first < AAt; });
    return it != FFormats.end() && it->first == AIndex ? std::string_view(it->second)
                                                       : std::string_view();
}

void TChartPoints::Push(std::optional<std::uint32_t> AIdx, std::string_view AV, std::uint8_t ARd) {
    TPoint p;
    p.Start = FPool.size();
    p.Len = static_cast<std::uint32_t>(AV.size());
    p.Idx = AIdx.value_or(0);
    p.HasIdx = AIdx.has_value();
    p.Rd = ARd;
    FPool.append(AV);
    FPoints.push_back(p);
}

void TChartPoints::Add(std::uint32_t AIdx, std::string_view AV) {
    Push(AIdx, AV, 0);
}

namespace {

// The flag bits of a point element: idx and c:v read, spaces kept in c:v (TCT_NumVal has
// formatCode between them).
template <class TVal> constexpr bool kHasFormat = requires(TVal APoint) {
    APoint.FFormatCode;
};
template <class TVal> constexpr int kVRead = kHasFormat<TVal> ? 2 : 1;
template <class TVal> constexpr int kVSpace = kVRead<TVal> + 1;

// The write event the caches set themselves: it hands the points over one at a time. While
// Writer is set (during the cache's Write), runs of plain points are laid out straight into the
// writer, each as the element would write it, and only the others go through the element.
template <class TData> struct TWritePoints {
    using TVal = decltype(TData::FPt);
    TData* Data;
    TVrkWriteXML* Writer = nullptr;
    std::string Block; // laid-out points not yet handed to the writer

    // A point written as '<c:pt idx="N" >' CR '<c:v>' text '</c:v>' CR '</c:pt>' CR: an idx,
    // a value text, and neither a format code nor xml:space.
    bool Plain(const TChartPoints& APoints, int AIndex, std::uint8_t ARd) const {
        if (!APoints.Idx(AIndex) || APoints.V(AIndex).empty() || (ARd & (1u << kVSpace<TVal>)))
            return false;
        if constexpr (kHasFormat<TVal>)
            if ((ARd & 2u) || !APoints.FormatCode(AIndex).empty()) return false;
        if (ARd & (1u << kVRead<TVal>)) return true;
        // Made by code: a value with blanks at either end is written with xml:space.
        const std::string_view v = APoints.V(AIndex);
        auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        return !ws(v.front()) && !ws(v.back());
    }

    void operator()(void* APoint, bool& AMore) {
        const TChartPoints& points = Data->FPoints;
        int& at = Data->FWriteAt;
        if (Writer) {
            constexpr std::size_t kBlock = 16u << 10;
            for (; at < points.Count() && Plain(points, at, points.Rd(at)); ++at) {
                char digits[16];
                auto r = std::to_chars(digits, digits + sizeof digits, *points.Idx(at));
                Block.append("<c:pt idx=\"").append(digits, r.ptr).append("\" >\r<c:v>");
                XmlEscape(Block, points.V(at), false);
                Block.append("</c:v>\r</c:pt>\r");
                if (Block.size() >= kBlock) Flush();
            }
            Flush(); // before the next point goes through the writer itself
        }
        AMore = at < points.Count();
        if (AMore) points.Get(at++, *static_cast<TVal*>(APoint));
    }
    void Flush() {
        if (!Block.empty()) Writer->WriteLaidOut(Block);
        Block.clear();
    }
};

// The caches' events: a point read goes into the store; writing asks the store for the next.
// An event set by the cache's user is left as it is.
template <class TData> void HookPoints(TData& AData) {
    if (!AData.FOnReadPt)
        AData.FOnReadPt = [&AData](TVRKBase* APoint) {
            AData.FPoints.AddRead(*static_cast<decltype(&AData.FPt)>(APoint));
        };
    if (AData.FPoints.Count() == 0)
        AData.FOnWritePt = nullptr;
    else if (!AData.FOnWritePt)
        AData.FOnWritePt = TWritePoints<TData>{&AData, nullptr, {}};
}

// The cache's Write: the points' own event lays out the plain ones while the writer is set.
template <class TData> void WritePoints(const TData& AData, TVrkWriteXML& AWriter) {
    auto& data = const_cast<TData&>(AData); // the events and the write position only
    HookPoints(data);
    data.FWriteAt = 0;
    auto* direct = data.FOnWritePt.template target<TWritePoints<TData>>();
    struct TUnset {
        TWritePoints<TData>* Direct;
        ~TUnset() {
            if (Direct) Direct->Writer = nullptr;
        }
    } unset{direct};
    if (direct) direct->Writer = &AWriter;
    data.WriteGenerated(AWriter);
}

// A plain point: the pt start tag, at most one c:v without attributes, nothing else but
// character data between them.
struct TDirectPt {
    TVrkDirectTag Pt, V;
    std::string_view Text;
    bool HasV;
};

// The whole point at p ('<'), or nullptr when it is not a plain one or the data ends first. A
// text that needs decoding is decoded into AScratch.
const char* ScanPt(const char* p, const char* end, std::string_view APrefix, TDirectPt& APt,
                   std::string& AScratch) {
    if (!VrkIsDirectName(p + 1, end, APrefix, "pt")) return nullptr;
    p = VrkScanDirectTag(p + 3 + APrefix.size(), end, APt.Pt);
    if (!p) return nullptr;
    APt.HasV = false;
    APt.Text = {};
    if (APt.Pt.Empty) return p;
    for (;;) {
        const auto* lt = static_cast<const char*>(std::memchr(p, '<', end - p));
        if (!lt || lt + 1 >= end) return nullptr;
        if (lt[1] == '/') return VrkScanDirectEnd(lt, end, APrefix, "pt");
        if (APt.HasV || !VrkIsDirectName(lt + 1, end, APrefix, "v")) return nullptr;
        p = VrkScanDirectTag(lt + 2 + APrefix.size(), end, APt.V);
        if (!p || APt.V.Count > 0) return nullptr;
        if (!APt.V.Empty) {
            p = VrkScanDirectText(p, end, APrefix, "v", APt.Text, AScratch);
            if (!p) return nullptr;
        }
        APt.HasV = true;
    }
}

// Plain points are read here as the rules would read them: the reused point cleared and marked
// read, its attributes through its own ReadAttributes (which reports what it does not know),
// the value as its HandleElement sets it, and OnReadPt through AfterTag. Anything else (a
// comment, an extension, a point the buffer cuts off) is left to the rules.
// APtChild: the point's place among the cache's children, for FLastChild.
template <class TData>
const char* ReadPoints(TData& AData, int APtChild, TVRKReader& AReader, const char* p,
                       const char* end) {
    using TVal = decltype(TData::FPt);
    // The point and its c:v open two more elements below the cache.
    if (AReader.OpenDepth() + 1 >= TVrkReadXML::kMaxDepth) return p;
    // The cache's prefix: points under it, declaring nothing, are in its namespace.
    std::string_view prefix = AReader.OpenName();
    const std::size_t colon = prefix.rfind(':');
    prefix = colon == std::string_view::npos ? std::string_view() : prefix.substr(0, colon + 1);
    HookPoints(AData);
    TDirectPt pt;
    while (p < end && !AReader.Aborted() && !AReader.StopRequested()) {
        if (*p != '<') { // character data between points
            p = static_cast<const char*>(std::memchr(p, '<', end - p));
            if (!p) return end;
        }
        const char* next = ScanPt(p, end, prefix, pt, AData.FDirectText);
        if (!next) return p;
        AData.FLastChild = static_cast<std::uint8_t>(APtChild);
        AData.FPt.Clear();
        AData.FPt.SetRead();
        if (pt.Pt.Count > 0) {
            VrkGiveDirectAttributes(AReader, pt.Pt);
            AData.FPt.ReadAttributes(AReader);
        }
        if (pt.HasV) {
            AData.FPt.FV = pt.Text;
            AData.FPt.FRd.set(kVRead<TVal>);
        }
        AData.AfterTag(AReader);
        p = next;
    }
    return p;
}

} // namespace

int TCT_NumData::CheckAssigned() {
    HookPoints(*this);
    return CheckAssignedGenerated();
}

TVRKBase* TCT_NumData::HandleElement(TVRKReader& AReader) {
    HookPoints(*this);
    return HandleElementGenerated(AReader);
}

void TCT_NumData::Write(TVrkWriteXML& AWriter) const {
    WritePoints(*this, AWriter);
}

const char* TCT_NumData::ReadDirect(TVRKReader& AReader, const char* p, const char* end) {
    return ReadPoints(*this, 3, AReader, p, end); // c:pt: the third child
}

int TCT_StrData::CheckAssigned() {
    HookPoints(*this);
    return CheckAssignedGenerated();
}

TVRKBase* TCT_StrData::HandleElement(TVRKReader& AReader) {
    HookPoints(*this);
    return HandleElementGenerated(AReader);
}

void TCT_StrData::Write(TVrkWriteXML& AWriter) const {
    WritePoints(*this, AWriter);
}

const char* TCT_StrData::ReadDirect(TVRKReader& AReader, const char* p, const char* end) {
    return ReadPoints(*this, 2, AReader, p, end); // c:pt: the second child
}

} // namespace chart
