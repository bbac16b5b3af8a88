// Memory and file streams.
#include "platform/rtl/Streams.h"
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "tests/platform/rtl/TempDir.h"

#include <gtest/gtest.h>

using namespace rtl;

namespace {

// Checks that memory and file streams share one way of reading, writing, seeking and copying. Both
// keep a position that reads and writes advance, and the tests follow it through short reads, gaps
// and copies between the two kinds.
TEST(Streams, MemoryStreamReadWriteSeek) {
    TMemoryStream m;
    m.WriteString("hello world");
    EXPECT_EQ(m.Size(), 11);
    EXPECT_EQ(m.Position(), 11);
    m.Seek(-5, TSeekOrigin::soEnd);
    char buf[8] = {};
    EXPECT_EQ(m.Read(buf, 8), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    // At the end Read returns 0, whereas ReadBuffer must deliver the full count and throws.
    EXPECT_EQ(m.Read(buf, 8), 0u);
    EXPECT_THROW(m.ReadBuffer(buf, 1), Exception);
    m.SetPosition(20); // writing past the end fills with zero bytes
    m.WriteString("!");
    // Bytes 11 to 19 are the nine zeros of the gap, and the '!' lands at 20.
    EXPECT_EQ(m.DataString(), std::string("hello world") + std::string(9, '\0') + "!");
    EXPECT_THROW(m.Seek(-1, TSeekOrigin::soBeginning), Exception);
    m.SetSize(5);
    EXPECT_EQ(m.DataString(), "hello");
    // Shrinking pulls the position back from 21 to the new end.
    EXPECT_EQ(m.Position(), 5);
}

TEST(Streams, CopyAndFiles) {
    rtl_test::TempDir dir;
    TMemoryStream src(std::string("0123456789"));
    TMemoryStream dst;
    src.SetPosition(7);
    EXPECT_EQ(dst.CopyFrom(src, 0), 10); // 0 copies everything from the start
    src.SetPosition(2);
    dst.CopyFrom(src, 3);
    EXPECT_EQ(dst.DataString(), "0123456789234");
    EXPECT_THROW(dst.CopyFrom(src, 99), Exception);

    dst.SaveToFile(dir.File("m.bin"));
    {
        TFileStream f(dir.File("m.bin"), TFileStream::fmOpenReadWrite);
        EXPECT_EQ(f.Size(), 13);
        f.Seek(0, TSeekOrigin::soEnd);
        f.WriteString("xy");
        TMemoryStream back;
        // The file stands at its end after the write, yet the whole of it is loaded.
        back.LoadFromStream(f);
        EXPECT_EQ(back.DataString(), "0123456789234xy");
    }
    {
        TFileStream f(dir.File("new.bin"), TFileStream::fmCreate);
        f.CopyFrom(src, 0);
    }
    TMemoryStream loaded;
    loaded.LoadFromFile(dir.File("new.bin"));
    EXPECT_EQ(loaded.DataString(), "0123456789");
    EXPECT_EQ(loaded.Position(), 0);
    EXPECT_THROW(TFileStream(dir.File("none"), TFileStream::fmOpenRead), Exception);
    EXPECT_THROW(loaded.LoadFromFile(dir.File("none")), Exception);
}

} // namespace
