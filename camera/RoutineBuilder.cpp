#include "RoutineBuilder.h"

#include <cinttypes>

namespace {

// Bus code of the chip's sensor read and write instructions, by bus index.
uint32_t busCode(int32_t bus) {
    switch (bus) {
        case 1:
            return 4;
        case 2:
            return 5;
        case 4:
            return 6;
        default:
            return 0;
    }
}

const char* orEmpty(const char* text) {
    return text ? text : "";
}

}  // namespace

void RoutineBuilder::setBuffer(uint32_t* words, int32_t n) {
    m_begin = words;
    m_count = 0;
    m_capacity = n;
    m_limit = words && n > 0 ? n - 1 : 0;
    m_overflowed = false;
}

bool RoutineBuilder::openTextFile(const char* path) {
    m_text.reset(std::fopen(path, "w"));
    return printing();
}

void RoutineBuilder::closeTextFile() {
    m_text.close();
}

void RoutineBuilder::emit(uint32_t word) {
    if (m_count >= m_limit) {
        std::printf("Overflow!!!\n");
        m_overflowed = true;
        return;
    }
    m_begin[m_count++] = word;
}

void RoutineBuilder::startRoutine(int32_t id, int32_t major, int32_t minor, int32_t patch) {
    if (storing()) {
        emit(uint32_t(id) << 24 | (uint32_t(major) & 0xFF) << 16 | (uint32_t(minor) & 0xFF) << 8 |
             (uint32_t(patch) & 0xFF));
    }
    if (printing()) {
        std::fprintf(m_text.get(), "startRoutine(%s, 0x%x, 0x%x, 0x%x);\n", routineText(id).c_str(),
                     unsigned(major), unsigned(minor), unsigned(patch));
    }
    m_registerPage = kNoPage;
}

void RoutineBuilder::endRoutine() {
    if (storing()) emit(kEndWord);
    if (printing()) std::fprintf(m_text.get(), "endRoutine();\n");
}

bool RoutineBuilder::takeRoutine(uint32_t*& words, int32_t& count) {
    if (storing() && (m_count == 0 || m_begin[m_count - 1] != kEndWord)) emit(kEndWord);
    words = m_begin;
    count = m_count;
    const bool complete = !m_overflowed;
    m_count = 0;
    m_overflowed = false;
    m_registerPage = kNoPage;
    return complete;
}

void RoutineBuilder::writeWord(uint32_t addr, uint32_t value) {
    if (!storing()) return;
    emit(0xC0000000u | (addr & 0x1FFFFF));
    emit(value);
}

void RoutineBuilder::emitAddressForm(uint32_t addr) {
    if (storing()) emit(0xA0000000u | (addr & 0x1FFFFF));
}

void RoutineBuilder::emitByteAddressForm(uint32_t byte, uint32_t addr) {
    if (storing()) emit(0x80000000u | (byte & 0xFF) << 21 | (addr & 0x1FFFFF));
}

void RoutineBuilder::callSubroutine(int32_t id) {
    if (storing()) emit(0x20000000u | uint32_t(id));
    if (printing()) {
        std::fprintf(m_text.get(), "\ncallSubroutine(%s);\n\n", routineText(id).c_str());
    }
}

void RoutineBuilder::callSubroutineIndexed(int32_t routine, int32_t reg, int32_t count) {
    if (storing()) {
        emit(0x20400000u | (uint32_t(count) & 0xF) << 16 | (uint32_t(reg) & 0xFF) << 8 |
             (uint32_t(routine) & 0xFF));
    }
    if (printing()) {
        std::fprintf(m_text.get(), "\ncallSubroutineIndexed(%s, %s, %d);\n\n",
                     routineText(routine).c_str(), registerText(reg).c_str(), count);
    }
}

void RoutineBuilder::callSubroutineIndexedImmediate(int32_t reg, int32_t count,
                                                    const uint8_t* routines) {
    const int32_t n = routines && count > 0 ? count : 0;
    if (storing()) {
        emit(0x20800000u | (uint32_t(count) & 0xF) << 16 | (uint32_t(reg) & 0xFF) << 8);
        // Four routine ids per word, the first in the low byte; unused bytes are 0xFF.
        for (int32_t i = 0; i < n; i += 4) {
            uint32_t word = 0;
            for (int32_t b = 0; b < 4; ++b) {
                const uint32_t id = i + b < n ? routines[i + b] : 0xFF;
                word |= id << (8 * b);
            }
            emit(word);
        }
    }
    if (printing()) {
        std::fprintf(m_text.get(), "\ncallSubroutineIndexedImmediate(%s, %d",
                     registerText(reg).c_str(), count);
        for (int32_t i = 0; i < n; ++i) {
            std::fprintf(m_text.get(), ", %s", routineText(routines[i]).c_str());
        }
        std::fprintf(m_text.get(), ");\n\n");
    }
}

