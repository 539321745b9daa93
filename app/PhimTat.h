#pragma once
// A key combination that runs an action from anywhere: through the desktop's global grab while
// another program is in front, and through an application-wide key filter while this program
// has the keyboard. Every path queues the action on the main thread; a held key runs it once.
#include "app/CongPhimTat.h"
#include "platform/GlobalHotKey.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class PhimTat : public QObject, public CongPhimTat {
    Q_OBJECT
public:
    // `maPhim` and `boTro` are the virtual key code and modifier bits of the assistant's
    // combination (PhimVessa); `heThong` is the desktop's grab, none where there is none.
    PhimTat(std::uint32_t maPhim, std::uint32_t boTro, std::function<void()> viec,
            std::unique_ptr<GlobalHotKey> heThong);
    ~PhimTat() override;

    // What the key filter matches: a Qt key and exactly these modifiers.
    struct PhimQt {
        int phim = 0;
        Qt::KeyboardModifiers boTro;
    };
    // The combination for the desktop grab and for the key filter; none for a key code this
    // program does not know.
    static std::optional<GlobalHotKey::Combination> toHopHeThong(std::uint32_t maPhim, std::uint32_t boTro);
    static std::optional<PhimQt> toHopQt(std::uint32_t maPhim, std::uint32_t boTro);

    // Whether the desktop grab was taken.
    bool coToanCuc() const { return toanCuc_; }
    std::uint32_t id() const { return id_; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void chay();

    std::function<void()> viec_;
    std::optional<PhimQt> phimQt_;
    std::unique_ptr<GlobalHotKey> heThong_;
    bool toanCuc_ = false;
    std::uint32_t id_ = 0;
};
