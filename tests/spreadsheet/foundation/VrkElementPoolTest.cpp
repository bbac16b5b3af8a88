// The element pool under the schema elements, and the small holders of texts: elements of
// every size keep their bytes until freed, whichever thread frees them; an enumeration text
// and kept mc:AlternateContent copy deeply; a text attribute keeps its text in every form.
#include "spreadsheet/foundation/vrkRuntime.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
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

// A text attribute in each of its forms (empty, in the word, in a pool block, on the heap) reads
// back as assigned, zero-terminated, copies deeply, moves, and may be assigned a part of itself.
TEST(VrkText, KeepsEveryTextInEachForm) {
    const std::string kTexts[] = {
        "",
        "a",
        "sv-SE",                                // fits the word
        std::string("n\0l", 3),                 // a zero byte inside
        "rId100",                               // the longest in the word
        "Shape 1",                              // the shortest in a block
        std::string(300, 'x'),                  // a block
        std::string(kVrkPoolLargest + 10, 'y'), // from the heap
    };
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text.size());
        TVrkText t;
        t = text;
        EXPECT_EQ(t.empty(), text.empty());
        EXPECT_EQ(t.size(), text.size());
        EXPECT_EQ(std::string_view(t), text);
        EXPECT_EQ(t.c_str()[text.size()], '\0');
        EXPECT_EQ(std::string(t), text);
        EXPECT_TRUE(t == text);

        TVrkText copy = t;
        TVrkText moved = std::move(copy);
        t.clear();
        EXPECT_TRUE(t.empty());
        EXPECT_EQ(moved.view(), text);
        EXPECT_TRUE(copy.empty());
        // Every other form over this one, then back; a part of itself last.
        for (const std::string& other : kTexts) {
            t = text;
            t = other;
            EXPECT_EQ(t.view(), other);
        }
        t = text;
        t = t.view().substr(text.size() / 2);
        EXPECT_EQ(t.view(), text.substr(text.size() / 2));
        t = t.view().substr(0, t.size() > 0 ? t.size() - 1 : 0);
        EXPECT_EQ(t.view(),
                  text.substr(text.size() / 2, (text.size() + 1) / 2 - (text.size() > 0)));
    }
    TVrkText join("Picture");
    EXPECT_EQ("a " + join + "!", "a Picture!");
}
