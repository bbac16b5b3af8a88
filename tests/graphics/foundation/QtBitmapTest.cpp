// The bitmap on QImage with the raw BMP reader, the timer and the clipboard (offscreen).
#include "graphics/foundation/QvGDIRawBMP.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "graphics/foundation/qt/QvGDIBitmap.h"
#include "graphics/foundation/qt/QvGDIClipboard.h"
#include "graphics/foundation/qt/QvGDITimer.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>

namespace {
// The function-local static builds one QGuiApplication on the first call, and later calls return
// that same object. argc and argv are static too, because QGuiApplication keeps referring to them
// for as long as it lives. The platform variable has to be set before the constructor runs, since
// the platform plugin is chosen there; a non-empty value from the environment wins.
QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "test_gfx_foundation";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

// Writes the low byte first, as BMP fields are stored: 24 becomes 18 00 in hex. The string is not
// grown, so at + 1 must already lie inside it.
void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A 2 x 2 BMP of 24 bits: rows of 6 pixel bytes and 2 padding bytes, bottom row first.
std::string Bmp2x2() {
    // 54 bytes are the 14-byte file header plus the 40-byte info header. Starting from zeros
    // leaves the fields not set below at 0, among them the compression field at offset 30.
    std::string s(54, '\0');
    s[0] = 'B';
    s[1] = 'M';
    Put32(s, 2, 54 + 16);
    // Offset 10 holds where the pixels start, here directly after the headers; offset 14 then
    // holds the size of the info header itself.
    Put32(s, 10, 54);
    Put32(s, 14, 40);
    Put32(s, 18, 2);  // width
    Put32(s, 22, 2);  // height
    Put16(s, 26, 1);  // planes
    Put16(s, 28, 24); // bits per pixel
    // Bottom row: blue, green; top row: red, white (bytes are B, G, R).
    s += std::string("\xFF\x00\x00\x00\xFF\x00\xAA\xBB", 8);
    // The length 8 is passed explicitly because this literal begins with a zero byte and would
    // otherwise give an empty string. The padding bytes are non-zero so that a test can tell
    // whether they were kept.
    s += std::string("\x00\x00\xFF\xFF\xFF\xFF\xCC\xDD", 8);
    return s;
}
} // namespace

TEST(RawBMP, Reads2x2With24Bits) {
    rtl::TMemoryStream ms(Bmp2x2());
    TQvGDIBitmap bmp;
    bmp.LoadFromStream(ms, true);
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(bmp.Height(), 2);
    // Each row takes 2 * 3 = 6 bytes, rounded up to a multiple of 4, so two rows of 8 bytes give
    // 16.
    ASSERT_EQ(bmp.RawBMP().size(), 16u);
    // The rows stay as they are in the file: bottom row first, B, G, R order, padding included.
    const std::vector<uint8_t> expected = {0xFF, 0, 0,    0,    0xFF, 0,    0xAA, 0xBB,
                                           0,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0xCC, 0xDD};
    EXPECT_EQ(bmp.RawBMP(), expected);
    EXPECT_TRUE(bmp.Bitmap().isNull()); // the codecs were not involved
}

