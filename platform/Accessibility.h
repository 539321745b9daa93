#pragma once
// The desktop's accessibility service as quick translate uses it: whether applications expose
// their text to us, the focused element's selected text, and replacing that selection.
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// One accessible element of another application; compares equal only to the same element.
struct AccessibleElement {
    QString service;
    QString path;
    bool operator==(const AccessibleElement&) const = default;
};

struct AccessibleSelection {
    // The selected text; empty when the element is there but its text could not be read.
    QString text;
    // Whether the element takes new text; absent when the element could not say.
    std::optional<bool> editable;
    AccessibleElement element;
};

class Accessibility {
public:
    virtual ~Accessibility() = default;
    // Whether applications expose their text now. Never fails: a missing service is a no.
    virtual QCoro::Task<bool> trusted() = 0;
    // Asks the desktop to turn application accessibility on; returns the answer of `trusted()`
    // afterwards.
    virtual QCoro::Task<bool> requestTrust() = 0;
    // Opens the desktop's own accessibility settings; false when there is nothing to open.
    virtual bool openSettings() = 0;
    // The focused element with its selection: absent when no element has the focus or it
    // neither gives its text nor says whether it takes new text.
    virtual QCoro::Task<std::optional<AccessibleSelection>> focusedSelection() = 0;
    // Puts `text` in place of the element's current selection; true when the element took it.
    virtual QCoro::Task<bool> replaceSelection(AccessibleElement element, QString text) = 0;
};
