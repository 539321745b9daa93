#pragma once
// One call into a System Management Controller: an 80-byte record goes in, an 80-byte record
// comes back. The record's layout is the controller's wire format, so both sides share it here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace smcrecord {

using Record = std::array<std::uint8_t, 80>;

// Byte offsets; multi-byte integers are in the host's byte order.
inline constexpr std::size_t key = 0;        // u32, four characters, first in the top byte
inline constexpr std::size_t dataSize = 28;  // u32
inline constexpr std::size_t dataType = 32;  // u32, packed like the key
inline constexpr std::size_t result = 40;    // u8, 0 is success
inline constexpr std::size_t command = 42;   // u8
inline constexpr std::size_t index = 44;     // u32
inline constexpr std::size_t bytes = 48;     // 32 value bytes
inline constexpr std::size_t bytesSize = 32;

inline constexpr std::uint8_t cmdReadValue = 5;
inline constexpr std::uint8_t cmdKeyAtIndex = 8;
inline constexpr std::uint8_t cmdKeyInfo = 9;

inline std::uint32_t getU32(const Record& r, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
}

inline void putU32(Record& r, std::size_t at, std::uint32_t v) {
    std::memcpy(r.data() + at, &v, sizeof v);
}

}  // namespace smcrecord

class SmcTransport {
public:
    virtual ~SmcTransport() = default;
    // The reply to one request, or nothing when the call itself failed.
    virtual std::optional<smcrecord::Record> call(const smcrecord::Record& request) = 0;
};