void RoutineBuilder::poll(int32_t negate, int32_t less, int32_t shift, int32_t widthMinusOne,
                          int32_t value, const char* comment) {
    if (storing()) {
        emit(0x38000000u | (uint32_t(negate) & 1) << 26 | (uint32_t(less) & 1) << 25 |
             (uint32_t(shift) & 0x1F) << 20 | (uint32_t(widthMinusOne) & 0xF) << 16 |
             (uint32_t(value) & 0xFFFF));
    }
    if (printing()) {
        // The mask of width bits; computed in 64 bits so that a full 32-bit width is defined.
        const int64_t width = int64_t(widthMinusOne) + 1;
        const uint32_t mask = width <= 0    ? 0
                              : width >= 32 ? 0xFFFFFFFFu
                                            : uint32_t((uint64_t(1) << width) - 1);
        std::fprintf(m_text.get(),
                     "poll(%d, %d, %d, %d, 0x%x); // %s(((reg >> %d) & 0x%x) %s 0x%x) %s\n", negate,
                     less, shift, widthMinusOne, unsigned(value), negate ? "!" : "", shift, mask,
                     less ? "<" : "=", unsigned(value), orEmpty(comment));
    }
}

void RoutineBuilder::i2cWriteWeb(int32_t bus, int32_t reg, int32_t value, const char* comment) {
    const uint32_t r = uint32_t(reg) & 0xFFFF;
    if (storing()) emit(0x40000000u | busCode(bus) << 24 | (uint32_t(value) & 0xFF) << 16 | r);
    if (printing()) {
        std::fprintf(m_text.get(), "i2cWriteWeb(%d, 0x%x, 0x%x); // 0x%x %s\n", bus, r,
                     unsigned(value) & 0xFF, r, orEmpty(comment));
    }
}

void RoutineBuilder::i2cReadWeb(int32_t bus, int32_t reg, int32_t mask, const char* comment) {
    const uint32_t r = uint32_t(reg) & 0xFFFF;
    if (storing()) emit(0x48000000u | busCode(bus) << 24 | (uint32_t(mask) & 0xFF) << 16 | r);
    if (printing()) {
        std::fprintf(m_text.get(), "i2cReadWeb(%d, 0x%x, 0x%x); // 0x%x %s\n", bus, r,
                     unsigned(mask) & 0xFF, r, orEmpty(comment));
    }
}

void RoutineBuilder::i2cWriteWebImm(int32_t type, int32_t reg, uint32_t value,
                                    const char* comment) {
    const uint32_t r = uint32_t(reg) & 0xFFFF;
    if (storing()) {
        switch (type) {
            case 1:
                emit((0x5C000000u + r) | (value & 0xFF) << 16);
                break;
            case 2:
                // The 16-bit form carries only the low byte of the register; its high byte is
                // the page, selected once for a run of writes to the same page.
                if (int32_t(r & 0xFF00) != m_registerPage) {
                    emit(0x65000000u | r >> 8);
                    m_registerPage = int32_t(r & 0xFF00);
                }
                emit(0x6D000000u | (value & 0xFFFF) << 8 | (r & 0xFF));
                break;
            case 4:
                emit(0x56000000u + r);
                emit(value);
                break;
            default:
                break;
        }
    }
    if (printing()) {
        std::fprintf(m_text.get(), "i2cWriteWebImm(%d, 0x%x, 0x%x); // 0x%x %s\n", type, r, value,
                     r, orEmpty(comment));
    }
}

void RoutineBuilder::microSleep(int32_t microseconds, const char* comment) {
    if (storing()) emit(0xF8000000u | (uint32_t(microseconds) & 0xFFFFFF));
    if (printing()) {
        if (comment) {
            std::fprintf(m_text.get(), "microSleep(%d); // %s\n", microseconds, comment);
        } else {
            std::fprintf(m_text.get(), "microSleep(%d);\n", microseconds);
        }
    }
}

void RoutineBuilder::comment(const char* text) {
    if (printing()) std::fprintf(m_text.get(), "// %s\n", orEmpty(text));
}

void RoutineBuilder::commentLine(const char* text, bool newline) {
    if (printing()) std::fprintf(m_text.get(), "//%s%s", orEmpty(text), newline ? "\n" : "");
}

void RoutineBuilder::defineRoutine(int32_t id, const char* name) {
    if (!name) return;
    m_routineNames[id] = name;
    m_routineIds[name] = id;
}

void RoutineBuilder::defineRegister(int32_t value, const char* name) {
    if (!name) return;
    m_registerNames[value] = name;
    m_registerValues[name] = value;
}

const char* RoutineBuilder::routineName(int32_t id) const {
    const auto it = m_routineNames.find(id);
    return it == m_routineNames.end() ? "Unknown routine" : it->second.c_str();
}

const char* RoutineBuilder::registerName(int32_t value) const {
    const auto it = m_registerNames.find(value);
    return it == m_registerNames.end() ? "Unknown register" : it->second.c_str();
}

int32_t RoutineBuilder::routineIdByName(const char* name) const {
    if (!name) return -1;
    const auto it = m_routineIds.find(name);
    if (it == m_routineIds.end()) {
        std::printf("cannot find routine %s\n", name);
        return -1;
    }
    return it->second;
}

int32_t RoutineBuilder::registerValueByName(const char* name) {
    if (!name) return 0;
    const auto it = m_registerValues.find(name);
    if (it != m_registerValues.end()) return it->second;
    std::printf("Bomb: cannot find constant or register\n");
    m_registerValues[name] = 0;
    return 0;
}

std::string RoutineBuilder::routineText(int32_t id) const {
    const auto it = m_routineNames.find(id);
    return it == m_routineNames.end() ? std::to_string(id) : it->second;
}

std::string RoutineBuilder::registerText(int32_t value) const {
    const auto it = m_registerNames.find(value);
    return it == m_registerNames.end() ? std::to_string(value) : it->second;
}
