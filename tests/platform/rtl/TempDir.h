// A temporary folder for one test, removed with its content afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace rtl_test {

// Makes a folder with a unique name in its constructor and deletes it in the destructor; with
// copying off, two objects do not delete the same folder.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-rtl-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir() {
        // The error_code overload reports a failed removal in ec instead of throwing.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace rtl_test
