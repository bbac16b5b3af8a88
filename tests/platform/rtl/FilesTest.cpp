// Atomic file writes, Base64 and path helpers.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/StringList.h"
#include "tests/platform/rtl/TempDir.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

using namespace rtl;
using rtl_test::TempDir;

namespace {

std::size_t FileCount(const std::string& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir))
        ++n;
    return n;
}

// The marked form of the writers' temporary files: ".zorvand-" and 16 lower-case hexadecimal
// digits, ".tmp".
bool Marked(const std::string& name) {
    if (name.size() != 29 || name.rfind(".zorvand-", 0) != 0 || name.substr(25) != ".tmp")
        return false;
    return name.substr(9, 16).find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The folder's names other than marked temporary files.
std::vector<std::string> UnmarkedNames(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (!Marked(e.path().filename().string())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Sets the file's modification time ASeconds back.
void Age(const std::string& path, time_t ASeconds) {
    const struct timespec t[2] = {{time(nullptr) - ASeconds, 0}, {time(nullptr) - ASeconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), t, 0), 0) << path;
}

// The marked temporary files of the folder, aged ASeconds.
int AgeMarked(const std::string& dir, time_t ASeconds) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (Marked(e.path().filename().string())) {
            Age(e.path().string(), ASeconds);
            ++n;
        }
    return n;
}

TEST(AtomicFile, WritesReplacesAndKeepsMode) {
    TempDir dir;
    std::string path = dir.File("a.ini");
    WriteFileAtomic(path, "one");
    EXPECT_EQ(ReadFileBytes(path), "one");
    chmod(path.c_str(), 0640);
    WriteFileAtomic(path, std::string("two\0three", 9));
    EXPECT_EQ(ReadFileBytes(path), std::string("two\0three", 9));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileCount(dir.Path()), 1u); // no temporary left
}

TEST(AtomicFile, FailedWriteThrowsAndKeepsOldFile) {
    TempDir dir;
    std::string path = dir.File("a.ini");
    WriteFileAtomic(path, "old");
    // The target is a folder: the rename fails after the temporary was written.
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_directory(dir.File("sub/x"));
    WriteFileAtomic(dir.File("sub/x/keep"), "k");
    EXPECT_THROW(WriteFileAtomic(dir.File("sub/x"), "new"), Exception);
    EXPECT_EQ(FileCount(dir.File("sub")), 1u);
    // The folder is a file: nothing can be created in it.
    EXPECT_THROW(WriteFileAtomic(path + "/b.ini", "new"), Exception);
    EXPECT_EQ(ReadFileBytes(path), "old");
    // A read-only folder blocks writes for everyone but root.
    if (geteuid() != 0) {
        chmod(dir.Path().c_str(), 0555);
        EXPECT_THROW(WriteFileAtomic(path, "new"), Exception);
        chmod(dir.Path().c_str(), 0755);
        EXPECT_EQ(ReadFileBytes(path), "old");
    }
    try {
        ReadFileBytes(dir.File("missing"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos);
    }
}

// The streamed form: the old file stays until Commit; a stream dropped without Commit (a write
// that failed midway) leaves the old file and no temporary; only writing in order is allowed.
TEST(AtomicFile, StreamReplacesTheFileOnlyAtCommit) {
    TempDir dir;
    const std::string path = dir.File("book.xlsx");
    WriteFileAtomic(path, "old");
    chmod(path.c_str(), 0640);
    {
        TAtomicFileStream out(path);
        out.WriteString("half");
        EXPECT_EQ(out.Position(), 4);
        EXPECT_THROW(out.SetPosition(0), Exception);
        char c;
        EXPECT_THROW(out.Read(&c, 1), Exception);
        EXPECT_EQ(ReadFileBytes(path), "old");
        // Unnamed while it is written, where the file system allows; else a marked name.
        EXPECT_EQ(UnmarkedNames(dir.Path()), std::vector<std::string>{"book.xlsx"});
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FileCount(dir.Path()), 1u);
    TAtomicFileStream out(path);
    out.WriteString("new ");
    out.WriteString("bytes");
    out.Commit();
    EXPECT_EQ(ReadFileBytes(path), "new bytes");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileCount(dir.Path()), 1u);
    EXPECT_THROW(out.WriteString("late"), Exception);
    EXPECT_THROW(TAtomicFileStream(path + "/x"), Exception); // a file is no folder
}

