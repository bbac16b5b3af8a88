// First-start copy of the carried templates: read from the Qt resources under ":/templates/"
// (and the e-mail text and CMR caption workbook at ":/") and written as one set of new files, so
// a half-copied template never exists.
#include "app/common/TemplateFiles.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <filesystem>

namespace {

const QString kTemplateDir = QStringLiteral(":/templates/");
// The carried files that lie at the resources' root rather than under templates/.
const QString kRootFiles[] = {QStringLiteral("email_template.txt"),
                              QStringLiteral("CMRLanguages.xlsx")};

QString ResourcePath(const std::string& AName) {
    const QString name = QString::fromStdString(AName);
    return std::find(std::begin(kRootFiles), std::end(kRootFiles), name) != std::end(kRootFiles)
               ? QStringLiteral(":/") + name
               : kTemplateDir + name;
}

std::string ReadResource(const std::string& AName) {
    QFile file(ResourcePath(AName));
    if (!file.open(QIODevice::ReadOnly))
        throw rtl::Exception("The program carries no file " + AName);
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace

std::string CarriedFileText(const std::string& AName) {
    return ReadResource(AName);
}

std::vector<std::string> CarriedTemplateFiles() {
    std::vector<std::string> names;
    for (const QString& name : QDir(kTemplateDir).entryList(QDir::Files))
        names.push_back(name.toStdString());
    for (const QString& name : kRootFiles)
        if (QFile::exists(QStringLiteral(":/") + name)) names.push_back(name.toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

void AddMissingTemplates(const std::string& AFolder, rtl::TNewFileSet& AFiles) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (AFolder.empty() || !fs::is_directory(AFolder, ec)) return;
    for (const std::string& name : CarriedTemplateFiles()) {
        const fs::path target = fs::path(AFolder) / name;
        if (fs::exists(target, ec) || ec) continue; // the user's own file stays
        AFiles.Write(target.string(), ReadResource(name));
    }
}

std::vector<std::string> InstallTemplates(const std::string& AFolder) {
    rtl::TNewFileSet files; // written together, with one sync for the set
    AddMissingTemplates(AFolder, files);
    std::vector<std::string> copied;
    for (const std::string& path : files.Commit())
        copied.push_back(std::filesystem::path(path).filename().string());
    return copied;
}
