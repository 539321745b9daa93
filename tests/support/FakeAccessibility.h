#pragma once
// The accessibility service as the test sets it: the permission, the focused element's selection
// and whether it takes new text, its whole text; replacements change that text and are recorded.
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
    // The selected element's whole text, when it gives it.
    std::optional<AccessibleText> content;
    bool replaceWorks = true;
    // The element's own way with its first replacement: it may keep only part of the new text,
    // or insert it and then refuse to delete the old.
    std::function<QString(const QString&)> keeps;
    bool deleteWorks = true;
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
    QCoro::Task<std::optional<AccessibleText>> textOf(AccessibleElement element) override {
        std::optional<AccessibleText> kq;
        if (selection && selection->element == element) kq = content;
        co_return kq;
    }
    QCoro::Task<bool> replaceText(AccessibleElement element, qsizetype from, qsizetype to, QString text) override {
        if (!replaceWorks || !content || !selection || selection->element != element) co_return false;
        replaced.append({element, text});
        const QString kept = keeps ? keeps(text) : text;
        const bool deletes = deleteWorks;
        keeps = nullptr;
        deleteWorks = true;
        content->text.insert(to, kept);
        content->selectionStart = content->selectionEnd = to + kept.size();
        if (!deletes) co_return false;
        content->text.remove(from, to - from);
        content->selectionStart = content->selectionEnd = from + kept.size();
        co_return true;
    }
};
