#pragma once

#include <cstdio>
#include <string>

// Replaces a file atomically: the content goes to a new file beside it, which is flushed to disk
// and renamed over the target by commit(). Until then the old file stays untouched; a writer
// destroyed without commit() removes its temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const char* path, bool binary = true);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Stream to write to; null when the temporary file could not be created.
    FILE* file() const { return m_file; }

    // Flushes, syncs, closes and renames. False when any step failed; the target is then as before.
    bool commit();

private:
    void discard();

    std::string m_path;
    std::string m_tempPath;
    FILE* m_file = nullptr;
};
