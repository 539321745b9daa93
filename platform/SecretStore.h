#pragma once
// The user's store of small secrets (the desktop's Secret Service on Linux).
#include <QByteArray>
#include <QString>

class SecretStore {
public:
    enum class State {
        Found,     // the item exists and its value was read
        NotFound,  // the store answered: no such item
        Locked,    // the item may exist but cannot be read now (locked, refused, dismissed prompt)
        NoStore,   // there is no store to ask at all
    };
    struct Read {
        State state = State::NoStore;
        QByteArray value;
    };

    virtual ~SecretStore() = default;
    // Both calls may block (a bus round trip, an unlock prompt) and are made off the main thread,
    // possibly from several threads.
    virtual Read read(const QString& service, const QString& account) = 0;
    // Adds the item with its label; an existing item keeps its label and gets the new value only.
    virtual bool write(const QString& service, const QString& account, const QString& label,
                       const QByteArray& value) = 0;
};
