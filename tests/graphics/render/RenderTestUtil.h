// Helpers of the rendering tests: the source folder, temporary folders and running a command.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace zvtest {

inline std::string SourceDir() {
    const char* s = std::getenv("ZV_SOURCE_DIR");
    return s ? s : ".";
}

inline bool HasTool(const std::string& ATool) {
    return std::system(("command -v " + ATool + " >/dev/null 2>&1").c_str()) == 0;
}

// A fresh empty folder under the temporary folder, unique to this process.
inline std::filesystem::path FreshDir(const std::string& AName) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("zv_render_" + AName + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs a shell command and returns its standard output; AOk tells whether it exited with 0.
inline std::string RunCommand(const std::string& ACommand, bool* AOk = nullptr) {
    std::string out;
    FILE* p = popen(ACommand.c_str(), "r");
    if (!p) {
        if (AOk) *AOk = false;
        return out;
    }
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    int rc = pclose(p);
    if (AOk) *AOk = rc == 0;
    return out;
}

// Whether Debian's python3 has the module, found without importing it.
inline bool HasPythonModule(const std::string& AModule) {
    std::string cmd = "/usr/bin/python3 -c 'import importlib.util, sys; sys.exit(importlib.util."
                      "find_spec(\"" +
                      AModule + "\") is None)' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace zvtest
