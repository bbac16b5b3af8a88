// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Writes bytes to a new temporary file in the target's folder, flushes it to disk and renames
// it over path, so a reader sees either the old or the new file, never a part. An existing
// file's permissions are kept. A path that is a symbolic link is written through: the link
// stays and the file it leads to is replaced. A path that is no regular file (a folder, a
// device, a FIFO) is refused. Temporary files that killed writers left in the folder
// ("<name>.tmp<pid>-<n>" of a process that is gone) are removed first. Throws rtl::Exception
// naming the path and the system's reason; the old file is then untouched and no temporary file
// is left behind.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The whole file as bytes. Throws rtl::Exception when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

} // namespace rtl
