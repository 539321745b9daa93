#pragma once
// A global key combination the hub keeps registered for the whole process; releasing it
// unregisters the combination.
#include <cstdint>

class CongPhimTat {
public:
    virtual ~CongPhimTat() = default;
};

// The assistant's combination, Control+Option+R, in the key code and modifier bits the hot-key
// implementation reads.
namespace PhimVessa {
inline constexpr std::uint32_t maPhim = 15;
inline constexpr std::uint32_t boTro = 0x1800;
}  // namespace PhimVessa
