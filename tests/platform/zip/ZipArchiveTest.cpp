// The zip layer: round trips, deflated entries judged by Python's zipfile, names, zip64, the
// streamed writer, and zip bombs refused before they are inflated.
#include "platform/zip/ZipArchive.h"

#include "platform/rtl/AtomicFile.h"
#include "tests/platform/zip/ZipBomb.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::string TempFile(const std::string& AName) {
    auto dir = std::filesystem::temp_directory_path() / ("zv-zip-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return (dir / AName).string();
}

bool HavePython() {
    return std::system("/usr/bin/python3 -c 'import zipfile' 2>/dev/null") == 0;
}

std::string Python(const std::string& AScript) {
    std::string script = TempFile("s.py");
    rtl::WriteFileAtomic(script, AScript);
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + script).c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace

TEST(ZipArchive, WritesDeflatedEntriesInOrderAndReadsThemBack) {
    TZipWriter w;
    w.Add("xl/workbook.xml", "<workbook/>");
    w.Add("[Content_Types].xml", std::string(10000, 'x'));
    w.Add("empty.bin", "");
    std::string bytes = w.Finish();
    TZipReader r;
    r.Open(bytes);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Name(1), "[Content_Types].xml");
    EXPECT_EQ(r.Find("[content_types].XML"), 1);
    EXPECT_EQ(r.Read(0), "<workbook/>");
    EXPECT_EQ(r.Read(1), std::string(10000, 'x'));
    EXPECT_EQ(r.Read(2), "");
    EXPECT_EQ(r.Find("missing"), -1);
    if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
    std::string path = TempFile("order.zip");
    rtl::WriteFileAtomic(path, bytes);
    EXPECT_EQ(Python("import zipfile\nfor i in zipfile.ZipFile('" + path +
                     "').infolist(): print(i.filename, i.compress_type)\n"),
              "xl/workbook.xml 8\n[Content_Types].xml 8\nempty.bin 8\n");
}

TEST(ZipArchive, NamesFoldUnicodeCaseAndMustBeSafe) {
    TZipWriter w;
    w.Add("xl/\xC3\x85r.xml", "a"); // "År"
    EXPECT_THROW(w.Add("XL/\xC3\xA5R.XML", "b"), EZipError);
    for (const char* bad : {"", "/abs.xml", "a/../b.xml", "..", "a\\b", "x/.."})
        EXPECT_THROW(w.Add(bad, "c"), EZipError) << bad;
    w.Add("a..b/c..xml", "ok");
    TZipReader r;
    r.Open(w.Finish());
    EXPECT_EQ(r.Find("XL/\xC3\xA5R.XML"), 0);
    EXPECT_EQ(r.Count(), 2);
}

TEST(ZipArchive, RefusesWhatIsNoArchiveAndDuplicateNames) {
    TZipReader r;
    EXPECT_THROW(r.Open("not a zip at all"), EZipError);
    if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
    std::string path = TempFile("dup.zip");
    Python("import zipfile, warnings\nwarnings.simplefilter('ignore')\n"
           "z = zipfile.ZipFile('" +
           path +
           "', 'w')\n"
           "z.writestr('a.xml', '1')\nz.writestr('A.XML', '2')\nz.close()\n");
    try {
        r.Open(rtl::ReadFileBytes(path));
        FAIL();
    } catch (const EZipError& e) {
        EXPECT_NE(std::string(e.what()).find("two entries named \"A.XML\""), std::string::npos);
    }
}

TEST(ZipArchive, ReadsZip64) {
    if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
    std::string path = TempFile("z64.zip");
    Python("import zipfile\nz = zipfile.ZipFile('" + path +
           "', 'w', zipfile.ZIP_DEFLATED)\n"
           "with z.open('big.xml', 'w', force_zip64=True) as f: f.write(b'<a/>' * 1000)\n"
           "z.close()\n");
    TZipReader r;
    r.Open(rtl::ReadFileBytes(path));
    EXPECT_EQ(r.Read(r.Find("big.xml")).size(), 4000u);
}

