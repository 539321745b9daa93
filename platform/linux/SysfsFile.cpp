#include "platform/linux/SysfsFile.h"

#include <charconv>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace SysfsFile {

std::optional<std::size_t> readInto(const char* path, char* buf, std::size_t cap) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::size_t got = 0;
    bool ok = true;
    while (got < cap) {
        const ssize_t n = ::read(fd, buf + got, cap - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return got;
}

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
    auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || text.empty()) return std::nullopt;
    return v;
}

std::optional<std::int64_t> readInt(const std::string& path) {
    char buf[64];
    auto n = readInto(path.c_str(), buf, sizeof buf);
    // A value that fills the buffer is not one number.
    if (!n || *n == sizeof buf) return std::nullopt;
    return parseInt(std::string_view(buf, *n));
}

}  // namespace SysfsFile
