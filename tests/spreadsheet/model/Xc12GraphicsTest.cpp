// Pictures: the JPEG and PNG size readers on hand-made headers and on the corpus's media
// (judged by ImageMagick's identify), adding from files and streams with their warnings, the
// finds, user counts, and each picture written once per save.
#include "spreadsheet/model/Xc12Graphics.h"

#include "ModelTestUtil.h"
#include "platform/rtl/Exception.h"
#include "platform/zip/ZipArchive.h"
#include "spreadsheet/foundation/OPC_XLSX.h"
#include "spreadsheet/model/XLSErrorManager.h"

#include "tests/common/SharedSets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace xls;

namespace {

using TBytes = std::vector<std::uint8_t>;

// Appends the low 16 bits of v with the high byte first, the byte order of both PNG and JPEG
// headers. The casts drop whatever lies above.
void Put16(TBytes& b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Sends the high half first: 70000 is 0x00011170 and becomes 00 01 11 70.
void Put32(TBytes& b, uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}

// Builds the 8 signature bytes and one IHDR chunk, 33 bytes in all. The width lies at offset 16
// and the height at 20, which the cut cases rely on.
TBytes Png(uint32_t AWidth, uint32_t AHeight) {
    TBytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Put32(b, 13);
    b.insert(b.end(), {'I', 'H', 'D', 'R'});
    Put32(b, AWidth);
    Put32(b, AHeight);
    // Five bytes end the 13 of IHDR (depth 8, colour type 2, three zeros). The other four stand
    // where the CRC goes and stay zero, so a reader that checked the CRC would refuse these
    // pictures.
    b.insert(b.end(), {8, 2, 0, 0, 0, 0, 0, 0, 0});
    return b;
}

// SOI, an APP0 segment, optionally fill bytes, then a frame header of the given marker.
TBytes Jpeg(uint16_t AWidth, uint16_t AHeight, uint8_t AFrame = 0xC0, bool AFill = false) {
    // Without fill bytes the parts lie at fixed offsets that the cases patch or cut: the APP0
    // length at 4, the frame marker at 20, the height at 25, the width at 27, and 41 bytes in all.
    TBytes b = {0xFF, 0xD8, 0xFF, 0xE0};
    // A segment length counts its own two bytes, so 16 covers the 14 bytes of the next line.
    Put16(b, 16);
    b.insert(b.end(), {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    // Extra FF bytes may stand before a marker; a reader has to skip them to reach the marker
    // code.
    if (AFill) b.insert(b.end(), {0xFF, 0xFF});
    b.insert(b.end(), {0xFF, AFrame});
    // 17 is 2 for the length, 1 for the precision, 4 for the two sides, 1 for the component count
    // and 3 x 3 for the components.
    Put16(b, 17);
    b.push_back(8);
    // The height comes before the width here, the reverse of PNG, so the cases use unequal sides
    // to catch a swap.
    Put16(b, AHeight);
    Put16(b, AWidth);
    b.insert(b.end(), {3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1, 0xFF, 0xD9});
    return b;
}

// Holds the bytes with the position back at the start; after Write it stands at the end, where a
// reader would find nothing.
struct TStream : rtl::TMemoryStream {
    explicit TStream(const TBytes& ABytes) {
        if (!ABytes.empty()) Write(ABytes.data(), ABytes.size());
        SetPosition(0);
    }
};

// Errors must stay declared before Manager: members are built in this order and destroyed in
// reverse, and Manager holds a pointer to Errors.
struct TPictures {
    TXLSErrorManager Errors;
    TXc12GraphicManager Manager{&Errors};
    TXc12GraphicImages& Images = Manager.Images();
    TPictures() { Errors.SaveToList = true; }
    // Gives the newest message, or an empty text when there is none. The list is not emptied
    // between calls, so after a call that reports nothing this still shows an older message.
    std::string LastMessage() {
        return Errors.ErrorList().empty() ? "" : Errors.ErrorList().back().Text;
    }
};

} // namespace

TEST(Pictures, SizeReadersOnHandMadeHeaders) {
    struct TCase {
        const char* what;
        TBytes bytes;
        TXc12ImageType type;
        bool ok;
        int32_t w, h;
    } cases[] = {
        {"png", Png(16, 9), x12itPNG, true, 16, 9},
        {"png 70,000 wide", Png(70000, 3), x12itPNG, true, 70000, 3},
        {"png high half", Png(0x00010010, 1), x12itPNG, true, 65552, 1},
        {"png beyond int32", Png(0x80000000u, 1), x12itPNG, false, 0, 0},
        {"png bad signature",
         [] {
             auto b = Png(1, 1);
             // Damages the P of the signature; the rest of the header stays readable.
             b[1] = 'X';
             return b;
         }(),
         x12itPNG, false, 0, 0},
        {"png cut",
         [] {
             auto b = Png(1, 1);
             // 22 bytes end in the middle of the height, which fills offsets 20 to 23.
             b.resize(22);
             return b;
         }(),
         x12itPNG, false, 0, 0},
        {"jpeg", Jpeg(800, 600), x12itJPEG, true, 800, 600},
        {"jpeg progressive C2", Jpeg(40, 30, 0xC2), x12itJPEG, true, 40, 30},
        {"jpeg lossless C3", Jpeg(41, 31, 0xC3), x12itJPEG, true, 41, 31},
        {"jpeg differential C5", Jpeg(42, 32, 0xC5), x12itJPEG, true, 42, 32},
        {"jpeg arithmetic C9", Jpeg(43, 33, 0xC9), x12itJPEG, true, 43, 33},
        {"jpeg CF", Jpeg(44, 34, 0xCF), x12itJPEG, true, 44, 34},
        {"jpeg fill bytes", Jpeg(45, 35, 0xC0, true), x12itJPEG, true, 45, 35},
        {"jpeg segment length 0",
         [] {
             auto b = Jpeg(1, 1);
             // A length below 2 cannot even cover the length field itself. A reader that stepped
             // on by 0 would stay at the same place.
             b[4] = 0, b[5] = 0;
             return b;
         }(),
         x12itJPEG, false, 0, 0},
        {"jpeg segment length 1",
         [] {
             auto b = Jpeg(1, 1);
             b[4] = 0, b[5] = 1;
             return b;
         }(),
         x12itJPEG, false, 0, 0},
        {"jpeg cut in the frame",
         [] {
             auto b = Jpeg(1, 1);
             // The height at 25 and 26 is still there, but the width at 27 and 28 is gone.
             b.resize(27);
             return b;
         }(),
         x12itJPEG, false, 0, 0},
        {"jpeg cut in a segment",
         [] {
             auto b = Jpeg(1, 1);
             // The APP0 segment claims to run to offset 20, past the 12 bytes that are left.
             b.resize(12);
             return b;
         }(),
         x12itJPEG, false, 0, 0},
        {"jpeg of 8 bytes", {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0}, x12itJPEG, false, 0, 0},
        {"jpeg without SOI",
         [] {
             auto b = Jpeg(1, 1);
             // D9 ends a picture where D8 starts one, so the data no longer begins as a JPEG.
             b[1] = 0xD9;
             return b;
         }(),
         x12itJPEG, false, 0, 0},
        {"jpeg ends before a frame",
         {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1, 2, 0xFF, 0xD9, 0, 0},
         x12itJPEG,
         false,
         0,
         0},
        {"huffman table C4 is no frame",
         [] {
             auto b = Jpeg(1, 1, 0xC4);
             // C4 lies among the frame markers C0 to CF but holds Huffman tables. Without the
             // closing FF D9 the data is 39 bytes, and skipping the segment (22 + 17) lands
             // exactly on its end with no frame found.
             b.resize(b.size() - 2);
             return b;
         }(),
         x12itJPEG, false, 0, 0},
        {"gif", Png(1, 1), x12itGIF, false, 0, 0},
        {"emf", Png(1, 1), x12itEMF, false, 0, 0},
    };
    for (const TCase& c : cases) {
        // Both start at 0 and refused cases expect 0, so a failure must not leave half a result,
        // such as the height 1 of the PNG whose width is beyond int32.
        int32_t w = 0, h = 0;
        EXPECT_EQ(TXc12GraphicImages::GetImageSize(c.bytes.data(), c.bytes.size(), c.type, w, h),
                  c.ok)
            << c.what;
        EXPECT_EQ(w, c.w) << c.what;
        EXPECT_EQ(h, c.h) << c.what;
    }
}

TEST(Pictures, AddedFromStreamsWithTheirSize) {
    TPictures p;
    TStream photo(Jpeg(800, 600));
    TXc12GraphicImage* a = p.Images.LoadFromStream(photo, "photo.JPG");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ImageType, x12itJPEG);
    EXPECT_EQ(a->Width, 800);
    EXPECT_EQ(a->Height, 600);
    EXPECT_EQ(a->FileId, "Image1.jpeg");
    EXPECT_EQ(a->Descr, "photo.JPG");
    EXPECT_TRUE(a->WasLoadedFromStream);
    EXPECT_EQ(a->ImageSize(), photo.Size());
    EXPECT_EQ(a->UniqueName(), "Image001.jpeg");
    TStream again(Jpeg(1, 1));
    // The bytes differ and the names differ in case alone, yet the first picture comes back: the
    // lookup goes by name without regard to case, and the new 1 x 1 picture is not added.
    EXPECT_EQ(p.Images.LoadFromStream(again, "photo.jpg"), a);
    EXPECT_EQ(p.Images.Count(), 1);

    // 0x00010010 is 65536 + 16 = 65552; a reader of just the low half would report 16.
    TStream logo(Png(0x00010010, 2));
    TXc12GraphicImage* b = p.Images.LoadFromStream(logo, "logo.png");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Width, 65552);
    EXPECT_EQ(b->UniqueName(), "Image002.png");

    // A header that claims no pixels, or more than any picture has (a side past a million or
    // more than 2^28 pixels in all), is refused and named.
    for (auto [w, h] : {std::pair<uint32_t, uint32_t>{0, 0},
                        {0x7FFFFFFF, 1},
                        {3, 1000001},
                        {65536, 32768},
                        {16385, 16384}}) {
        // The pairs test the limits one at a time: 3 x 1000001 breaks the side limit alone, 65536
        // x 32768 is 2^31 pixels and would overflow a signed 32-bit product, and 16385 x 16384 is
        // 16384 pixels over 2^28.
        TStream odd(Png(w, h));
        EXPECT_EQ(p.Images.LoadFromStream(odd, "odd.png"), nullptr);
        EXPECT_EQ(p.LastMessage(), "W0: The picture odd.png claims " + std::to_string(w) + " x " +
                                       std::to_string(h) +
                                       " pixels (1 to 1000000 each way and 268435456 in all are "
                                       "read); it is not inserted");
    }
    EXPECT_EQ(p.Images.Count(), 2);

    TStream gif(Png(1, 1));
    EXPECT_EQ(p.Images.LoadFromStream(gif, "a.gif"), nullptr);
    // GIF is a known type but its size is not read, so the message differs from the one for an
    // unknown extension below.
    EXPECT_EQ(p.LastMessage(), "W3008: Image error");
    EXPECT_EQ(p.Images.LoadFromStream(gif, "a.tiff"), nullptr);
    EXPECT_EQ(p.LastMessage(), "W3006: Unknown image type \"a.tiff\"");
    // The APP0 length is 0, so no frame can be reached and no picture is added.
    TStream broken(TBytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(p.Images.LoadFromStream(broken, "cut.jpg"), nullptr);
    EXPECT_EQ(p.Images.Count(), 2);

    std::string bmp = modeltest::TempPath("b.BMP");
    // The temporary stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is loaded.
    std::ofstream(bmp) << "BM";
    EXPECT_EQ(p.Images.LoadFromFile(bmp), nullptr);
    // Loading from a file names the bare extension, while loading from a stream names the whole
    // file name.
    EXPECT_EQ(p.LastMessage(), "W3006: Unknown image type \"BMP\"");
    std::string png = modeltest::TempPath("c.png");
    TBytes bytes = Png(5, 6);
    std::ofstream(png, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    TXc12GraphicImage* c = p.Images.LoadFromFile(png);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Height, 6);
    // A file that cannot be opened raises an exception; an unsuitable picture gives null and a
    // warning.
    EXPECT_THROW(p.Images.LoadFromFile(modeltest::TempPath("missing.png")), rtl::Exception);

    // The same rule for JPEG; exactly 2^28 pixels are read.
    TStream wide(Jpeg(65535, 65535));
    // 65535 is the most a JPEG side can hold. Each side is below a million, but the product,
    // 4294836225, is far over 2^28.
    EXPECT_EQ(p.Images.LoadFromStream(wide, "wide.jpg"), nullptr);
    EXPECT_NE(p.LastMessage().find("claims 65535 x 65535 pixels"), std::string::npos);
    TStream edge(Png(16384, 16384));
    TXc12GraphicImage* e = p.Images.LoadFromStream(edge, "edge.png");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Width, 16384);
}

TEST(Pictures, PackagePicturesFindsAndUsers) {
    TPictures p;
    TStream bytes(TBytes{1, 2, 3});
    // Takes the stream from its position to its end and does not read a size from the header, so
    // three arbitrary bytes pass as a png with Width 0.
    TXc12GraphicImage* a = p.Images.Xc12_Add(bytes, "png", "../media/image1.png", "rId2", "rId1");
    TXc12GraphicImage* b = p.Images.Xc12_Add(bytes, "svg", "../media/image3.svg", "rId3", "rId1");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->ImageSize(), 3);
    EXPECT_EQ(b->ImageSize(), 0); // the stream was read to its end
    EXPECT_EQ(a->RefCount, 1);
    EXPECT_EQ(a->Width, 0);
    EXPECT_EQ(b->ImageType, x12itUnknown);
    // The type is unknown, so the extension given on adding is what remains.
    EXPECT_EQ(b->TypeExt(), "svg");
    EXPECT_EQ(p.Images.FindByRId("rId3", "rId1"), b);
    // Relationship ids are compared with case, unlike the names of loaded pictures.
    EXPECT_EQ(p.Images.FindByRId("rid3", "rId1"), nullptr);
    EXPECT_EQ(p.Images.FindByFileId("../media/image1.png"), a);

