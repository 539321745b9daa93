#pragma once
// Calls into other programs that may hang (a secret store waiting on an unlock prompt, a music
// player that does not answer, a process whose /proc entries block) run on threads of their own:
// a stuck one holds neither the main thread nor the shared pool the sampler uses. The pool is never
// destroyed, so a call still stuck at exit cannot hold the exit up.
class QThreadPool;

namespace ViecCham {

QThreadPool* ho();

}  // namespace ViecCham
