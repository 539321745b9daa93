#pragma once
// A scripted System Management Controller: keys with types and raw bytes, keys that fail,
// and a record of every request so tests can count calls and check the wire bytes.
#include "platform/SmcTransport.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct SmcScript {
    struct Key {
        QString name;
        QString type;
        QByteArray bytes;
        std::optional<std::uint32_t> size;  // reported size; the byte count when unset
        bool infoFails = false;
        bool readFails = false;
        bool indexFails = false;  // the enumeration call for its index fails
    };

    // Enumeration order. "#KEY" answers the count of these unless a key of that name is listed.
    std::vector<Key> keys;
    std::vector<smcrecord::Record> requests;
    bool callFails = false;

    Key* find(const QString& name);
    int calls(std::uint8_t command) const;

    // A key of type "flt " holding `celsius`.
    static Key temp(const QString& name, float celsius);
    static Key raw(const QString& name, const QString& type, QByteArray bytes);
};

class ScriptedSmc : public SmcTransport {
public:
    explicit ScriptedSmc(std::shared_ptr<SmcScript> script) : script_(std::move(script)) {}
    std::optional<smcrecord::Record> call(const smcrecord::Record& request) override;

private:
    std::shared_ptr<SmcScript> script_;
};
