#include "StandardOutputStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ext/stdio_sync_filebuf.h>
#include <iostream>

namespace {

FILE* library = nullptr;  // the C library's stdout while ours stands in for it
FILE* own = nullptr;
std::streambuf* libraryCout = nullptr;
// Never destroyed while installed: std::cout is flushed at exit, after every destructor ran.
__gnu_cxx::stdio_sync_filebuf<char>* ownCout = nullptr;

// All of it, or what the output took before it failed (errno says why): a stream that gets less
// than it handed over notes an error. A write a signal cut short goes on where descriptor 1 goes
// now, which after a stop signal is the memory file.
ssize_t writeAll(void*, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(STDOUT_FILENO, data + done, size - done);
        if (n > 0)
            done += size_t(n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    return ssize_t(done);
}

}  // namespace

void StandardOutputStream::Install() {
    if (own) return;
    cookie_io_functions_t functions{};
    functions.write = writeAll;
    FILE* stream = fopencookie(nullptr, "w", functions);
    if (!stream) return;
    // As the C library buffers standard output: by line on a terminal, else by its block size.
    struct stat st {};
    const size_t size =
        fstat(STDOUT_FILENO, &st) == 0 && st.st_blksize > 0 ? size_t(st.st_blksize) : BUFSIZ;
    setvbuf(stream, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, size);
    fflush(stdout);
    library = stdout;
    own = stream;
    stdout = own;
    ownCout = new __gnu_cxx::stdio_sync_filebuf<char>(own);
    libraryCout = std::cout.rdbuf(ownCout);
}

void StandardOutputStream::Remove() {
    if (!own) return;
    std::cout.flush();
    std::cout.rdbuf(libraryCout);
    stdout = library;
    fclose(own);  // flushes what it still holds
    delete ownCout;
    own = nullptr;
    ownCout = nullptr;
    library = nullptr;
    libraryCout = nullptr;
}
