#pragma once
// "Start with macOS", as the general and the stats page show it: a settings row whose switch
// shows the hub's login-item state and, when flipped, asks the hub to change it, then shows
// whatever the hub reads back (a refusal, or a registration awaiting approval, stays off).
#include "ui/TheCaiDat.h"

class CongTac;
class Khay;

class TheTuChay : public TheCaiDat {
    Q_OBJECT
public:
    explicit TheTuChay(Khay* khay, QWidget* parent = nullptr);

    CongTac* congTac() const { return congTac_; }

private:
    Khay* khay_;
    CongTac* congTac_;
};
