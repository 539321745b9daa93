#pragma once
// The process's limit on open files.
namespace OpenFileLimit {

// Raises the soft limit to the hard one. Call first thing, before any thread starts, so every
// thread sees the same limit.
void raise();
// The soft limit in force; 0 when the system sets none or cannot say.
long current();

}  // namespace OpenFileLimit