TEST(RawBMP, BadFilesRaise) {
    // Starts from a fresh valid file each time, so a case differs from a readable one in a single
    // field. The two-byte form is needed for bits per pixel at 28, because a four-byte write there
    // would also overwrite the compression field at 30.
    auto withField = [](size_t at, uint32_t v, int bytes = 4) {
        std::string s = Bmp2x2();
        if (bytes == 2)
            Put16(s, at, uint16_t(v));
        else
            Put32(s, at, v);
        return s;
    };
    struct {
        const char* what;
        std::string data;
    } cases[] = {
        {"truncated rows", Bmp2x2().substr(0, 54 + 12)},
        {"truncated header", Bmp2x2().substr(0, 30)},
        {"only BM", "BM"},
        {"negative height", withField(22, uint32_t(-2))},
        {"negative width", withField(18, uint32_t(-2))},
        {"zero width", withField(18, 0)},
        {"64 bits per pixel", withField(28, 64, 2)},
        {"3 bits per pixel", withField(28, 3, 2)},
        {"compressed", withField(30, 1)},
        {"huge width", withField(18, 0x7FFFFFFF)},
        {"huge size, tiny file", withField(22, 100000)},
        {"offset past the end", withField(10, 1000)},
        {"offset inside the header", withField(10, 20)},
        {"info header too small", withField(14, 12)},
        {"info header size overflow", withField(14, 0xFFFFFFFF)},
        {"width times height overflows",
         [] {
             // Both sizes are positive as signed 32-bit values, but their product is 0x23DC
             // shifted left by 48 bits. Its low 32 bits are all zero, so a size worked out in 32
             // bits would come to 0 and seem to fit the file.
             std::string s = Bmp2x2();
             Put32(s, 18, 0x6C000000);
             Put32(s, 22, 0x55000000);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        rtl::TMemoryStream ms(c.data);
        TQvGDIBitmap bmp;
        try {
            bmp.LoadFromStream(ms, true);
            // Reached only when the load returns normally. It records a failure without leaving
            // the loop, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const QvGDIException& e) {
            EXPECT_STREQ(e.what(), "Error reading BMP") << c.what;
        }
        // A failed load must leave no partial rows behind, even when the header was read and the
        // data ran out later.
        EXPECT_TRUE(bmp.RawBMP().empty()) << c.what;
    }
}

TEST(RawBMP, NotABmpIsIgnored) {
    App();
    TQvGDIBitmap bmp;
    QImage img(3, 5, QImage::Format_RGB32);
    img.fill(Qt::red);
    bmp.Bitmap() = img;
    // None of these starts with the two signature bytes, so the load returns without an error and
    // the old 3 x 5 image stays. "BM" alone is different: it has the signature and raises in
    // BadFilesRaise.
    for (std::string data : {std::string("PNG....."), std::string(), std::string("B")}) {
        rtl::TMemoryStream ms(data);
        bmp.LoadFromStream(ms, true);
        EXPECT_EQ(bmp.Width(), 3);
        EXPECT_EQ(bmp.Height(), 5);
    }
}

// Random mutations of a valid file: the reader either reads it or raises its error, never more.
TEST(RawBMP, MutationFuzz) {
    const std::string base = Bmp2x2();
    uint32_t seed = 2024;
    // Unsigned arithmetic wraps at 32 bits, and the fixed seed repeats the same files on each run.
    // The low bits of such a generator repeat after short periods, so positions and byte values
    // below are taken from higher bits.
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (int n = 0; n < 4000; ++n) {
        std::string s = base;
        const int edits = 1 + next() % 4;
        for (int e = 0; e < edits; ++e) {
            switch (next() % 3) {
            case 0:
                s[(next() >> 8) % s.size()] = char(next() >> 24);
                break;
            case 1:
                // The + 1 lets the new length run from 0 up to the present size, so a cut may
                // empty the string or change nothing.
                s.resize((next() >> 8) % (s.size() + 1));
                break;
            default:
                s += std::string((next() >> 8) % 64, char(next() >> 24));
            }
            // The next edit may take a remainder by s.size(), which must not be 0.
            if (s.empty()) s = "BM";
        }
        rtl::TMemoryStream ms(s);
        TQvGDIRawBMP raw;
        try {
            if (QvGDIReadRawBMP(ms, raw)) {
                ASSERT_EQ(raw.Rows.size(), size_t(raw.Width) * raw.Height * 4);
            }
        } catch (const QvGDIException& e) {
            ASSERT_STREQ(e.what(), "Error reading BMP");
        }
    }
}

TEST(Bitmap, CodecsLoadSaveAndAssign) {
    App();
    TQvGDIBitmap bmp;
    rtl::TMemoryStream ms(Bmp2x2());
    bmp.LoadFromStream(ms, false);
    ASSERT_EQ(bmp.Width(), 2);
    // QImage counts rows from the top, so y = 1 is the row that comes first in the file.
    EXPECT_EQ(bmp.Bitmap().pixel(0, 1), qRgb(0, 0, 255)); // bottom-left pixel is blue
    EXPECT_EQ(bmp.Bitmap().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_TRUE(bmp.RawBMP().empty());

    rtl::TMemoryStream out;
    bmp.SaveToStream(out, qgitUnknown);
    // An unknown format writes nothing and raises no error.
    EXPECT_EQ(out.Size(), 0);
    bmp.SaveToStream(out, qgitPNG);
    // A PNG file starts with the byte 0x89, so the letters begin at index 1.
    EXPECT_EQ(out.DataString().substr(1, 3), "PNG");
    out.SetPosition(0);
    TQvGDIBitmap png;
    png.LoadFromStream(out, false);
    EXPECT_EQ(png.Bitmap().pixel(1, 0), qRgb(255, 255, 255));

    // Raw rows and codec pixels are independent; the copy has no raw rows.
    TQvGDIBitmap raw;
    rtl::TMemoryStream small(Bmp2x2());
    raw.LoadFromStream(small, true);
    QImage big(7, 9, QImage::Format_RGB32);
    big.fill(Qt::white);
    rtl::TMemoryStream bigPng;
    TQvGDIBitmap holder;
    holder.Bitmap() = big;
    holder.SaveToStream(bigPng, qgitBMP);
    bigPng.SetPosition(0);
    raw.LoadFromStream(bigPng, false);
    // While raw rows are present they decide the reported size, although the codec image is now 7
    // x 9. Assign takes over only the codec image, which is why the copy below reports 7 and 9.
    EXPECT_EQ(raw.Width(), 2); // still the raw size
    TQvGDIBitmap copy;
    copy.Assign(raw);
    EXPECT_EQ(copy.Width(), 7);
    EXPECT_EQ(copy.Height(), 9);

    rtl::TMemoryStream junk(std::string("not an image"));
    EXPECT_THROW(bmp.LoadFromStream(junk, false), QvGDIException);
    EXPECT_THROW(bmp.LoadFromFile("/nonexistent/image.png"), rtl::Exception);
    // The name is stored even though the load failed.
    EXPECT_EQ(bmp.Filename(), "/nonexistent/image.png");
}

TEST(Timer, TicksOnlyWhenEnabledWithInterval) {
    App();
    TQvGDITimer timer;
    EXPECT_FALSE(timer.Enabled());
    int ticks = 0;
    timer.SetOnTimer([&](TQvGDITimer* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    });
    // An interval of 0 must keep the timer silent even when enabled; a plain QTimer with interval
    // 0 would fire on each pass of the event loop.
    timer.SetInterval(0);
    timer.SetEnabled(true);
    QEventLoop loop;
    QTimer::singleShot(60, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks, 0);
    // The timer is still enabled, so a positive interval alone starts the ticks.
    timer.SetInterval(5);
    EXPECT_EQ(timer.Interval(), 5);
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    // 200 ms leaves room for about 40 ticks of 5 ms, but only one is required, since a loaded
    // machine may deliver them late.
    EXPECT_GT(ticks, 0);
    timer.SetEnabled(false);
    const int seen = ticks;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(ticks, seen);
}

TEST(Clipboard, InkscapeFormatRoundTrip) {
    App();
    // The clipboard is shared by the whole process, so it is emptied first to make the failing
    // read below certain.
    QGuiApplication::clipboard()->clear();
    rtl::TMemoryStream empty;
    EXPECT_FALSE(TQvGDIClipboard::ReadInkscape(empty));
    EXPECT_EQ(empty.Size(), 0);

    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\"/></svg>";
    rtl::TMemoryStream in(svg);
    in.SetPosition(in.Size()); // the whole content goes, wherever the position is
    ASSERT_TRUE(TQvGDIClipboard::WriteInkscape(in));
    EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat("image/x-inkscape-svg"));
    rtl::TMemoryStream back;
    ASSERT_TRUE(TQvGDIClipboard::ReadInkscape(back));
    EXPECT_EQ(back.DataString(), svg);
}
