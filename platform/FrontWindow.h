#pragma once
// The window the user is working in.
#include <QString>

#include <optional>

struct FrontWindowInfo {
    quint64 window = 0;  // the system's window identifier
    qint32 pid = 0;      // its process, 0 when the window does not say
    QString appId;       // the application's class name, empty when unknown
    bool terminal = false;
};

class FrontWindow {
public:
    virtual ~FrontWindow() = default;
    // Absent when no window is in front or the desktop does not tell.
    virtual std::optional<FrontWindowInfo> current() = 0;
};
