// The hub's login item switch.
#include "app/Khay.h"
#include "app/NhatKy.h"

#include "platform/LoginItem.h"

void Khay::datTuChay(bool bat) {
    if (!pt_.tuChay) return;
    // A refusal is not shown: the switch follows what the system now says.
    if (!pt_.tuChay->setEnabled(bat))
        qCWarning(nhatKyApp) << "Start at login: could not be turned" << (bat ? "on" : "off");
    dat(tuChay_, pt_.tuChay->enabled(), &Khay::tuChayDoi);
}
