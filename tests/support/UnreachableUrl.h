#pragma once
// An address where nothing listens (the discard port on loopback): hosts a test must not reach
// point here, and a request sent here fails at once.

namespace testsupport {

inline constexpr char unreachableUrl[] = "http://127.0.0.1:9";

}  // namespace testsupport
