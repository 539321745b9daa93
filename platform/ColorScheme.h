#pragma once
// The desktop's light or dark preference. Reading it never blocks: `preference()` is the last
// value the desktop reported, and `preferenceChanged` tells when it moves.
#include <QObject>

class ColorScheme : public QObject {
    Q_OBJECT
public:
    // None: the desktop states no preference, or there is no one to ask.
    enum class Preference { None, Dark, Light };
    Q_ENUM(Preference)

    using QObject::QObject;
    ~ColorScheme() override = default;

    virtual Preference preference() const = 0;

signals:
    void preferenceChanged(ColorScheme::Preference preference);
};
