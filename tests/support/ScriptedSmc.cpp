/*
 * Answers controller requests from a script shared with the test, which can change keys or failure
 * switches between calls. Each request is recorded, its key code matched against the packed names
 * of the listed keys, and a reply record filled according to the command. Two kinds of failure
 * stay distinct: no reply at all, or a reply whose result byte is 0x84.
 */
#include "support/ScriptedSmc.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t pack(const QString& text) {
    std::uint32_t code = 0;
    // First character in the highest byte: "#KEY" becomes 0x234B4559. The cast keeps characters
    // above 0x7F from sign-extending over the earlier ones.
    for (char c : text.toLatin1()) code = (code << 8) | static_cast<std::uint8_t>(c);
    return code;
}

}  // namespace

// The pointer goes into `keys`, so adding or removing keys can invalidate it.
SmcScript::Key* SmcScript::find(const QString& name) {
    auto it = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return k.name == name; });
    return it == keys.end() ? nullptr : &*it;
}

int SmcScript::calls(std::uint8_t command) const {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [command](const smcrecord::Record& r) {
        return r[smcrecord::command] == command;
    }));
}

SmcScript::Key SmcScript::temp(const QString& name, float celsius) {
    QByteArray b(4, '\0');
    std::memcpy(b.data(), &celsius, 4);
    return raw(name, QStringLiteral("flt "), b);
}

SmcScript::Key SmcScript::raw(const QString& name, const QString& type, QByteArray bytes) {
    Key k;
    k.name = name;
    k.type = type;
    k.bytes = std::move(bytes);
    return k;
}

std::optional<smcrecord::Record> ScriptedSmc::call(const smcrecord::Record& request) {
    using namespace smcrecord;
    // Recorded before any failure, so calls() counts failed requests too.
    script_->requests.push_back(request);
    if (script_->callFails) return std::nullopt;
    Record reply{};
    const std::uint32_t code = getU32(request, smcrecord::key);
    const SmcScript::Key* key = nullptr;
    for (const auto& k : script_->keys)
        if (pack(k.name) == code) key = &k;
    // Declared out here because `key` may point to it until the reply is filled.
    SmcScript::Key count;
    if (!key && code == pack(QStringLiteral("#KEY"))) {
        const auto n = static_cast<std::uint32_t>(script_->keys.size());
        // Big-endian: 258 keys give the bytes 0, 0, 1, 2.
        const char be[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
        count = SmcScript::raw(QStringLiteral("#KEY"), QStringLiteral("ui32"), QByteArray(be, 4));
        key = &count;
    }
    switch (request[command]) {
    case cmdKeyInfo:
        if (!key || key->infoFails) {
            reply[result] = 0x84;
            break;
        }
        putU32(reply, dataType, pack(key->type));
        // A scripted size may differ from the real byte count, and reading the value ignores it.
        putU32(reply, dataSize, key->size.value_or(static_cast<std::uint32_t>(key->bytes.size())));
        break;
    case cmdReadValue:
        if (!key || key->readFails) {
            reply[result] = 0x84;
            break;
        }
        // Longer values are cut to the record's field; shorter ones leave zeros after them.
        std::memcpy(reply.data() + bytes, key->bytes.constData(), std::min<std::size_t>(key->bytes.size(), bytesSize));
        break;
    case cmdKeyAtIndex: {
        const std::uint32_t i = getU32(request, smcrecord::index);
        // Only listed keys have an index, so the computed "#KEY" is never enumerated.
        if (i >= script_->keys.size() || script_->keys[i].indexFails) {
            reply[result] = 0x84;
            break;
        }
        putU32(reply, smcrecord::key, pack(script_->keys[i].name));
        break;
    }
    default: reply[result] = 0x84;
    }
    return reply;
}
