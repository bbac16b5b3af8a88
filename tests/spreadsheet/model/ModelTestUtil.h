// Temporary files, shell commands and Debian's Python for the model's tests.
#pragma once

#include "platform/rtl/AtomicFile.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace modeltest {

// A path in a folder of this process's own, free of any file of that name.
inline std::string TempPath(const std::string& AName) {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-model-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return std::filesystem::path(pattern);
    }();
    std::filesystem::remove_all(dir / AName);
    return (dir / AName).string();
}

// The command's standard output (standard error too when the command redirects it).
inline std::string Shell(const std::string& ACommand, int* AStatus = nullptr) {
    std::string out;
    if (FILE* p = popen(ACommand.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        int status = pclose(p);
        if (AStatus) *AStatus = status;
    }
    return out;
}

inline bool HavePython(const std::string& AModules = "sys") {
    return std::system(("/usr/bin/python3 -c 'import " + AModules + "' 2>/dev/null").c_str()) == 0;
}

// Runs a script with Debian's interpreter; its output with errors.
inline std::string Python(const std::string& AScript, const std::string& AArgs = "") {
    std::string path = TempPath("script.py");
    rtl::WriteFileAtomic(path, AScript);
    return Shell("/usr/bin/python3 " + path + " " + AArgs + " 2>&1");
}

} // namespace modeltest
