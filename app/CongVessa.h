#pragma once
// The hub's view of the assistant panel. The panel is built once, with its conversation model,
// and kept for the rest of the process.
class CongVessa {
public:
    virtual ~CongVessa() = default;
    virtual bool dangHien() const = 0;
    // Places the panel under the mouse pointer's screen and brings it to the front.
    virtual void mo() = 0;
    // Hides it; the panel stays for the next show.
    virtual void dong() = 0;
};
