/*
 * Fills the front-window record from the active X11 window and marks it as a terminal when either
 * part of its class is in a fixed table. With no active window there is no record at all, not an
 * empty one.
 */
#include "platform/linux/X11FrontWindow.h"

#include <QSet>

bool X11FrontWindow::isTerminal(const QString& instance, const QString& wmClass) {
    // The terminals of the Mac build by their Linux class names where they have one, and the
    // common Linux terminals.
    static const QSet<QString> terminals = {
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("kgx"),
        QStringLiteral("konsole"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("wezterm"),
        QStringLiteral("tilix"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("terminator"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("warp"),
        QStringLiteral("dev.warp.warp"),
        QStringLiteral("hyper"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("st-256color"),
    };
    // The names are lowered before the lookup, so an entry in the table must be lower case to
    // match: "XTerm" is found as "xterm".
    return terminals.contains(instance.toLower()) || terminals.contains(wmClass.toLower());
}

std::optional<FrontWindowInfo> X11FrontWindow::current() {
    const std::optional<ActiveWindow> w = x11_.get();
    if (!w) return std::nullopt;
    FrontWindowInfo info;
    info.window = w->window;
    info.pid = w->pid;
    // The class part keeps its own case here; the instance part serves the terminal test alone.
    info.appId = w->wmClass;
    info.terminal = isTerminal(w->wmInstance, w->wmClass);
    return info;
}
