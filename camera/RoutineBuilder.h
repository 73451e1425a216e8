#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "StdioFile.h"

// Assembles a depth-chip routine: a sequence of 32-bit instruction words stored (little-endian)
// as a file of the camera's flash file system. Words go into a caller-supplied buffer; the same
// calls can print the routine's text form to a file. Without a buffer nothing is stored, without
// a text file nothing is printed.
class RoutineBuilder {
public:
    static constexpr uint32_t kEndWord = 0x28000000;
    // Register page value meaning that no page has been selected yet.
    static constexpr int32_t kNoPage = 0x10000;

    RoutineBuilder() = default;
    RoutineBuilder(const RoutineBuilder&) = delete;
    RoutineBuilder& operator=(const RoutineBuilder&) = delete;

    // At most n - 1 words are stored in words[0..n-1].
    void setBuffer(uint32_t* words, int32_t n);
    bool openTextFile(const char* path);
    void closeTextFile();

    // Stores one word; a word that does not fit is dropped with "Overflow!!!".
    void emit(uint32_t word);

    void startRoutine(int32_t id, int32_t major, int32_t minor, int32_t patch);
    void endRoutine();
    // Appends the end word unless the routine already ends with it, hands out the stored words
    // and empties the buffer. Returns false when a word was dropped since the buffer was set or
    // last taken: the routine handed out is then incomplete and must not be stored.
    bool takeRoutine(uint32_t*& words, int32_t& count);

    void writeWord(uint32_t addr, uint32_t value);
    // The two further chip-address forms, stored without a text form:
    // 0xA0000000 | addr and 0x80000000 | byte << 21 | addr (addr 21 bits, byte 8 bits).
    void emitAddressForm(uint32_t addr);
    void emitByteAddressForm(uint32_t byte, uint32_t addr);
    void callSubroutine(int32_t id);
    void callSubroutineIndexed(int32_t routine, int32_t reg, int32_t count);
    void callSubroutineIndexedImmediate(int32_t reg, int32_t count, const uint8_t* routines);
    void poll(int32_t negate, int32_t less, int32_t shift, int32_t widthMinusOne, int32_t value,
              const char* comment);
    void i2cWriteWeb(int32_t bus, int32_t reg, int32_t value, const char* comment);
    void i2cReadWeb(int32_t bus, int32_t reg, int32_t mask, const char* comment);
    // type 1, 2 or 4: 8-, 16- or 32-bit write; any other type is only printed.
    void i2cWriteWebImm(int32_t type, int32_t reg, uint32_t value, const char* comment);
    void microSleep(int32_t microseconds, const char* comment);
    void comment(const char* text);
    void commentLine(const char* text, bool newline);

    // Name tables of the text form and of the MIPI set-up lookup; empty until defined.
    void defineRoutine(int32_t id, const char* name);
    void defineRegister(int32_t value, const char* name);
    const char* routineName(int32_t id) const;
    const char* registerName(int32_t value) const;
    int32_t routineIdByName(const char* name) const;
    int32_t registerValueByName(const char* name);

    // Turns a sensor register text file into a routine with the given id. False when the file
    // cannot be read or holds no register settings, or when the routine cannot be completed (a
    // MIPI set-up that cannot be resolved, a wait too long for the chip, a full buffer).
    bool convertRegisterFile(const char* path, int32_t id);

    bool overflowed() const { return m_overflowed; }
    int32_t registerPage() const { return m_registerPage; }

private:
    bool storing() const { return m_begin != nullptr; }
    bool printing() const { return static_cast<bool>(m_text); }
    // Text form of a routine or register: its name, or its number in decimal.
    std::string routineText(int32_t id) const;
    std::string registerText(int32_t value) const;
    // The MIPI lane line with the current data rate: false when no set-up routine fits.
    bool callMipiSetup(int32_t lanes, int32_t rate);

    uint32_t* m_begin = nullptr;
    int32_t m_count = 0;  // words stored
    int32_t m_limit = 0;  // words that can be stored
    int32_t m_capacity = 0;
    bool m_overflowed = false;
    StdioFile m_text;
    int32_t m_registerPage = kNoPage;
    std::map<int32_t, std::string> m_routineNames;
    std::map<std::string, int32_t> m_routineIds;
    std::map<int32_t, std::string> m_registerNames;
    std::map<std::string, int32_t> m_registerValues;
};
