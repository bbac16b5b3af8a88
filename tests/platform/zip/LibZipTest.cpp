// libzip is loaded when the first archive opens; a library that cannot be loaded, or lacks a
// function, is the archive layer's error naming the library.
#include "platform/zip/LibZip.h"
#include "platform/zip/ZipArchive.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

TEST(LibZip, LoadedWhenTheFirstArchiveOpens) {
    TZipWriter writer;
    writer.Add("a.txt", "text");
    TZipReader reader;
    reader.Open(writer.Finish());
    EXPECT_EQ(reader.Read(reader.Find("a.txt")), "text");
    // The library loaded is the one the build names.
    void* lib = dlopen(LibZipFileName(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr) << LibZipFileName() << " is not loaded";
    dlclose(lib);
}

TEST(LibZip, ALibraryThatCannotServeIsAClearError) {
    struct TCase {
        const char* FileName;
        const char* Reason; // what the message must also say
    } cases[] = {
        {"libzip-absent.so.0", "No such file"},
        {"libz.so.1", "zip_error_init"}, // loads, but has none of the functions
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.FileName);
        try {
            LoadLibZip(c.FileName);
            ADD_FAILURE() << "loaded";
        } catch (const EZipError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(std::string("zip library ") + c.FileName), std::string::npos)
                << text;
            EXPECT_NE(text.find(c.Reason), std::string::npos) << text;
        }
    }
}
