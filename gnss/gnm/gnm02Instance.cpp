// Session instances. Not served yet: no instance exists, so a recovery report is only traced.
#include "gnm02Instance.h"

#include "GnmTrace.h"

void Gnm02_57HandleRecovery(uint16_t instanceId) {
    GNM_TRACE(LBS_OSA_SEV_DEBUG, "Gnm02_57HandleRecovery : not served yet, InstnId=%d",
              int(instanceId));
}
