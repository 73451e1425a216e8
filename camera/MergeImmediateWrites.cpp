#include "MergeImmediateWrites.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "StdioFile.h"
#include "TextLineReader.h"

namespace {

// A 16-bit immediate write, as printed by the routine builder or written by hand.
bool parseWrite(const char* line, uint32_t& reg, uint32_t& value) {
    unsigned r, v;
    char word[1024];
    if (std::sscanf(line, "i2cWriteWebImm(2, 0x%x, 0x%x);", &r, &v) == 2 ||
        std::sscanf(line, "i2cWriteWebImm(2, %1023s 0x%x); // 0x%x ", word, &v, &r) == 3) {
        reg = r;
        value = v;
        return true;
    }
    return false;
}

class Writer {
public:
    explicit Writer(FILE* out) : m_out(out) {}
    void write(const char* data, size_t n) {
        if (n && std::fwrite(data, 1, n, m_out) != n) m_ok = false;
    }
    void write(const std::string& s) { write(s.data(), s.size()); }
    // The line as a comment, ended by a newline even when the input's last line had none.
    void commentedOut(const std::string& line) {
        write("//", 2);
        write(line);
        if (line.empty() || line.back() != '\n') write("\n", 1);
    }
    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }

private:
    FILE* m_out;
    bool m_ok = true;
};

}  // namespace

bool mergeImmediateWrites(const char* inputPath, const char* outputPath) {
    if (!inputPath || !outputPath) return false;
    StdioFile input(std::fopen(inputPath, "r"));
    if (!input) return false;
    StdioFile output(std::fopen(outputPath, "w"));
    if (!output) return false;

    Writer out(output.get());
    TextLineReader reader(input.get());
    bool holding = false;
    std::string held;
    uint32_t heldReg = 0, heldValue = 0;
    auto release = [&] {
        if (holding) out.write(held);
        holding = false;
    };

    while (reader.next()) {
        const char* line = reader.line();
        const char first = line[0];
        if (first == '\n' || first == '\r' || first == ' ' || first == ';' || first == '[') {
            out.write(line, reader.length());
            if (!reader.copyRest(output.get())) out.fail();
            continue;
        }
        uint32_t reg, value;
        // A line too long for the buffer is copied whole and never taken for a write.
        if (!reader.complete() || !parseWrite(line, reg, value)) {
            release();
            out.write(line, reader.length());
            if (!reader.copyRest(output.get())) out.fail();
            continue;
        }
        if (holding && heldReg + 2 == reg) {
            out.commentedOut(held);
            out.commentedOut(std::string(line, reader.length()));
            // The 16-bit writes keep only the low 16 bits of their values.
            char merged[128];
            const int n = std::snprintf(
                merged, sizeof merged,
                "i2cWriteWebImm(4, 0x%x, 0x%x); // the above two 16 bit writes merged\n",
                unsigned(heldReg), unsigned((heldValue & 0xFFFF) << 16 | (value & 0xFFFF)));
            out.write(merged, size_t(n));
            holding = false;
        } else {
            release();
            held.assign(line, reader.length());
            heldReg = reg;
            heldValue = value;
            holding = true;
        }
    }
    release();
    const bool readOk = !reader.failed();
    const bool closed = output.close();
    return readOk && out.ok() && closed;
}
