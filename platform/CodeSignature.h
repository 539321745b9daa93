#pragma once
// Whether a downloaded application folder is the maker's own, unaltered build.
#include <QString>

class CodeSignature {
public:
    virtual ~CodeSignature() = default;
    // True only when this copy trusts a signing key and the folder at `bundle` carries a valid
    // signature by that key over exactly what the folder holds. Called off the main thread;
    // implementations keep no mutable state.
    virtual bool verify(const QString& bundle) const = 0;
};
