#pragma once

#include <cstddef>
#include <cstdio>

// Reads a text stream line by line into a fixed buffer of kLineSize bytes, so that at most
// kLineSize - 1 bytes of a line are held at once. A longer line is handed out by its head;
// the caller then skips or copies the rest, so the tail is never mistaken for a line of its own.
class TextLineReader {
public:
    static constexpr size_t kLineSize = 4096;

    explicit TextLineReader(FILE* in) : m_in(in) {}

    // False at the end of the input (or on a read error, see failed()). The line keeps its
    // newline and is NUL-terminated; it may hold NUL bytes of its own, which length() counts.
    bool next();
    const char* line() const { return m_line; }
    size_t length() const { return m_length; }
    // True when the whole line, up to its newline or the end of the input, is in the buffer.
    bool complete() const { return m_complete; }
    bool endsWithNewline() const { return m_length > 0 && m_line[m_length - 1] == '\n'; }

    // Drop, or copy to out, the rest of a line that did not fit. Copy returns false on a write
    // error.
    void skipRest();
    bool copyRest(FILE* out);

    bool failed() const { return std::ferror(m_in) != 0; }

private:
    FILE* m_in;
    char m_line[kLineSize];
    size_t m_length = 0;
    bool m_complete = true;
};
