#pragma once
// A benchmark program's main: the registered benchmarks run inside a Qt application of the given
// kind, so timers, sockets and widgets have their event loop and platform.
#include <benchmark/benchmark.h>

template <class UngDung> int chayBench(int argc, char** argv) {
    UngDung app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
