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
        std::lock_guard lock(mutex_);
        state_ = State::Found;
        item_ = {QString(), QString(), label, value};
    }
    // NotFound: empty store; Locked or NoStore: reads fail that way and writes are refused.
    void setState(State s) {
        std::lock_guard lock(mutex_);
        state_ = s;
    }
    // Refuse writes even while reads work.
    void refuseWrites(bool refuse) { refuse_ = refuse; }
    // Each call waits this long before it answers.
    void setDelay(std::chrono::milliseconds d) { delayMs_ = int(d.count()); }

    QList<Item> writes() const {
        std::lock_guard lock(mutex_);
        return writes_;
    }
    Item item() const {
        std::lock_guard lock(mutex_);
        return item_;
    }

    int reads() const { return reads_.load(); }

    Read read(const QString&, const QString&) override {
        ++reads_;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
        std::lock_guard lock(mutex_);
        if (state_ == State::Found) return {State::Found, item_.value};
        return {state_, {}};
    }

    bool write(const QString& service, const QString& account, const QString& label, const QByteArray& value) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
        std::lock_guard lock(mutex_);
        writes_.append({service, account, label, value});
        if (refuse_ || state_ == State::Locked || state_ == State::NoStore) return false;
        // An existing item keeps its label.
        const QString keptLabel = state_ == State::Found ? item_.label : label;
        item_ = {service, account, keptLabel, value};
        state_ = State::Found;
        return true;
    }

private:
    mutable std::mutex mutex_;
    State state_ = State::NotFound;
    Item item_;
    QList<Item> writes_;
    std::atomic<bool> refuse_{false};
    std::atomic<int> delayMs_{0};
    std::atomic<int> reads_{0};
};
