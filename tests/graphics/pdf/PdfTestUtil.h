#pragma once
// Helpers of the PDF tests: temporary files and the real PDF tools (qpdf, poppler) as judges.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace zvpdftest {

// A file in a fresh temporary folder, removed with the object.
struct TTempFile {
    std::filesystem::path Dir, Path;
    explicit TTempFile(const std::string& AName) {
        char pattern[] = "/tmp/zvpdfXXXXXX";
        Dir = mkdtemp(pattern);
        Path = Dir / AName;
    }
    ~TTempFile() { std::filesystem::remove_all(Dir); }
    void Write(const std::string& ABytes) const { std::ofstream(Path, std::ios::binary) << ABytes; }
};

// The command's standard output and exit status.
struct TToolResult {
    int Status = -1;
    std::string Out;
};

inline TToolResult RunTool(const std::string& ACommand) {
    TToolResult r;
    FILE* pipe = popen((ACommand + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        r.Out.append(buf.data(), n);
    r.Status = pclose(pipe);
    return r;
}

inline bool HaveTool(const std::string& AName) {
    return RunTool("command -v " + AName).Status == 0;
}

// qpdf --check on the bytes; the tool's report on failure.
inline ::testing::AssertionResult QpdfAccepts(const std::string& APdf) {
    if (!HaveTool("qpdf")) return ::testing::AssertionSuccess() << "qpdf not installed";
    TTempFile file("check.pdf");
    file.Write(APdf);
    TToolResult r = RunTool("qpdf --check '" + file.Path.string() + "'");
    if (r.Status == 0 && r.Out.find("No syntax or stream encoding errors") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r.Out;
}

} // namespace zvpdftest
