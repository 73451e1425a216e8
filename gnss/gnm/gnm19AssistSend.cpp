#include "gnm19AssistSend.h"

#include "HalLittleEndian.h"
#include "gnm07ZxSend.h"

bool Gnm19_12SendClearNv(uint8_t kind, uint16_t itemMask) {
    uint8_t record[4] = {kind, 0, 0, 0};
    Hal_StoreLe16(record + 2, itemMask);
    uint8_t hdr[3] = {'A', 'r', 0};
    hdr[2] = Gnm07_07GetSequenceNum(hdr);
    return Gnm07_06EncodeNSend(hdr, record, "CLEAR POSN DATA");
}
