#pragma once
// The hub's view of quick translate.
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QObject;

class CongDich {
public:
    // One translation: the text, the detected source language and the language it went into.
    struct KetQua {
        QString chu;
        QString tu;
        QString sang;
    };

    virtual ~CongDich() = default;
    virtual bool bat() const = 0;
    // Turns the switch; a change runs the save hook.
    virtual void datBat(bool bat) = 0;
    virtual QString dichSang() const = 0;
    // Stores the chosen target code; every assignment runs the save hook.
    virtual void datDichSang(const QString& ma) = 0;
    // The language translations go into: the chosen code unless it is empty or the interface
    // language's own, else the other of Vietnamese and English.
    virtual QString dichSangThuc() const = 0;
    virtual bool coQuyen() const = 0;
    // Translates with the direction rule; absent on failure.
    virtual QCoro::Task<std::optional<KetQua>> dich(QString chu) = 0;
    // Run after every change of the switch and of the target language.
    virtual void datLuu(std::function<void()> luu) = 0;
    // Asked before acting; true while a game runs.
    virtual void datDangChoiGame(std::function<bool()> hoi) = 0;
    // Tests the accessibility permission again and re-arms the key watch when it was just granted.
    virtual void kiemQuyen() = 0;
    // Asks the desktop for the permission; opens its settings while it is still missing.
    virtual void xinQuyen() = 0;
    // Runs `khiDoi` after each change of the permission, the switch or the target, for as long
    // as `nguoiNghe` lives.
    virtual void theoDoi(QObject* nguoiNghe, std::function<void()> khiDoi) = 0;
};
