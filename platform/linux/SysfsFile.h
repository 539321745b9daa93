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

// A kernel text file read again and again (a counter table, a sensor): kept open and read from
// its start each time. The kernel makes the text anew for a read from the start, and opening a
// file costs more than reading it, which matters for what is read every second all day. A read
// that fails closes the file, so the next one opens it afresh. One thread at a time.
class Kept {
public:
    explicit Kept(std::string path);
    ~Kept();
    Kept(Kept&& other) noexcept;
    Kept& operator=(Kept&& other) noexcept;
    Kept(const Kept&) = delete;
    Kept& operator=(const Kept&) = delete;

    const std::string& path() const { return path_; }
    // As `readInto` above.
    std::optional<std::size_t> readInto(char* buf, std::size_t cap);
    // The whole text, up to `cap` bytes; nothing when it cannot be read or is longer.
    std::optional<std::string> readAll(std::size_t cap);
    // As `readInt` above.
    std::optional<std::int64_t> readInt();

private:
    bool open();
    void close();

    std::string path_;
    int fd_ = -1;
};

}  // namespace SysfsFile