TEST(ZipArchive, ZipBombsAreRefusedBeforeTheyInflate) {
    std::uint32_t crc = 0;
    std::string zeros = zip_test::DeflatedZeros(2048, crc); // 2 GiB of zeros, about 2 MB
    struct {
        std::uint32_t stated;
        std::uint64_t maxEntry;
        const char* message;
    } cases[] = {
        // The header tells the truth: past an entry bound (lowered here below the largest
        // entry a writer writes), else past the ratio.
        {0x80000000u, 1u << 30, "is too large"},
        {0x80000000u, TZipLimits{}.MaxEntrySize, "compressed beyond any real file"},
        {1000, TZipLimits{}.MaxEntrySize, "holds more data than its header states"}, // it lies
    };
    for (auto& c : cases) {
        auto start = std::chrono::steady_clock::now();
        TZipReader r;
        r.Limits.MaxEntrySize = c.maxEntry;
        r.Open(zip_test::OneEntryZip("xl/worksheets/sheet1.xml", zeros, crc, c.stated));
        try {
            r.Read(0);
            ADD_FAILURE() << "read " << c.stated;
        } catch (const EZipError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        rusage use{};
        getrusage(RUSAGE_SELF, &use);
        std::printf("stated %u bytes: refused in %.3f s, peak RSS %ld MB\n", c.stated, took.count(),
                    use.ru_maxrss / 1024);
    }
    // Within the size limit but compressed beyond any real part: refused by the ratio.
    std::string small = zip_test::DeflatedZeros(200, crc);
    TZipReader ratio;
    ratio.Open(zip_test::OneEntryZip("a.xml", small, crc, 200u << 20));
    try {
        ratio.Read(0);
        ADD_FAILURE();
    } catch (const EZipError& e) {
        EXPECT_NE(std::string(e.what()).find("compressed beyond any real file"), std::string::npos);
    }
    // The total over several entries is bounded too; an entry read again counts towards a
    // second total of the same bound (a save writes a part once that two relationships reach).
    TZipReader r;
    r.Limits.MaxTotalSize = 1500;
    TZipWriter w;
    w.Add("a", std::string(1000, 'a'));
    w.Add("b", std::string(1000, 'b'));
    r.Open(w.Finish());
    r.Read(0);
    EXPECT_THROW(r.Read(1), EZipLimit);
    r.Read(0);
    EXPECT_THROW(r.Read(0), EZipLimit);
}

// An entry whose header states 500 MB over 1 MB of data: memory grows with what inflates, not
// with the stated size (measured in a child process, whose peak is its own).
TEST(ZipArchive, AStatedSizeIsNotAllocatedBeforeItInflates) {
    std::uint32_t crc = 0;
    const std::string data = zip_test::DeflatedZeros(1, crc);
    const std::string zip = zip_test::OneEntryZip("xl/sharedStrings.xml", data, crc, 500u << 20);
    const pid_t child = fork();
    if (child == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        TZipReader r;
        r.Limits.MaxRatio = 1u << 30; // only the allocation is under test
        r.Open(zip);
        bool refused = false;
        try {
            r.Read(0);
        } catch (const EZipError&) {
            refused = true;
        }
        getrusage(RUSAGE_SELF, &after);
        const long grewMb = (after.ru_maxrss - before.ru_maxrss) / 1024;
        _exit(refused ? int(std::min(grewMb, 200L)) : 255);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 255) << "the short entry was not refused";
    EXPECT_LT(WEXITSTATUS(status), 32) << "MB allocated for a 500 MB stated size";
}

// An entry read as a stream gives the bytes Read gives, in any pieces, from a file or memory,
// with seeks either way, and after its reader is closed or reopened on another archive.
TEST(ZipArchive, AnEntryStreamInflatesAsItIsRead) {
    std::string big;
    for (int i = 0; i < 300000; ++i)
        big += std::to_string(i * 7919LL % 100003) + ' ';
    TZipWriter w;
    w.Add("empty.xml", "");
    w.Add("small.xml", "<a/>");
    w.Add("big.xml", big);
    const std::string zip = w.Finish();
    const std::string path = TempFile("stream.zip");
    rtl::WriteFileAtomic(path, zip);
    for (bool inFile : {false, true}) {
        TZipReader r;
        const int fd = inFile ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (inFile) {
            ASSERT_GE(fd, 0);
            r.OpenFile(fd);
            close(fd);
        } else {
            r.Open(zip);
        }
        for (std::size_t piece : {std::size_t(1) << 16, std::size_t(4093)})
            for (int i = 0; i < r.Count(); ++i) {
                const std::string whole = r.Read(i);
                std::unique_ptr<TZipEntryReader> s = r.OpenEntry(i);
                EXPECT_EQ(s->Size(), static_cast<std::int64_t>(whole.size()));
                std::string got, buf(piece, '\0');
                for (std::size_t n; (n = s->Read(buf.data(), buf.size())) > 0;)
                    got.append(buf.data(), n);
                EXPECT_EQ(got, whole) << r.Name(i) << " in pieces of " << piece;
            }
        std::unique_ptr<TZipEntryReader> s = r.OpenEntry(r.Find("big.xml"));
        char four[4];
        s->SetPosition(1000000);
        s->ReadBuffer(four, 4);
        EXPECT_EQ(std::string(four, 4), big.substr(1000000, 4)); // forward
        s->SetPosition(10);
        s->ReadBuffer(four, 4);
        EXPECT_EQ(std::string(four, 4), big.substr(10, 4)); // back: started again
        EXPECT_EQ(s->Seek(0, rtl::TSeekOrigin::soEnd), static_cast<std::int64_t>(big.size()));
        EXPECT_EQ(s->Read(four, 4), 0u);
        EXPECT_THROW(s->Write("x", 1), EZipError);
        s->SetPosition(big.size() - 3);
        r.Open(zip); // the stream keeps the archive it was opened on
        s->ReadBuffer(four, 3);
        EXPECT_EQ(std::string(four, 3), big.substr(big.size() - 3));
    }
    std::filesystem::remove(path);
}

// The stream is held to the same limits: refused at opening by the stated size, the total and
// the ratio; an entry inflating to more or fewer bytes than its header states throws when the
// stream reaches that point, and keeps throwing.
TEST(ZipArchive, AnEntryStreamKeepsTheLimits) {
    std::uint32_t crc = 0;
    const std::string zeros = zip_test::DeflatedZeros(3, crc); // 3 MiB
    struct {
        std::uint32_t stated;
        const char* atOpen; // the error at opening, or null
        const char* atRead; // the error when read, or null
    } cases[] = {
        {3u << 20, nullptr, nullptr},
        {1000, nullptr, "holds more data than its header states"},
        {4u << 20, nullptr, "Damaged zip entry"},
        {0x80000000u, "is too large", nullptr},
    };
    for (auto& c : cases) {
        TZipReader r;
        r.Limits.MaxRatio = 1u << 30;
        r.Limits.MaxEntrySize = 1u << 30;
        r.Open(zip_test::OneEntryZip("a.xml", zeros, crc, c.stated));
        std::unique_ptr<TZipEntryReader> s;
        try {
            s = r.OpenEntry(0);
            EXPECT_EQ(c.atOpen, nullptr) << c.stated;
        } catch (const EZipError& e) {
            ASSERT_NE(c.atOpen, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.atOpen), std::string::npos) << e.what();
            continue;
        }
        std::string buf(1 << 16, '\0');
        std::uint64_t got = 0;
        for (int pass = 0; pass < 2; ++pass) // a failure is repeated by the next read
            try {
                for (std::size_t n; (n = s->Read(buf.data(), buf.size())) > 0;)
                    got += n;
                EXPECT_EQ(c.atRead, nullptr) << c.stated;
                EXPECT_EQ(got, c.stated);
                break;
            } catch (const EZipError& e) {
                ASSERT_NE(c.atRead, nullptr) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.atRead), std::string::npos) << e.what();
            }
    }
    TZipReader ratio;
    ratio.Open(zip_test::OneEntryZip("a.xml", zip_test::DeflatedZeros(200, crc), crc, 200u << 20));
    EXPECT_THROW(ratio.OpenEntry(0), EZipError);
    TZipReader total;
    total.Limits.MaxTotalSize = 1500;
    TZipWriter w;
    w.Add("a", std::string(1000, 'a'));
    w.Add("b", std::string(1000, 'b'));
    total.Open(w.Finish());
    total.OpenEntry(0);
    EXPECT_THROW(total.OpenEntry(1), EZipError);
}

