// The hub's login item switch.
#include "app/Khay.h"

#include "platform/LoginItem.h"

void Khay::datTuChay(bool bat) {
    if (!pt_.tuChay) return;
    // A refusal is not shown: the switch follows what the system now says.
    pt_.tuChay->setEnabled(bat);
    dat(tuChay_, pt_.tuChay->enabled(), &Khay::tuChayDoi);
}
