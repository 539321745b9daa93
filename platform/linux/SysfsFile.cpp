/*
 * Reads short kernel files through one class that owns a file descriptor. The free functions
 * either make such an object for a single read or build on one that does, while a caller that
 * keeps the object reuses its descriptor. Reads open the file on demand and use explicit offsets
 * from zero, so no file position carries over between them. Failures come back as an empty
 * optional, which the QString helper turns into an empty string.
 */
#include "platform/linux/SysfsFile.h"

#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace SysfsFile {

std::optional<std::size_t> readInto(const char* path, char* buf, std::size_t cap) {
    // Opened for this one read, closed when it goes.
    return Kept(path).readInto(buf, cap);
}

// A longer file gives its first 64 KiB here, whereas Kept::readAll gives nothing for text over its
// limit.
std::optional<std::string> readText(const std::string& path) {
    std::string text(64 * 1024, '\0');
    auto n = readInto(path.c_str(), text.data(), text.size());
    if (!n) return std::nullopt;
    text.resize(*n);
    return text;
}

QString textOf(const QString& path) {
    const auto text = readText(path.toStdString());
    return text ? QString::fromUtf8(text->c_str()).trimmed() : QString();
}

std::optional<std::int64_t> parseInt(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    std::int64_t v = 0;
    const char* end = text.data() + text.size();
    // A minus sign is accepted, a plus sign is not. A number too large for 64 bits sets the error,
    // and "0x10" or "12 kB" stops before the end, so all of these give nothing.
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> readInt(const std::string& path) {
    return Kept(path).readInt();
}

Kept::Kept(std::string path) : path_(std::move(path)) {}

Kept::~Kept() {
    close();
}

// The source is left with -1, so just one of the two objects closes the descriptor.
Kept::Kept(Kept&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

Kept& Kept::operator=(Kept&& other) noexcept {
    if (this != &other) {
        // Its own descriptor must go first, or overwriting the number would leak it.
        close();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool Kept::open() {
    if (fd_ >= 0) {
        // An ordinary file removed or replaced since (a test's tree, a file written by renaming a
        // new one over it) is opened again by its name; kernel files always have their one link.
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && st.st_nlink > 0) return true;
        close();
    }
    // Close-on-exec keeps the descriptor out of programs this process starts.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0;
}

void Kept::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<std::size_t> Kept::readInto(char* buf, std::size_t cap) {
    if (!open()) return std::nullopt;
    std::size_t got = 0;
    while (got < cap) {
        // A read may return less than asked, so it goes on from the bytes already held until the
        // end of the file or a full buffer.
        const ssize_t n = ::pread(fd_, buf + got, cap - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close();
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::optional<std::string> Kept::readAll(std::size_t cap) {
    if (!open()) return std::nullopt;
    std::string text;
    std::size_t step = 8192;
    for (;;) {
        const std::size_t at = text.size();
        // Asks for up to one byte beyond the cap, which tells a text that just fits from one too
        // long. With a cap of 10, a 10-byte text is followed by a read of 0 and returned; an
        // 11-byte one is refused. The size never exceeds the cap here, so at least one byte is
        // asked for and 0 means the end.
        const std::size_t want = std::min(step, cap + 1 - at);
        text.resize(at + want);
        ssize_t n = 0;
        do n = ::pread(fd_, text.data() + at, want, static_cast<off_t>(at));
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            close();
            return std::nullopt;
        }
        text.resize(at + static_cast<std::size_t>(n));
        if (text.size() > cap) return std::nullopt;
        if (n == 0) return text;
        step = std::min<std::size_t>(step * 2, 1024 * 1024);
    }
}

std::optional<std::int64_t> Kept::readInt() {
    char buf[64];
    auto n = readInto(buf, sizeof buf);
    // A value that fills the buffer is not one number.
    if (!n || *n == sizeof buf) return std::nullopt;
    return parseInt(std::string_view(buf, *n));
}

}  // namespace SysfsFile
