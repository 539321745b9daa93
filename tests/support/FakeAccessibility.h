#pragma once
// The accessibility service as the test sets it: the permission, the focused element's selection
// and whether it takes new text; replacements are recorded.
#include "platform/Accessibility.h"

#include <QList>
#include <QPair>

#include <functional>

class FakeAccessibility : public Accessibility {
public:
    bool trust = false;
    bool grantOnRequest = true;
    int requests = 0;
    int settingsOpened = 0;
    std::optional<AccessibleSelection> selection;
    int selectionReads = 0;
    bool replaceWorks = true;
    QList<QPair<AccessibleElement, QString>> replaced;

    QCoro::Task<bool> trusted() override { co_return trust; }
    QCoro::Task<bool> requestTrust() override {
        ++requests;
        if (grantOnRequest) trust = true;
        co_return trust;
    }
    bool openSettings() override {
        ++settingsOpened;
        return false;
    }
    QCoro::Task<std::optional<AccessibleSelection>> focusedSelection() override {
        ++selectionReads;
        // A copy: co_return of a member would move out of it.
        std::optional<AccessibleSelection> kq = selection;
        co_return kq;
    }
    QCoro::Task<bool> replaceSelection(AccessibleElement element, QString text) override {
        if (!replaceWorks) co_return false;
        replaced.append({element, text});
        if (selection && selection->element == element) selection->text = text;
        co_return true;
    }
};