// A path that is a symbolic link is written through it: the link stays, its target (also one
// that does not exist yet) gets the bytes.
TEST(AtomicFile, SymbolicLinksAreWrittenThrough) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    WriteFileAtomic(dir.File("real/a.ini"), "old");
    std::filesystem::create_symlink("real/a.ini", dir.File("link.ini"));
    std::filesystem::create_symlink("link.ini", dir.File("chain.ini"));
    WriteFileAtomic(dir.File("chain.ini"), "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("chain.ini")));
    EXPECT_EQ(ReadFileBytes(dir.File("real/a.ini")), "new");

    std::filesystem::create_symlink(dir.File("real/later.ini"), dir.File("dangling.ini"));
    WriteFileAtomic(dir.File("dangling.ini"), "made");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling.ini")));
    EXPECT_EQ(ReadFileBytes(dir.File("real/later.ini")), "made");

    std::filesystem::create_symlink("loop.ini", dir.File("loop.ini"));
    EXPECT_THROW(WriteFileAtomic(dir.File("loop.ini"), "x"), Exception);
}

// A target that is no regular file is refused with a message, and left as it was: renaming over
// a device node or a FIFO would replace it and report a write that never happened.
TEST(AtomicFile, ATargetThatIsNoRegularFileIsRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", dir.File("null.pdf"));
    // A device node of the test's own (as root), so that a writer gone wrong replaces nothing
    // of the system's.
    std::vector<std::string> paths = {dir.File("null.pdf"), dir.File("folder"), dir.File("fifo")};
    if (mknod(dir.File("full").c_str(), S_IFCHR | 0600, makedev(1, 7)) == 0)
        paths.push_back(dir.File("full"));
    for (const std::string& path : paths) {
        try {
            WriteFileAtomic(path, "bytes");
            ADD_FAILURE() << path << " was written";
        } catch (const Exception& e) {
            EXPECT_NE(std::string(e.what()).find("it is not a regular file"), std::string::npos)
                << e.what();
        }
    }
    struct stat st {};
    ASSERT_EQ(lstat(dir.File("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    if (paths.size() == 4) {
        ASSERT_EQ(lstat(dir.File("full").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("null.pdf")));
    EXPECT_EQ(FileCount(dir.Path()), paths.size()); // no temporary left
}

// A full disk fails the write and keeps the old file (a small tmpfs mounted for the test).
TEST(AtomicFile, AFullDiskFailsAndKeepsTheOldFile) {
    TempDir dir;
    const std::string mnt = dir.File("small");
    std::filesystem::create_directory(mnt);
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs '" + mnt + "' 2>/dev/null";
    if (geteuid() != 0 || std::system(mount.c_str()) != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    const std::string path = mnt + "/doc.pdf";
    WriteFileAtomic(path, "old");
    EXPECT_THROW(WriteFileAtomic(path, std::string(1 << 20, 'x')), Exception);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FileCount(mnt), 1u);
    EXPECT_EQ(std::system(("umount '" + mnt + "'").c_str()), 0);
}

// Every kind of atomic writer removes no file but the marked temporary files killed writers
// left, and those only when they are old: files named like temporary files (also like the
// marked ones, but not quite) stay, however old; a young marked file (a writer still at work)
// stays too.
TEST(AtomicFile, EveryWriterRemovesOnlyOldMarkedLeftovers) {
    TempDir dir;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0); // its pid is now free
    const std::string dead = std::to_string(child);
    const std::vector<std::string> users = {
        "x.tmp" + dead + "-1",          "offert.tmp32123-05",
        "a.ini.tmp" + dead + "-7",      "notes.tmp",
        ".zorvand-notes.tmp",           ".zorvand-0123456789ABCDEF.tmp",
        "zorvand-0123456789abcdef.tmp", ".zorvand-0123456789abcdef.tmp.bak",
        ".zorvand-0123456789abcde.tmp"};
    for (const std::string& f : users) {
        std::ofstream(dir.File(f)) << "user's";
        Age(dir.File(f), 30 * 86400);
    }
    const std::string young = dir.File(".zorvand-00000000000000aa.tmp");
    const std::string left = dir.File(".zorvand-00000000000000bb.tmp");
    std::ofstream(young) << "a writer at work";
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> writers = {
        {"WriteFileAtomic", [](const std::string& p) { WriteFileAtomic(p, "w"); }},
        {"TAtomicFileStream",
         [](const std::string& p) {
             TAtomicFileStream out(p);
             out.WriteString("w");
             out.Commit();
         }},
        {"TNewFileSet",
         [](const std::string& p) {
             TNewFileSet set;
             set.Write(p, "w");
             set.Commit();
         }},
        {"TAtomicFileName",
         [](const std::string& p) {
             TAtomicFileName file(p);
             std::ofstream(file.Name()) << "w";
             file.Commit();
         }},
        {"TMemIniFile",
         [](const std::string& p) {
             TMemIniFile ini(p);
             ini.WriteString("S", "K", "w");
             ini.UpdateFile();
         }},
        {"TStringList",
         [](const std::string& p) {
             TStringList list;
             list.Add("w");
             list.SaveToFile(p);
         }},
        {"TMemoryStream",
         [](const std::string& p) {
             TMemoryStream bytes;
             bytes.WriteString("w");
             bytes.SaveToFile(p);
         }},
    };
    for (const auto& [what, write] : writers) {
        SCOPED_TRACE(what);
        std::ofstream(left) << "left by a killed writer";
        Age(left, 2 * 3600);
        const std::string target = dir.File(std::string("out-") + what);
        write(target);
        EXPECT_NE(ReadFileBytes(target).find('w'), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(left));
        EXPECT_TRUE(std::filesystem::exists(young));
        for (const std::string& f : users)
            EXPECT_EQ(ReadFileBytes(dir.File(f)), "user's") << f;
    }
    EXPECT_EQ(FileCount(dir.Path()), users.size() + 1 + writers.size());
}

// A writer killed at any moment of a save leaves the old file or the new one, whole, and no
// name but marked ones beside it; those go with a later save once they are old.
TEST(AtomicFile, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
    TempDir dir;
    const std::string path = dir.File("book.xlsx");
    const std::string a(4 << 20, 'a'), b(4 << 20, 'b');
    WriteFileAtomic(path, a);
    for (int round = 0; round < 12; ++round) {
        const pid_t child = fork();
        if (child == 0) {
            for (int i = 0;; ++i) { // saves until it is killed, each in 64 KiB pieces
                TAtomicFileStream out(path);
                const std::string& bytes = i % 2 ? a : b;
                for (std::size_t at = 0; at < bytes.size(); at += 65536)
                    out.WriteBuffer(bytes.data() + at, 65536);
                out.Commit();
            }
        }
        ASSERT_GT(child, 0);
        usleep(useconds_t(1000 + round * 2500));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string now = ReadFileBytes(path);
        EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
        EXPECT_EQ(UnmarkedNames(dir.Path()), std::vector<std::string>{"book.xlsx"});
    }
    std::ofstream(dir.File("x.tmp1-1")) << "user's";
    AgeMarked(dir.Path(), 2 * 3600);
    WriteFileAtomic(dir.File("next.ini"), "n");
    EXPECT_EQ(FileCount(dir.Path()), 3u); // book.xlsx, x.tmp1-1, next.ini
}

// A set of new files shows none of them before Commit and all of them after; a file that is
// already there (or appears meanwhile, another instance's) stays as it is.
TEST(AtomicFile, ANewFileSetPutsItsFilesInPlaceTogether) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("sub"));
    WriteFileAtomic(dir.File("mine.svg"), "user's");
    std::vector<std::string> placed;
    {
        TNewFileSet files;
        files.Write(dir.File("a.svg"), "a");
        files.Write(dir.File("sub/b.dat"), std::string("b\0b", 3));
        std::ofstream(files.Reserve(dir.File("c.dat"))) << "filled by name";
        files.Write(dir.File("mine.svg"), "ours");
        files.Write(dir.File("late.ini"), "ours");
        std::ofstream(dir.File("late.ini")) << "theirs";
        EXPECT_FALSE(std::filesystem::exists(dir.File("a.svg")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("c.dat")));
        EXPECT_EQ(FileCount(dir.File("sub")), 1u); // the temporary only
        placed = files.Commit();
    }
    EXPECT_EQ(placed, (std::vector<std::string>{dir.File("a.svg"), dir.File("sub/b.dat"),
                                                dir.File("c.dat")}));
    EXPECT_EQ(ReadFileBytes(dir.File("a.svg")), "a");
    EXPECT_EQ(ReadFileBytes(dir.File("sub/b.dat")), std::string("b\0b", 3));
    EXPECT_EQ(ReadFileBytes(dir.File("c.dat")), "filled by name");
    EXPECT_EQ(ReadFileBytes(dir.File("mine.svg")), "user's");
    EXPECT_EQ(ReadFileBytes(dir.File("late.ini")), "theirs");
    EXPECT_EQ(FileCount(dir.Path()), 5u); // sub, a, c, mine, late: no temporary left
    EXPECT_EQ(FileCount(dir.File("sub")), 1u);
}

