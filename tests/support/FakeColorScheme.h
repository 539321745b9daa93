#pragma once
// A desktop colour-scheme preference that a test sets by hand.
#include "platform/ColorScheme.h"

namespace testsupport {

class FakeColorScheme : public ColorScheme {
public:
    Preference value = Preference::None;

    Preference preference() const override { return value; }
    void set(Preference p) {
        value = p;
        emit preferenceChanged(p);
    }
};

}  // namespace testsupport
