// The points of a chart's data cache or literal (c:pt of c:numCache, c:numLit, c:strCache,
// c:strLit) as a packed store: a cache can hold hundreds of thousands of points, and an element
// object per point costs several times the point's text. Each point is 24 bytes (its index,
// where its value text lies in one pooled string, the flags the element read) and its value
// text; the rare format code of a number point is kept aside. The cache reads its points through
// one reused element and writes them back through it, as read; plain points are read straight
// from the part's bytes and written laid out, with the same result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace chart {

class TChartPoints {
public:
    int Count() const { return static_cast<int>(FPoints.size()); }
    // The point's idx; none when it was read without one.
    std::optional<std::uint32_t> Idx(int AIndex) const {
        const TPoint& p = FPoints[static_cast<std::size_t>(AIndex)];
        return p.HasIdx ? std::optional<std::uint32_t>(p.Idx) : std::nullopt;
    }
    // The text of c:v ("" without one).
    std::string_view V(int AIndex) const {
        const TPoint& p = FPoints[static_cast<std::size_t>(AIndex)];
        return std::string_view(FPool).substr(p.Start, p.Len);
    }
    // The flags the point's element read (idx, formatCode, v, spaces in v).
    std::uint8_t Rd(int AIndex) const { return FPoints[static_cast<std::size_t>(AIndex)].Rd; }
    // A number point's formatCode attribute ("" for most points).
    std::string_view FormatCode(int AIndex) const;
    // A point made by code: its idx and value.
    void Add(std::uint32_t AIdx, std::string_view AV);
    void Clear() {
        FPoints.clear();
        FPool.clear();
        FFormats.clear();
    }
    // Bytes the store holds, for measuring.
    std::size_t ByteSize() const {
        return FPoints.capacity() * sizeof(TPoint) + FPool.capacity() + FFormats.size() * 40;
    }

    // The reused point element (TCT_NumVal, TCT_StrVal) just read, appended.
    template <class TVal> void AddRead(const TVal& APoint);
    // Point AIndex into the reused element, to be written.
    template <class TVal> void Get(int AIndex, TVal& APoint) const;

private:
    struct TPoint {
        std::uint64_t Start = 0; // of the value text in FPool
        std::uint32_t Len = 0;
        std::uint32_t Idx = 0;
        std::uint8_t Rd = 0; // the element's read flags (idx, formatCode, v, spaces in v)
        bool HasIdx = false;
    };
    void Push(std::optional<std::uint32_t> AIdx, std::string_view AV, std::uint8_t ARd);

    std::vector<TPoint> FPoints;
    std::string FPool;
    std::vector<std::pair<int, std::string>> FFormats; // point, format code; by point
};

template <class TVal> void TChartPoints::AddRead(const TVal& APoint) {
    Push(APoint.FIdx, APoint.FV, static_cast<std::uint8_t>(APoint.FRd.to_ulong()));
    if constexpr (requires { APoint.FFormatCode; })
        if (!APoint.FFormatCode.empty() || APoint.FRd.test(1))
            FFormats.emplace_back(Count() - 1, APoint.FFormatCode);
}

template <class TVal> void TChartPoints::Get(int AIndex, TVal& APoint) const {
    const TPoint& p = FPoints[static_cast<std::size_t>(AIndex)];
    APoint.FIdx = Idx(AIndex);
    APoint.FV = V(AIndex);
    APoint.FRd = decltype(APoint.FRd)(p.Rd);
    if constexpr (requires { APoint.FFormatCode; }) APoint.FFormatCode = FormatCode(AIndex);
}

} // namespace chart
