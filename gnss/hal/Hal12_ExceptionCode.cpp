// Meaning of an exception vector and cause of the Brindle and Cobblerun chips, traced by their
// stack dump.
#include "HalFaultReport.h"
#include "HalTrace.h"

// Each vector names the causes it knows; a cause it does not know is looked up under the
// vector it leads on to, until one matches or the chain ends.
void Hal12_ExceptionCodeReadon(uint8_t vector, uint8_t cause) {
    uint32_t v = vector;
    for (;;) {
        const char* text = nullptr;
        uint32_t next = 0;
        switch (v) {
            case 0x04:
                if (cause == 0) text = "Memory Error : External Memory Bus Error";
                next = 0x08;
                break;
            case 0x08:
                if (cause == 0) text = "Instruction Error : Illegal Instruction";
                if (cause == 1) text = "Instruction Error : Illegal Instruction Sequence";
                next = 0x0C;
                break;
            case 0x0C: {
                static const char* const kTexts[] = {
                    "EV_MachineCheck : Double Fault",
                    "EV_MachineCheck : Overlapping TLB Entries",
                    "EV_MachineCheck : Fatal TLB Error",
                    "EV_MachineCheck : Fatal Cache error (Reserved)",
                    "EV_MachineCheck : Kernel data memory error",
                    "EV_MachineCheck : Data Flush Memory error",
                    "EV_MachineCheck : Instruction Fetch Memory Error",
                };
                if (cause < 7) text = kTexts[cause];
                next = 0x10;
                break;
            }
            case 0x10:
                if (cause == 0) text = "EV_TLBMissI : Instruction Fetch TLB miss";
                if (cause >= 1 && cause <= 3) text = "EV_TLBMissD : Data TLCB Miss";
                next = 0xF0;
                break;
            case 0x14:
                if (cause >= 1 && cause <= 3) text = "EV_TLBMissD : Data TLCB Miss";
                next = 0x18;
                break;
            case 0x18: {
                // One text a line: the long one is kept whole.
                static const char kWrite[] =
                    "EV_ProtV : Data TLB violation or Memory Write errors (further details in ECR "
                    "register)";
                static const char* const kTexts[] = {
                    "EV_ProtV : Instruction Fetch Protection Violation",
                    "EV_ProtV : Memory Read errors (further details in ECR register)",
                    kWrite,
                    "EV_ProtV : Data TLB protection violation or Memory RMW error ",
                };
                if (cause < 4) text = kTexts[cause];
                next = 0xF0;
                break;
            }
            case 0x1C: {
                static const char* const kTexts[] = {
                    "EV_PrivilegeV : Privilege Violation",
                    "EV_PrivilegeV : Disabled Extension",
                    "EV_PrivilegeV : Action Point Hit, Instruction Fetch ",
                };
                if (cause < 3) text = kTexts[cause];
                next = 0xF0;
                break;
            }
            case 0x2C:
                if (cause == 0) text = "EV_DivZero : Divide by 0";
                next = 0xF0;
                break;
            case 0x30:
                if (cause == 0) text = "EV_DCError : Data Cache Consistency error";
                next = 0xF0;
                break;
            case 0x34:
                if (cause == 0) text = "EV_Maligned : Misaligned data access";
                next = 0xF0;
                break;
            case 0xF0:
                if (cause == 6) text = "Floating Point Exception - Invalid Exception";
                if (cause == 7) text = "Floating Point Exception - Divide by 0";
                if (cause == 8) text = "Floating Point Exception - Overflow Exception";
                if (cause == 9) text = "Floating Point Exception - qNaN i/p";
                next = 0x80;
                break;
            case 0x80: {
                const char* dir = (cause & 8) != 0 ? "Write" : "Read";
                if ((cause & 1) != 0)
                    HAL_INFO("AUX bus bad address in %s direction", dir);
                else if ((cause & 2) != 0)
                    HAL_INFO("Security breach in Aux in %s direction", dir);
                else if ((cause & 4) != 0)
                    HAL_INFO("AUX bus timeout in %s direction", dir);
                return;
            }
            default:
                HAL_INFO(" Unknown exception reason code");
                return;
        }
        if (text != nullptr) {
            HAL_INFO("%s", text);
            return;
        }
        v = next;
    }
}
