#pragma once
// Scripted host and GPU probes; the test keeps the shared state after handing the probe over.
#include "platform/GpuStats.h"
#include "platform/HostStats.h"

#include <deque>
#include <memory>

struct HostScript {
    // One entry per call; an empty queue or a nullopt entry is a failed query.
    std::deque<std::optional<std::vector<HostStats::CpuTicks>>> ticks;
    std::optional<std::uint64_t> inUse;
    std::optional<std::uint64_t> total;
    QString name;
};

class FakeHostStats : public HostStats {
public:
    explicit FakeHostStats(std::shared_ptr<HostScript> s) : s_(std::move(s)) {}
    std::optional<std::vector<CpuTicks>> cpuTicks() override {
        if (s_->ticks.empty()) return std::nullopt;
        auto t = s_->ticks.front();
        s_->ticks.pop_front();
        return t;
    }
    std::optional<std::uint64_t> memoryInUse() override { return s_->inUse; }
    std::optional<std::uint64_t> memoryTotal() override { return s_->total; }
    QString cpuName() override { return s_->name; }

private:
    std::shared_ptr<HostScript> s_;
};

struct GpuScript {
    GpuStats::Usage usage;
    std::optional<QString> name;
};

class FakeGpuStats : public GpuStats {
public:
    explicit FakeGpuStats(std::shared_ptr<GpuScript> s) : s_(std::move(s)) {}
    Usage usage() override { return s_->usage; }
    std::optional<QString> name() override { return s_->name; }

private:
    std::shared_ptr<GpuScript> s_;
};
