#pragma once
// One running copy of the program per user session. The first launch owns the claim; a later
// launch asks that copy to show itself and then leaves.
#include <QObject>

class SingleInstance : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // True: this process is the one copy, and `activated` fires whenever another launch asks.
    // False: another copy runs (and, where it can be reached, has been asked to show itself).
    virtual bool claim() = 0;

signals:
    void activated();
};
