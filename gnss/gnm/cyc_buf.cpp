// Cyclic character buffer.
#include "cyc_buf.h"

#include <cstring>

void buffer_allocate_memory(cyc_buf* p_Buf, char* p_Memory) {
    p_Buf->pStart = p_Memory;
}

void buffer_initialise(cyc_buf* p_Buf, uint16_t size) {
    p_Buf->pWrite = p_Buf->pStart;
    p_Buf->pRead = p_Buf->pStart;
    p_Buf->pEnd = p_Buf->pStart + size;
}

void pBuffer_putchar(cyc_buf* p_Buf, char c) {
    if (p_Buf->pStart == p_Buf->pEnd) return;
    *p_Buf->pWrite++ = c;
    if (p_Buf->pWrite == p_Buf->pEnd) p_Buf->pWrite = p_Buf->pStart;
}

void pBuffer_PutString(cyc_buf* p_Buf, const char* p_Str) {
    while (*p_Str != '\0') pBuffer_putchar(p_Buf, *p_Str++);
}

char pBuffer_getchar(cyc_buf* p_Buf) {
    if (p_Buf->pStart == p_Buf->pEnd) return '\0';
    const char c = *p_Buf->pRead++;
    if (p_Buf->pRead == p_Buf->pEnd) p_Buf->pRead = p_Buf->pStart;
    return c;
}

char pBuffer_peekchar(const cyc_buf* p_Buf) {
    return p_Buf->pStart == p_Buf->pEnd ? '\0' : *p_Buf->pRead;
}

bool pBuffer_isEmpty(const cyc_buf* p_Buf) {
    return p_Buf->pRead == p_Buf->pWrite;
}

void pBuffer_flush(cyc_buf* p_Buf) {
    p_Buf->pRead = p_Buf->pWrite;
}

uint32_t pBuffer_CountFree(const cyc_buf* p_Buf) {
    const long diff = p_Buf->pRead - p_Buf->pWrite;
    return static_cast<uint32_t>(diff > 0 ? diff : diff + (p_Buf->pEnd - p_Buf->pStart));
}

void pBuffer_BlockMove(cyc_buf* p_Buf, const char* p_Src, uint32_t count) {
    const uint32_t size = static_cast<uint32_t>(p_Buf->pEnd - p_Buf->pStart);
    if (count > size) count = size;
    const uint32_t toEnd = static_cast<uint32_t>(p_Buf->pEnd - p_Buf->pWrite);
    const uint32_t first = count < toEnd ? count : toEnd;
    std::memcpy(p_Buf->pWrite, p_Src, first);
    p_Buf->pWrite += first;
    if (p_Buf->pWrite == p_Buf->pEnd) p_Buf->pWrite = p_Buf->pStart;
    if (count > first) {
        std::memcpy(p_Buf->pWrite, p_Src + first, count - first);
        p_Buf->pWrite += count - first;
    }
}
