// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Writes bytes to a new temporary file in the target's folder, flushes it to disk and renames
// it over path, so a reader sees either the old or the new file, never a part. An existing
// file's permissions are kept. Throws rtl::Exception naming the path and the system's reason;
// the old file is then untouched and no temporary file is left behind.
void WriteFileAtomic(const std::string& path, std::string_view bytes);

// The whole file as bytes. Throws rtl::Exception when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

} // namespace rtl
