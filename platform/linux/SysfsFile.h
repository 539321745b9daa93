#pragma once
// Small, fast reads of kernel text files (sysfs, procfs), done without Qt on the hot path.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace SysfsFile {

// Reads at most `cap` bytes from the start of the file into `buf`; nothing when it cannot be read.
std::optional<std::size_t> readInto(const char* path, char* buf, std::size_t cap);

// The whole of a small file (up to 64 KiB).
std::optional<std::string> readText(const std::string& path);

// A small file's text up to any NUL (device-tree strings end with one), trimmed; empty when it
// cannot be read.
QString textOf(const QString& path);

// The file's one decimal integer (surrounding white space allowed, nothing else).
std::optional<std::int64_t> readInt(const std::string& path);

// A decimal integer with surrounding blanks and line ends; nothing when anything else is there.
std::optional<std::int64_t> parseInt(std::string_view text);

}  // namespace SysfsFile