    // Image1.png and Image3.png taken: a new picture is Image4.png.
    a->FileId = "Image1.png";
    b->FileId = "Image3.png";
    TStream png(Png(1, 1));
    // The gap at 2 is not filled, and Image3.png, the number after the present count of two, is in
    // use.
    EXPECT_EQ(p.Images.Add(png, x12itPNG)->FileId, "Image4.png");
    // Add signals a type it cannot take by throwing, where LoadFromStream returns null and warns.
    EXPECT_THROW(p.Images.Add(png, x12itGIF), EXLSError);
    EXPECT_EQ(TXc12GraphicImages::TypeFromExt("Photo.JPG"), x12itJPEG);
    EXPECT_EQ(TXc12GraphicImages::TypeFromExt("x.y.jpeg"), x12itJPEG);
    EXPECT_EQ(TXc12GraphicImages::TypeFromExt("WMF"), x12itWMF);
    EXPECT_EQ(TXc12GraphicImages::TypeFromExt("bmp"), x12itUnknown);
    a->ImageType = x12itGIF;
    // A known type decides the extension, even though this picture was added as png.
    EXPECT_EQ(a->TypeExt(), "GIF");

    // The picture now has two users. The first Delete lowers the count to 1 and keeps it; the
    // second takes it out of the list, so a must not be used after that.
    a->IncRefCount();
    p.Images.Delete(a);
    EXPECT_EQ(p.Images.Count(), 3);
    EXPECT_EQ(a->RefCount, 1);
    p.Images.Delete(a);
    EXPECT_EQ(p.Images.Count(), 2);
    EXPECT_EQ(p.Images.Items(0), b);
    // Taking out the first picture moves b from index 1 to 0.
    EXPECT_EQ(b->Index(), 0);
    TXc12GraphicImage stranger;
    // A picture that is not in the list is ignored, and the count stays.
    p.Images.Delete(&stranger);
    EXPECT_EQ(p.Images.Count(), 2);
    p.Manager.Clear();
    EXPECT_EQ(p.Images.Count(), 0);
    EXPECT_EQ(p.Manager.CreateRelativeCells("Sheet1!A1"), nullptr);
}

