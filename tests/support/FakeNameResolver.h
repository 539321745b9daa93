#pragma once
// A name resolver for the tests: answers the names of its table at once (a name it does not hold
// is not found), or, hung, never answers at all, as a nameserver that does not reply. Counts the
// lookups it was asked for.
//
//   auto traTen = std::make_shared<testsupport::FakeNameResolver>();
//   traTen->table["velmora.test"] = {"127.0.0.1"};
//   traTen->hung = true;
#include "platform/NameResolver.h"

#include <atomic>
#include <map>

namespace testsupport {

class FakeNameResolver : public NameResolver {
public:
    std::shared_ptr<Lookup> start(const std::string& host) override {
        ++asked;
        auto lookup = std::make_shared<Lookup>();
        if (!hung) {
            const auto it = table.find(host);
            lookup->finish(it == table.end() ? std::vector<std::string>() : it->second);
        }
        return lookup;
    }

    // Set before the first lookup.
    std::map<std::string, std::vector<std::string>> table;
    std::atomic<bool> hung{false};
    std::atomic<int> asked{0};
};

}  // namespace testsupport
