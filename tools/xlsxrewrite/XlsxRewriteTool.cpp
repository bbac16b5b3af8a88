// xlsxrewrite IN.xlsx OUT.xlsx
// Copies a package entry by entry; each XML part the schema knows (every SpreadsheetML part,
// external links, extended properties, charts, drawings and the user shapes of charts) is
// parsed and written back instead of copied; relationships and media are copied as they are.
// Reports are printed with the part's name. OUT is written atomically.
#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Streams.h"
#include "platform/zip/ZipArchive.h"
#include "tools/xlsxschema/SchemaParts.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: xlsxrewrite IN.xlsx OUT.xlsx\n");
        return 2;
    }
    try {
        rtl::TFileStream file(argv[1], rtl::TFileStream::fmOpenRead);
        std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
        file.ReadBuffer(bytes.data(), bytes.size());
        TZipReader in;
        in.Open(std::move(bytes));
        TZipWriter out;
        int rewritten = 0;
        for (int i = 0; i < in.Count(); ++i) {
            std::string data = in.Read(i);
            const std::string& name = in.Name(i);
            bool xml = name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0;
            if (xml && TSchemaPart::Known(data)) {
                TSchemaPart part;
                if (part.Load(data)) {
                    for (const std::string& r : part.Reports)
                        std::printf("%s: %s\n", name.c_str(), r.c_str());
                    data = part.Save();
                    ++rewritten;
                }
            }
            out.Add(name, std::move(data));
        }
        rtl::WriteFileAtomic(argv[2], out.Finish());
        std::printf("%d parts rewritten\n", rewritten);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xlsxrewrite: %s\n", e.what());
        return 1;
    }
    return 0;
}
