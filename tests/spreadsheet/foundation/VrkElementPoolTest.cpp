// The element pool under the schema elements, and the small holders of rare texts: elements of
// every size keep their bytes until freed, whichever thread frees them; an enumeration text
// and kept mc:AlternateContent copy deeply.
#include "spreadsheet/foundation/vrkRuntime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// An element with N bytes of its own, filled with a pattern of its number.
template <std::size_t N> struct TSized : TVRKBase {
    explicit TSized(int ANumber) : TVRKBase(nullptr, 0, 0), Number(ANumber) {
        for (std::size_t i = 0; i < N; ++i)
            Bytes[i] = static_cast<unsigned char>(ANumber + i);
    }
    bool Intact() const {
        for (std::size_t i = 0; i < N; ++i)
            if (Bytes[i] != static_cast<unsigned char>(Number + i)) return false;
        return true;
    }
    int Number;
    unsigned char Bytes[N];
};

// Checks an element's pattern through the virtual function a kind of each size gives.
struct TAny {
    std::unique_ptr<TVRKBase> Element;
    bool (*Intact)(const TVRKBase&);
};

template <std::size_t N> TAny Make(int ANumber) {
    return {std::make_unique<TSized<N>>(ANumber), [](const TVRKBase& AElement) {
                return static_cast<const TSized<N>&>(AElement).Intact();
            }};
}

TAny MakeOfKind(int ANumber) {
    switch (ANumber % 5) {
    case 0:
        return Make<1>(ANumber);
    case 1:
        return Make<40>(ANumber);
    case 2:
        return Make<300>(ANumber);
    case 3:
        return Make<kVrkPoolLargest - 100>(ANumber); // the largest blocks the pool cuts
    default:
        return Make<kVrkPoolLargest + 100>(ANumber); // from the heap
    }
}

} // namespace

// Chunks fill and are given back while elements made before and after them live on; elements
// freed by another thread than the one that made them (which goes on making more) leave the
// others whole.
TEST(VrkElementPool, ElementsKeepTheirBytesAcrossChunksAndThreads) {
    constexpr int kCount = 20000; // many 64 KB chunks
    std::vector<TAny> made;
    for (int i = 0; i < kCount; ++i) {
        made.push_back(MakeOfKind(i));
        auto at = reinterpret_cast<std::uintptr_t>(made.back().Element.get());
        ASSERT_EQ(at % alignof(void*), 0u) << i; // all an element needs
    }
    // Every other element freed here, early.
    for (int i = 0; i < kCount; i += 2)
        made[i].Element.reset();
    std::vector<TAny> second;
    std::thread other([&] {
        for (int i = 1; i < kCount; i += 2) {
            EXPECT_TRUE(made[i].Intact(*made[i].Element)) << i;
            made[i].Element.reset();
            second.push_back(MakeOfKind(kCount + i));
        }
    });
    other.join();
    for (const TAny& a : second)
        EXPECT_TRUE(a.Intact(*a.Element));
    second.clear(); // made on the other thread, freed here
    TAny last = MakeOfKind(3);
    EXPECT_TRUE(last.Intact(*last.Element));
}

TEST(VrkElementPool, RareTextsCopyDeeply) {
    TVrkOtherText a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a, "");
    a = std::string_view("darkBlue");
    TVrkOtherText b = a;
    a.assign("navy");
    EXPECT_EQ(b, "darkBlue");
    EXPECT_EQ(a, "navy");
    a = std::string_view();
    EXPECT_TRUE(a.empty());

    TVrkAlternates list;
    *list.Add(0) = "<first/>";
    *list.Add(2) = "<second/>";
    TVrkAlternates copy = list;
    list.clear();
    EXPECT_EQ(list.size(), 0u);
    ASSERT_EQ(copy.size(), 2u);
    rtl::TMemoryStream out;
    TVrkWriteXML w;
    w.SaveToStream(&out);
    copy.Write(w, 2);
    copy.Write(w, 1);
    w.Flush();
    EXPECT_NE(out.DataString().find("<second/>"), std::string::npos);
    EXPECT_EQ(out.DataString().find("<first/>"), std::string::npos);
}
