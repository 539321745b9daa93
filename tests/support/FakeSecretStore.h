#pragma once
// An in-memory secret store. Its answer can be set to any state of a real store, it can be made
// slow, and it records what is written to it. Called from worker threads, hence the lock.
#include "platform/SecretStore.h"

#include <QList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

class FakeSecretStore : public SecretStore {
public:
    struct Item {
        QString service;
        QString account;
        QString label;
        QByteArray value;
    };

    // A store holding `value` for any service and account.
    void hold(const QByteArray& value, const QString& label = QStringLiteral("earlier label")) {
        std::lock_guard lock(m_mutex);
        m_state = State::Found;
        m_item = {QString(), QString(), label, value};
    }
    // NotFound: empty store; Locked or NoStore: reads fail that way and writes are refused.
    void setState(State s) {
        std::lock_guard lock(m_mutex);
        m_state = s;
    }
    // Refuse writes even while reads work.
    void refuseWrites(bool refuse) { m_refuse = refuse; }
    // Each call waits this long before it answers.
    void setDelay(std::chrono::milliseconds d) { m_delayMs = int(d.count()); }

    QList<Item> writes() const {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }
    Item item() const {
        std::lock_guard lock(m_mutex);
        return m_item;
    }

    int reads() const { return m_reads.load(); }

    Read read(const QString&, const QString&) override {
        ++m_reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs.load()));
        std::lock_guard lock(m_mutex);
        if (m_state == State::Found) return {State::Found, m_item.value};
        return {m_state, {}};
    }

    bool write(const QString& service, const QString& account, const QString& label,
               const QByteArray& value) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs.load()));
        std::lock_guard lock(m_mutex);
        m_writes.append({service, account, label, value});
        if (m_refuse || m_state == State::Locked || m_state == State::NoStore) return false;
        // An existing item keeps its label.
        const QString keptLabel = m_state == State::Found ? m_item.label : label;
        m_item = {service, account, keptLabel, value};
        m_state = State::Found;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    State m_state = State::NotFound;
    Item m_item;
    QList<Item> m_writes;
    std::atomic<bool> m_refuse{false};
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_reads{0};
};
