#pragma once
// Cyclic character buffer over memory that the caller owns. Writing stores at the write position
// and advances it, going back to the start at the end.
#include <cstdint>

typedef struct cyc_buf {
    char* pWrite;
    char* pRead;
    char* pStart;
    char* pEnd;  // one past the last byte
} cyc_buf;

// Sets the start of the buffer.
void buffer_allocate_memory(cyc_buf* p_Buf, char* p_Memory);
// Write and read positions to the start, the end size bytes further.
void buffer_initialise(cyc_buf* p_Buf, uint16_t size);

void pBuffer_putchar(cyc_buf* p_Buf, char c);
// Writes the bytes of a NUL-terminated string, without the NUL.
void pBuffer_PutString(cyc_buf* p_Buf, const char* p_Str);
// The byte at the read position, advancing it.
char pBuffer_getchar(cyc_buf* p_Buf);
// The byte at the read position.
char pBuffer_peekchar(const cyc_buf* p_Buf);
bool pBuffer_isEmpty(const cyc_buf* p_Buf);
// Drops what is unread.
void pBuffer_flush(cyc_buf* p_Buf);
// Bytes free between the write and the read position; an empty buffer reports its size.
uint32_t pBuffer_CountFree(const cyc_buf* p_Buf);
// Copies count bytes in at most two pieces, wrapping at the end; never more than the buffer's
// size.
void pBuffer_BlockMove(cyc_buf* p_Buf, const char* p_Src, uint32_t count);
