// Class 'M': measurement-engine debug text from the chip.
#include "plc_Catalogue.h"
#include "plc_CatalogueDefs.h"

using namespace plcdef;

const PlcMsgEntry g_Chip2HostM[PLC_C2H_M_COUNT] = {msg('m', 2044, true, g_MsgDbg)};
