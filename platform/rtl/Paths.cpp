// Path helpers on std::filesystem; the Documents folder as the XDG user-dirs file names it.
#include "platform/rtl/Paths.h"

#include "platform/rtl/AtomicFile.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Utf8.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace rtl {

namespace {

// XDG_DOCUMENTS_DIR from the user-dirs file: a quoted absolute path or "$HOME/...".
std::string XdgDocumentsDir(const std::string& home) {
    // A value that does not start with '/' counts as unset, so the lookup then uses .config under
    // home.
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string file = (config && *config == '/') ? std::string(config) : home + "/.config";
    std::string text;
    try {
        text = ReadFileBytes(file + "/user-dirs.dirs");
    } catch (const Exception&) {
        // A read that throws Exception gives "", which DocumentsPath answers with its own default
        // folder.
        return {};
    }
    std::string_view rest = text;
    while (!rest.empty()) {
        auto eol = rest.find('\n');
        std::string_view line = rest.substr(0, eol);
        // Moves on before the line is examined, so every continue below already stands at the next
        // line; a last line without '\n' leaves rest empty and ends the loop.
        rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // The key includes '=' and the opening quote, so commented-out lines and unquoted values
        // do not match.
        constexpr std::string_view key = "XDG_DOCUMENTS_DIR=\"";
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        auto quote = line.find('"');
        if (quote == std::string_view::npos) continue;
        std::string_view value = line.substr(0, quote);
        if (value.starts_with("$HOME")) {
            // "$HOME" is five characters: with home "/home/u", "$HOME/Docs" becomes "/home/u" +
            // "/Docs".
            std::string path = home + std::string(value.substr(5));
            return ExcludeTrailingPathDelimiter(path);
        }
        // A value in neither form is passed over and the search continues, so the first usable
        // line wins.
        if (value.starts_with("/")) return ExcludeTrailingPathDelimiter(value);
    }
    return {};
}

} // namespace

std::string HomePath() {
    const char* home = std::getenv("HOME");
    // An empty HOME is treated like a missing one; "/" is the last resort when the password
    // database has no folder either.
    if (home && *home) return ExcludeTrailingPathDelimiter(home);
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string DocumentsPath() {
    std::string home = HomePath();
    std::string xdg = XdgDocumentsDir(home);
    return xdg.empty() ? ExcludeTrailingPathDelimiter(home) + "/Documents" : xdg;
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string p(path);
    // The empty test must come first, since back() on an empty string is undefined.
    if (p.empty() || p.back() != PathDelim) p += PathDelim;
    return p;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    // Stopping at one character keeps the root: "/a//" gives "/a" and "///" gives "/".
    while (path.size() > 1 && path.back() == PathDelim)
        path.remove_suffix(1);
    return std::string(path);
}

std::string ExtractFileName(std::string_view path) {
    auto slash = path.rfind(PathDelim);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtractFilePath(std::string_view path) {
    auto slash = path.rfind(PathDelim);
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileExt(std::string_view path) {
    auto dot = path.rfind('.');
    auto slash = path.rfind(PathDelim);
    // A dot before the last delimiter belongs to a folder, so "/a.b/c" has no extension;
    // "a.tar.gz" gives ".gz", and ".profile" counts as extension entirely.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    return std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::size_t keep = path.size() - ExtractFileExt(path).size();
    return std::string(path.substr(0, keep)) + std::string(ext);
}

std::string SafeFileName(std::string_view name) {
    auto cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos) name = name.substr(cut + 1);
    // Tested after the cut, so "x/.." is refused as ".." and "x/" as "".
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string_view::npos)
        return {};
    return std::string(name);
}

std::string FindFileIgnoreCase(std::string_view folder, std::string_view name) {
    // The empty test is needed because "" equals its own SafeFileName result and would otherwise
    // pass.
    if (name.empty() || SafeFileName(name) != name) return {};
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path dir(folder);
    if (fs::exists(dir / std::string(name), ec)) return (dir / std::string(name)).string();
    // With ec, a folder that cannot be opened or read on ends the loop instead of throwing. The
    // order of entries is unspecified, so among names differing only in case any one may be
    // returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (SameText(entry, name)) return it->path().string();
    }
    return {};
}

} // namespace rtl
