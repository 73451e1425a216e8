#include "TextLineReader.h"

bool TextLineReader::next() {
    m_length = 0;
    m_complete = false;
    int c = EOF;
    while (m_length < kLineSize - 1) {
        c = std::getc(m_in);
        if (c == EOF) break;
        m_line[m_length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    m_line[m_length] = '\0';
    if (m_length == 0) {
        m_complete = true;
        return false;
    }
    // A full buffer leaves the line open, even when only its newline is left unread: the caller
    // skips or copies that rest, which keeps the newline of a copied line.
    m_complete = c == '\n' || c == EOF;
    return true;
}

void TextLineReader::skipRest() {
    if (m_complete) return;
    int c;
    while ((c = std::getc(m_in)) != EOF && c != '\n') {
    }
    m_complete = true;
}

bool TextLineReader::copyRest(FILE* out) {
    if (m_complete) return true;
    bool ok = true;
    int c;
    while ((c = std::getc(m_in)) != EOF) {
        if (std::putc(c, out) == EOF) ok = false;
        if (c == '\n') break;
    }
    m_complete = true;
    return ok;
}