// A set that is not committed (a failed write, a killed process) leaves no file in place; the
// marked temporaries of a killed one go with a write into the folder once they are an hour old.
TEST(AtomicFile, AnUncommittedNewFileSetLeavesNothing) {
    TempDir dir;
    {
        TNewFileSet files;
        files.Write(dir.File("a.svg"), "a");
        EXPECT_THROW(files.Write(dir.File("missing/b.svg"), "b"), Exception);
    }
    EXPECT_EQ(FileCount(dir.Path()), 0u);
    const pid_t child = fork();
    if (child == 0) {
        TNewFileSet files;
        files.Write(dir.File("a.svg"), "a");
        files.Write(dir.File("b.svg"), "b");
        _exit(0); // killed before Commit: no destructor runs
    }
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("a.svg")));
    EXPECT_EQ(FileCount(dir.Path()), 2u);
    EXPECT_TRUE(UnmarkedNames(dir.Path()).empty());
    WriteFileAtomic(dir.File("c.ini"), "c"); // too young to be judged left
    EXPECT_EQ(FileCount(dir.Path()), 3u);
    EXPECT_EQ(AgeMarked(dir.Path(), 2 * 3600), 2);
    WriteFileAtomic(dir.File("c.ini"), "c");
    EXPECT_EQ(FileCount(dir.Path()), 1u);
}

