#include "Hal11_Event.h"

#include "HalTrace.h"

bool Hal11_HandleEvent(uint8_t, const uint8_t*, uint16_t) {
    HAL_DBG("Hal11_HandleEvent : Msg not an event ");
    return false;
}
