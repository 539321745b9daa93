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

// An element's whole text with its selection, as indexes into that text (UTF-16 units); an
// element without a selection gives its caret as an empty one.
struct AccessibleText {
    QString text;
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
    bool operator==(const AccessibleText&) const = default;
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
    // The element's whole text and its selection; absent when it does not give them.
    virtual QCoro::Task<std::optional<AccessibleText>> textOf(AccessibleElement element) = 0;
    // Puts `text` in place of [from, to) of the element's text (indexes as `textOf` gives them);
    // true when the element took it. On false the element's text may still have changed: the
    // caller reads it again.
    virtual QCoro::Task<bool> replaceText(AccessibleElement element, qsizetype from, qsizetype to, QString text) = 0;
};
