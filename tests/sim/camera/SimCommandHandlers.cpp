#include <cstring>

#include "SimCameraDevice.h"
#include "SimCommandChannel.h"

// The commands of the simulated firmware, one handler per opcode. Word 3 of the reply (bytes
// 12..15) is preset to "done" by the channel; a handler overwrites it to report a failure.
namespace qxsim {

namespace {

enum : uint32_t {
    kReadRegister = 0x11,
    kWriteRegister = 0x12,
    kRestart = 0x1D,
    kGetVersions = 0x21,
    kProbe = 0x23,
    kReadRegisterThird = 0x27,
    kWriteRegisterThird = 0x28,
    kSetTolvarConstant = 0x41,
    kGetTolvarConstant = 0x42,
};

constexpr size_t kValueWord = 4;

uint32_t lookup(const std::map<uint32_t, uint32_t>& space, uint32_t key) {
    auto it = space.find(key);
    return it == space.end() ? 0 : it->second;
}

void readRegister(SimCameraDevice& d, SimCommandChannel::Exchange& x) {
    x.reply.SetWord(kValueWord, lookup(d.Registers(x.request.Word(1)), x.request.Word(3)));
}

void writeRegister(SimCameraDevice& d, SimCommandChannel::Exchange& x) {
    d.Registers(x.request.Word(1))[x.request.Word(3)] = x.request.Word(4);
}

void restart(SimCameraDevice& d, SimCommandChannel::Exchange&) {
    d.CountRestart();
    d.Boot();
}

void getVersions(SimCameraDevice& d, SimCommandChannel::Exchange& x) {
    std::memcpy(x.reply.bytes + 20, d.VersionText(), 16);
    x.reply.SetWord(9, d.IspVersion());
}

void probe(SimCameraDevice&, SimCommandChannel::Exchange& x) {
    x.reply.SetWord(kValueWord, 0);
}

void readRegisterThird(SimCameraDevice& d, SimCommandChannel::Exchange& x) {
    x.reply.SetWord(kValueWord, lookup(d.ThirdRegisters(), x.request.Word(3)));
}

void writeRegisterThird(SimCameraDevice& d, SimCommandChannel::Exchange& x) {
    d.ThirdRegisters()[x.request.Word(3)] = x.request.Word(4);
}

void setTolvarConstant(SimCameraDevice& d, SimCommandChannel::Exchange& x) {
    d.TolvarConstants()[x.request.Word(3)] = x.request.Word(4);
}

void getTolvarConstant(SimCameraDevice& d, SimCommandChannel::Exchange& x) {
    x.reply.SetWord(kValueWord, lookup(d.TolvarConstants(), x.request.Word(3)));
}

}  // namespace

void InstallStandardCommandHandlers(SimCommandChannel& channel) {
    channel.SetHandler(kReadRegister, readRegister);
    channel.SetHandler(kWriteRegister, writeRegister);
    channel.SetHandler(kRestart, restart);
    channel.SetHandler(kGetVersions, getVersions);
    channel.SetHandler(kProbe, probe);
    channel.SetHandler(kReadRegisterThird, readRegisterThird);
    channel.SetHandler(kWriteRegisterThird, writeRegisterThird);
    channel.SetHandler(kSetTolvarConstant, setTolvarConstant);
    channel.SetHandler(kGetTolvarConstant, getTolvarConstant);
}

}  // namespace qxsim