TEST(Pictures, EachPictureIsWrittenOncePerSave) {
    TPictures p;
    TStream png(Png(2, 2));
    TXc12GraphicImage* image = p.Images.LoadFromStream(png, "a.png");
    ASSERT_TRUE(image);
    // The second pass begins with Written still true from the first, and its new package must hold
    // the picture all the same.
    for (int save = 0; save < 2; ++save) {
        TOPC_XLSX opc;
        rtl::TMemoryStream out;
        opc.OpenWrite(out);
        opc.CreateWorkbook(false);
        TOPCItem* sheet1 = opc.CreateSheet(1);
        // opc lives for one pass, so the manager needs the new one before anything is saved
        // through it.
        p.Manager.SetXLSOPC(&opc);
        p.Manager.BeforeWrite();
        opc.CreateDrawing(sheet1, 1);
        // The id belongs to the drawing that is open now, so this must come between CreateDrawing
        // and CloseDrawing.
        std::string id1 = p.Manager.SaveImageToOPC(*image);
        EXPECT_EQ(p.Manager.SaveImageToOPC(*image), id1); // the same drawing again
        opc.CloseDrawing();
        TOPCItem* sheet2 = opc.CreateSheet(2);
        opc.CreateDrawing(sheet2, 2);
        std::string id2 = p.Manager.SaveImageToOPC(*image);
        // Ids count within one drawing, so id2 may equal id1; it is checked just for being there.
        EXPECT_FALSE(id2.empty());
        EXPECT_TRUE(image->Written);
        // The package must be closed before its bytes are read back, as a zip ends with its
        // directory.
        opc.Close();
        TZipReader zip;
        zip.Open(out.DataString());
        int media = 0;
        // rfind at position 0 tests for a prefix, and each match adds 1.
        for (int i = 0; i < zip.Count(); ++i)
            media += zip.Name(i).rfind("xl/media/", 0) == 0;
        EXPECT_EQ(media, 1) << "save " << save;
        int at = zip.Find("xl/media/image1.png");
        ASSERT_GE(at, 0);
        EXPECT_EQ(zip.Read(at).size(), image->Image.size());
    }
}

