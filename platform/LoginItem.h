#pragma once
// Starting the program when the user logs in.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Registers (on) or unregisters (off); false on failure.
    virtual bool setEnabled(bool on) = 0;
    // Whether the program will start at the next login.
    virtual bool enabled() = 0;
};
