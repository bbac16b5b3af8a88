// Shared test helpers of the program's tests: a temporary HOME and modal-dialog answering.
#pragma once

#include <QTemporaryDir>

#include <string>

namespace apptest {

// Points HOME (and so the Documents folder) at a fresh temporary folder for the test's life,
// resets the folder globals, and restores HOME afterwards.
class TTempHome {
public:
    TTempHome();
    ~TTempHome();
    // The temporary home folder with a trailing '/'.
    std::string Path() const;
    // <home>/Documents/Quenvo/Zorvand5/Data/
    std::string DataFolder() const;

private:
    QTemporaryDir FDir;
    QByteArray FOldHome;
};

// Whole file as text ("" when missing).
std::string ReadText(const std::string& fileName);
void WriteText(const std::string& fileName, const std::string& text);

} // namespace apptest