// The size of every PNG and JPEG picture of the corpus equals what ImageMagick reads.
TEST(Pictures, CorpusMediaSizesAgreeWithIdentify) {
    ZV_REQUIRE_SHARED(corpus, "conformance/xlsx-read/files");
    if (std::system("identify -version >/dev/null 2>&1") != 0 || !modeltest::HavePython("zipfile"))
        GTEST_SKIP() << "needs ImageMagick's identify and /usr/bin/python3";
    std::string dir = modeltest::TempPath("media");
    // Unpacks the media under names numbered by the files already in the folder, so pictures with
    // the same name in different workbooks do not overwrite each other. Files that do not open as
    // a zip are passed over.
    std::string listing = modeltest::Python(R"(
import glob, os, sys, zipfile
out = sys.argv[2]
os.makedirs(out)
for f in sorted(glob.glob(os.path.join(sys.argv[1], '*.xlsx'))):
    try:
        z = zipfile.ZipFile(f)
    except Exception:
        continue
    for n in z.namelist():
        ext = n.rsplit('.', 1)[-1].lower()
        if n.startswith('xl/media/') and ext in ('png', 'jpeg', 'jpg'):
            name = '%04d.%s' % (len(os.listdir(out)), ext)
            open(os.path.join(out, name), 'wb').write(z.read(n))
)",
                                            corpus.string() + " " + dir);
    ASSERT_EQ(listing, "");
    std::istringstream identify(
        modeltest::Shell("identify -ping -format '%f %w %h\\n' " + dir + "/* 2>/dev/null"));
    int checked = 0;
    // The numbered names hold no spaces, so each output line splits cleanly into name, width and
    // height.
    for (std::string name; identify >> name;) {
        int32_t w = 0, h = 0, ew = 0, eh = 0;
        identify >> ew >> eh;
        std::ifstream in(dir + "/" + name, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // By content: one picture of the corpus is a JPEG named .png.
        TXc12ImageType type = !bytes.empty() && bytes[0] == 0xFF ? x12itJPEG : x12itPNG;
        EXPECT_TRUE(TXc12GraphicImages::GetImageSize(bytes.data(), bytes.size(), type, w, h))
            << name;
        EXPECT_EQ(w, ew) << name;
        EXPECT_EQ(h, eh) << name;
        ++checked;
    }
    // Without a lower bound the test would pass when nothing was unpacked or identify printed
    // nothing.
    EXPECT_GE(checked, 130);
}
