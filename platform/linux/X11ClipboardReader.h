#pragma once
// Reads another application's CLIPBOARD on an X connection of its own, so that a slow or hung
// owner costs only the thread that asks, and never longer than the caller's deadline.
// Blocking: call it off the main thread.
#include "platform/Pasteboard.h"

#include <QByteArray>

#include <chrono>

namespace X11ClipboardReader {

// Every format the owner gives before `deadline`, each whole, under the names Qt uses for them
// ("text/plain" for the UTF-8 text), in the owner's order. A format the owner refuses is left
// out, and so is an empty one. A format that fails, is too slow or would pass the size cap is
// left out too, and the read is then not complete. `textOnly` asks for the plain text alone.
// Empty without a display; empty and complete without an owner.
Pasteboard::Contents read(const QByteArray& display, std::chrono::steady_clock::time_point deadline,
                          bool textOnly = false);

// The whole content may not take more memory than this.
inline constexpr qsizetype sizeCap = qsizetype(128) << 20;

}  // namespace X11ClipboardReader
