#pragma once
// Reads another application's CLIPBOARD on an X connection of its own, so that a slow or hung
// owner costs only the thread that asks, and never longer than the caller's deadline.
// Blocking: call it off the main thread.
#include "platform/Pasteboard.h"

#include <QByteArray>

#include <chrono>

namespace X11ClipboardReader {

// Every format the owner gives before `deadline`, each whole, under the names Qt uses for them
// ("text/plain" for the UTF-8 text), in the owner's order. A format the owner refuses, fails or
// is too slow to give is left out, and so is an empty one; so is everything past the size cap. `textOnly` asks for the
// plain text alone. Empty without an owner or a display.
Pasteboard::Formats read(const QByteArray& display, std::chrono::steady_clock::time_point deadline,
                         bool textOnly = false);

// The whole content may not take more memory than this.
inline constexpr qsizetype sizeCap = qsizetype(128) << 20;

}  // namespace X11ClipboardReader
