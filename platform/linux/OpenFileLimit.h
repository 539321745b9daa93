#pragma once
// The process's limit on open files.
namespace OpenFileLimit {

// Raises the soft limit to the hard one, keeping the one it found for the programs this process
// starts. Call first thing, before any thread starts, so every thread sees the same limit.
void raise();
// The soft limit in force; 0 when the system sets none or cannot say.
long current();
// In a child between fork and exec: gives back the soft limit the process was started with, for
// a program that expects the usual one (select() fails past descriptor 1023). Only calls the
// system, so it is safe in a child of a process with threads.
void restoreForChild();

}  // namespace OpenFileLimit
