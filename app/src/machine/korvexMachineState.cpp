/*
 * Updates the machine snapshot: one method clears the flags tied to the port, the other copies in
 * the serial layer's status.
 */
#include "machine/korvexMachineState.h"

void KorvexMachineState::resetLinkState()
{
    doorOpen = false;
    chillerOff = false;
    limitHit = false;
    communicationError = false;
    disconnected = 1;
}

void KorvexMachineState::assignStatus(const ST_SERIAL_STATUS &s)
{
    status = s;
    doorOpen = s.doorOpen;
    chillerOff = s.chillerOff;
    limitHit = s.limitHit;
    machineName = s.modelName;
}