TEST(Base64, EncodeDecode) {
    EXPECT_EQ(EncodeBase64("Man"), "TWFu");
    EXPECT_EQ(EncodeBase64("Ma"), "TWE=");
    EXPECT_EQ(EncodeBase64("M"), "TQ==");
    EXPECT_EQ(EncodeBase64(""), "");
    EXPECT_EQ(DecodeBase64("TWFu"), "Man");
    EXPECT_EQ(DecodeBase64("TWE="), "Ma");
    EXPECT_EQ(DecodeBase64("TQ=="), "M");
    EXPECT_EQ(DecodeBase64("TW"), "");
    EXPECT_EQ(DecodeBase64("TW\r\nFu TW\tE="), "ManMa");
    std::string bytes;
    for (int i = 0; i < 300; ++i)
        bytes += static_cast<char>(i * 7);
    std::string wrapped = EncodeBase64(bytes, 76);
    EXPECT_EQ(wrapped.substr(76, 2), "\r\n");
    EXPECT_EQ(DecodeBase64(wrapped), bytes);
    EXPECT_THROW(DecodeBase64("TW*u"), Exception);
    EXPECT_THROW(DecodeBase64("=AAA"), Exception);
    std::string out;
    EXPECT_FALSE(TryDecodeBase64("TWFu!", out));
}

TEST(Paths, NameParts) {
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b"), "/a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/b/"), "/a/b/");
    EXPECT_EQ(IncludeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(ExtractFileName("/a/b.svg"), "b.svg");
    EXPECT_EQ(ExtractFilePath("/a/b.svg"), "/a/");
    EXPECT_EQ(ExtractFilePath("b.svg"), "");
    EXPECT_EQ(ExtractFileExt("/a.d/b.tar.gz"), ".gz");
    EXPECT_EQ(ExtractFileExt("/a.d/b"), "");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".xml"), "/a.d/b.xml");
    EXPECT_EQ(ChangeFileExt("/x/123.xml", ".pdf"), "/x/123.pdf");
    EXPECT_EQ(ChangeFileExt("t.tpl", ""), "t");
}

TEST(Paths, SafeFileNameAndCaseInsensitiveLookup) {
    EXPECT_EQ(SafeFileName("QvWaybill.svg"), "QvWaybill.svg");
    EXPECT_EQ(SafeFileName("../../etc/passwd"), "passwd");
    EXPECT_EQ(SafeFileName("C:\\Data\\logo.png"), "logo.png");
    EXPECT_EQ(SafeFileName(".."), "");
    EXPECT_EQ(SafeFileName("a/"), "");
    EXPECT_EQ(SafeFileName(std::string("a\0b", 3)), "");

    TempDir dir;
    WriteFileAtomic(dir.File("Receivers.dat"), "");
    EXPECT_EQ(FindFileIgnoreCase(dir.Path(), "receivers.DAT"), dir.File("Receivers.dat"));
    EXPECT_EQ(FindFileIgnoreCase(dir.Path(), "Receivers.dat"), dir.File("Receivers.dat"));
    EXPECT_EQ(FindFileIgnoreCase(dir.Path(), "Items.dat"), "");
    EXPECT_EQ(
        FindFileIgnoreCase(dir.Path(), "../" + ExtractFileName(dir.Path()) + "/Receivers.dat"), "");
    EXPECT_EQ(FindFileIgnoreCase(dir.File("nope"), "x"), "");
}

TEST(Paths, DocumentsFolder) {
    TempDir dir;
    std::string oldHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", dir.Path().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DocumentsPath(), dir.Path() + "/Documents");
    std::filesystem::create_directory(dir.File(".config"));
    WriteFileAtomic(
        dir.File(".config/user-dirs.dirs"),
        "# comment\nXDG_DESKTOP_DIR=\"$HOME/Skrivbord\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokument\"\n");
    EXPECT_EQ(DocumentsPath(), dir.Path() + "/Dokument");
    WriteFileAtomic(dir.File(".config/user-dirs.dirs"), "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    EXPECT_EQ(DocumentsPath(), "/srv/docs");
    setenv("HOME", oldHome.c_str(), 1);
}

} // namespace
