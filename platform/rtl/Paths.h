// Path text helpers and the user's Documents folder. Paths are UTF-8 with '/' delimiters.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

constexpr char PathDelim = '/';

// The user's Documents folder without a trailing delimiter: XDG_DOCUMENTS_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config), else $HOME/Documents.
std::string DocumentsPath();
// $HOME, or the password database's home folder when HOME is not set.
std::string HomePath();

// The path with one trailing delimiter ("" gives "/").
std::string IncludeTrailingPathDelimiter(std::string_view path);
// The path without a trailing delimiter (the root "/" stays).
std::string ExcludeTrailingPathDelimiter(std::string_view path);
// The part after the last delimiter.
std::string ExtractFileName(std::string_view path);
// The part up to and including the last delimiter ("" when there is none).
std::string ExtractFilePath(std::string_view path);
// The extension of the file name with its '.' ("" when there is none).
std::string ExtractFileExt(std::string_view path);
// The path with its extension replaced by ext (which includes the '.', or is "" to remove).
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// Reduces a name taken from a file, table or template to a bare file name: the part after the
// last '/' or '\'; "", "." and ".." and names holding a NUL give "". Join only a non-empty
// result to a folder.
std::string SafeFileName(std::string_view name);

// The full path of the file in folder whose name equals name ignoring letter case (an exact
// match wins); "" when there is none or name is not a bare file name.
std::string FindFileIgnoreCase(std::string_view folder, std::string_view name);

} // namespace rtl
