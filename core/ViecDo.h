#pragma once
// The hub's readings (and the address read that rides on them) run on one thread of their own,
// kept between them: the sampler never runs twice at once, and the shared pool's threads are left
// to expire instead of each being woken in turn every few seconds all day. Never destroyed, so a
// reading stuck at exit cannot hold the exit up.
class QThreadPool;

namespace ViecDo {

QThreadPool* ho();

}  // namespace ViecDo
