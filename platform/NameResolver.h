#pragma once
// Finds the addresses of a host name. A lookup may take long or never end (a nameserver that
// does not answer): whoever waits for it keeps a deadline of its own and may leave it behind.
#include "platform/PendingResult.h"

#include <memory>
#include <string>
#include <vector>

class NameResolver {
public:
    // One lookup: the numeric addresses (IPv4 and IPv6), none when the name was not found.
    class Lookup : public PendingResult<std::vector<std::string>> {
    public:
        std::vector<std::string> addresses() const { return result(); }
    };

    virtual ~NameResolver() = default;
    // Starts finding `host` (a name, never a numeric address) and returns at once.
    virtual std::shared_ptr<Lookup> start(const std::string& host) = 0;
};