// An archive in a file is read in place through a handle of the reader's own: the caller may
// close its file and even remove it while the entries are read.
TEST(ZipArchive, AnOpenFileIsReadInPlace) {
    TZipWriter w;
    w.Add("xl/workbook.xml", "<workbook/>");
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big += std::to_string(i * 7919 % 100003);
    w.Add("xl/worksheets/sheet1.xml", big);
    const std::string path = TempFile("inplace.zip");
    rtl::WriteFileAtomic(path, w.Finish());
    TZipReader r;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    r.OpenFile(fd);
    close(fd);
    std::filesystem::remove(path);
    ASSERT_EQ(r.Count(), 2);
    EXPECT_EQ(r.Read(r.Find("XL/WORKSHEETS/SHEET1.XML")), big);
    EXPECT_EQ(r.Read(0), "<workbook/>");

    const std::string junk = TempFile("junk.zip");
    rtl::WriteFileAtomic(junk, std::string(5000, 'x'));
    const int bad = open(junk.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(bad, 0);
    EXPECT_THROW(r.OpenFile(bad), EZipError);
    close(bad);
    EXPECT_EQ(r.Count(), 0);
}

namespace {

// A stream that takes ALimit bytes and then fails, as a full disk does.
class TFailingStream : public rtl::TMemoryStream {
public:
    explicit TFailingStream(std::size_t ALimit) : FLimit(ALimit) {}
    std::size_t Write(const void* buffer, std::size_t count) override {
        if (static_cast<std::size_t>(Size()) + count > FLimit) return 0;
        return rtl::TMemoryStream::Write(buffer, count);
    }

private:
    std::size_t FLimit;
};

} // namespace

// Entries written piece by piece after bytes the stream already held: offsets count from the
// archive's first byte, every CRC and size checks out with libzip and Python's zipfile, and a
// part of megabytes is never held (the stream holds only its deflated bytes).
TEST(ZipStreamWriter, EntriesWrittenInPiecesReadBack) {
    rtl::TMemoryStream out;
    out.WriteString("prefix");
    TZipStreamWriter w(out);
    w.BeginEntry("xl/worksheets/sheet1.xml");
    TZipEntryStream entry(w);
    std::string all;
    for (int i = 0; i < 100000; ++i) {
        const std::string row = "<row r=\"" + std::to_string(i + 1) + "\"><c><v>" +
                                std::to_string(i * 7919 % 100003) + "</v></c></row>";
        entry.WriteString(row);
        all += row;
    }
    EXPECT_EQ(entry.Position(), static_cast<std::int64_t>(all.size()));
    EXPECT_THROW(entry.SetPosition(0), rtl::Exception);
    w.EndEntry();
    w.Add("docProps/app.xml", "<Properties/>");
    w.Add("x/empty.bin", "");
    EXPECT_THROW(w.Add("XL/Worksheets/Sheet1.xml", "again"), EZipError);
    w.Finish();
    EXPECT_LT(out.Size(), static_cast<std::int64_t>(all.size() / 3));
    const std::string bytes = out.DataString().substr(6);
    TZipReader r;
    r.Open(bytes);
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(r.Read(0), all);
    EXPECT_EQ(r.Read(1), "<Properties/>");
    EXPECT_EQ(r.Read(2), "");
    if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
    const std::string path = TempFile("streamed.zip");
    rtl::WriteFileAtomic(path, bytes);
    EXPECT_EQ(Python("import zipfile\nz = zipfile.ZipFile('" + path +
                     "')\nprint(z.testzip(), [(i.filename, i.compress_type, i.file_size) for i "
                     "in z.infolist()][1:])\n"),
              "None [('docProps/app.xml', 8, 13), ('x/empty.bin', 8, 0)]\n");
}

// Past 65,535 entries the end record moves to its zip64 form, which both readers follow.
TEST(ZipStreamWriter, ManyEntriesTakeTheZip64EndRecord) {
    TZipWriter w;
    for (int i = 0; i < 70000; ++i)
        w.Add("e/" + std::to_string(i), std::to_string(i));
    const std::string bytes = w.Finish();
    TZipReader r;
    r.Limits.MaxEntries = 80000;
    r.Open(bytes);
    ASSERT_EQ(r.Count(), 70000);
    EXPECT_EQ(r.Read(r.Find("e/69999")), "69999");
    if (!HavePython()) GTEST_SKIP() << "no /usr/bin/python3";
    const std::string path = TempFile("many.zip");
    rtl::WriteFileAtomic(path, bytes);
    EXPECT_EQ(Python("import zipfile\nz = zipfile.ZipFile('" + path +
                     "')\nprint(len(z.infolist()), z.read('e/65536'))\n"),
              "70000 b'65536'\n");
}

// The writer keeps the reader's bounds (lowered here): an entry at the bound is written and read
// back; one byte more, a total past its bound, an entry compressed beyond the ratio or one entry
// too many fails the writer while it writes, before the archive is finished.
TEST(ZipStreamWriter, NothingIsWrittenThatTheReaderRefuses) {
    TZipLimits limits;
    limits.MaxEntrySize = 3000;
    limits.MaxTotalSize = 5000;
    limits.MaxEntries = 2;
    std::string noise;
    for (int i = 0; noise.size() < 3000; ++i)
        noise += std::to_string(i * 2654435761u % 1000003) + ' ';
    noise.resize(3000);
    const std::string zeros(2u << 20, '\0'); // deflates more than 1000 to 1
    struct TCase {
        const char* What;
        std::vector<std::string> Entries;
        const char* Refused; // nullptr: written and read back
    } cases[] = {
        {"an entry at the bound", {noise}, nullptr},
        {"one byte more", {noise + "x"}, "is too large (over 3000 bytes)"},
        {"the total at the bound", {noise, noise.substr(0, 2000)}, nullptr},
        {"past the total", {noise, noise.substr(0, 2001)}, "inflates to more than 5000 bytes"},
        {"past the ratio", {zeros}, "compressed beyond any real file"},
        {"past the entries", {"a", "b", "c"}, "too many entries (more than 2)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        rtl::TMemoryStream out;
        TZipStreamWriter w(out);
        w.Limits = limits;
        if (c.Entries[0].size() > limits.MaxTotalSize)
            w.Limits.MaxEntrySize = w.Limits.MaxTotalSize = 64u << 20;
        try {
            for (std::size_t i = 0; i < c.Entries.size(); ++i) {
                w.BeginEntry("e" + std::to_string(i));
                TZipEntryStream entry(w);
                for (std::size_t at = 0; at < c.Entries[i].size(); at += 1000)
                    entry.WriteString(std::string_view(c.Entries[i]).substr(at, 1000));
                w.EndEntry();
            }
            w.Finish();
            EXPECT_EQ(c.Refused, nullptr) << "written";
        } catch (const EZipLimit& e) {
            ASSERT_NE(c.Refused, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.Refused), std::string::npos) << e.what();
            EXPECT_THROW(w.Finish(), EZipError);
            continue;
        }
        TZipReader r;
        r.Limits = limits;
        r.Open(out.DataString());
        for (std::size_t i = 0; i < c.Entries.size(); ++i)
            EXPECT_EQ(r.Read(int(i)), c.Entries[i]);
    }
}

// Misuse and a failing stream: clear errors, and a writer that failed refuses more work.
TEST(ZipStreamWriter, MisuseAndFailingStreamsAreErrors) {
    rtl::TMemoryStream out;
    TZipStreamWriter w(out);
    EXPECT_THROW(w.Write("x", 1), EZipError);
    EXPECT_THROW(w.EndEntry(), EZipError);
    for (const std::string& bad : {std::string(), std::string("/abs"), std::string("a\\b"),
                                   std::string("a/../b"), std::string(70000, 'n')})
        EXPECT_THROW(w.BeginEntry(bad), EZipError) << bad.substr(0, 10);
    w.BeginEntry("a");
    EXPECT_THROW(w.BeginEntry("b"), EZipError);
    EXPECT_THROW(w.Finish(), EZipError);
    w.EndEntry();
    w.Finish();
    EXPECT_THROW(w.Add("c", "late"), EZipError);

    TFailingStream full(100);
    TZipStreamWriter f(full);
    f.BeginEntry("big");
    std::string noise;
    for (int i = 0; i < 100000; ++i)
        noise += std::to_string(i * 2654435761u);
    EXPECT_THROW(
        {
            f.Write(noise.data(), noise.size());
            f.EndEntry();
        },
        rtl::Exception);
    EXPECT_THROW(f.Add("next", "x"), EZipError);
}
