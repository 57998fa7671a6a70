// Compressed file streams over zlib's gzip files: zipstreambuf, zipstreambase, izipstream and
// ozipstream.
#pragma once

#include <ios>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>

struct gzFile_s;

// A stream buffer that reads or writes one gzip file. Reading also passes a plain
// (uncompressed) file through unchanged.
class zipstreambuf : public std::streambuf {
public:
    zipstreambuf() = default;
    ~zipstreambuf() override;
    zipstreambuf(const zipstreambuf&) = delete;
    zipstreambuf& operator=(const zipstreambuf&) = delete;

    bool is_open() const { return m_open; }
    // Opens for reading (in) or for writing (out) at the compression level (0 to 9; another
    // value: zlib's default). Null when already open, for ate or app, for in and out
    // together, or when the file cannot be opened; the file is then left untouched.
    zipstreambuf* open(const char* name, std::ios_base::openmode mode, int level);
    // Writes what is buffered and closes; null when not open or when writing or closing
    // failed.
    zipstreambuf* close();

protected:
    int sync() override;
    int_type overflow(int_type c) override;
    int_type underflow() override;

private:
    static constexpr int kBufferSize = 8192;

    char* Buffer();
    bool FlushPutArea();
    void ResetAreas();

    std::unique_ptr<char[]> m_buffer; // one buffer for the get or the put area; on first use
    bool m_open = false;
    std::ios_base::openmode m_mode{}; // as given to open
    gzFile_s* m_file = nullptr;
};

// Owns the buffer of a compressed stream and installs it in the stream.
class zipstreambase : virtual public std::ios {
public:
    zipstreambase();
    ~zipstreambase() override;

    // Opens the buffer; a failure marks the stream bad.
    void open(const char* name, std::ios_base::openmode mode, int level);
    // Closes an open buffer; a failure marks the stream bad. Closing again does nothing.
    void close();
    zipstreambuf* rdbuf() { return &m_buf; }

protected:
    zipstreambuf m_buf;
};

// Reads a gzip (or plain) file; test the stream after constructing it.
class izipstream : public zipstreambase, public std::istream {
public:
    izipstream() : std::istream(&m_buf) {}
    explicit izipstream(const char* name, std::ios_base::openmode mode = std::ios::in);
    void open(const char* name) { zipstreambase::open(name, std::ios::in, -1); }
    zipstreambuf* rdbuf() { return zipstreambase::rdbuf(); }
};

// Writes a gzip file at a compression level; test the stream after constructing it and
// after closing it.
class ozipstream : public zipstreambase, public std::ostream {
public:
    ozipstream() : std::ostream(&m_buf) {}
    explicit ozipstream(const char* name, std::ios_base::openmode mode = std::ios::out,
                        int level = -1);
    void open(const char* name, int level) { zipstreambase::open(name, std::ios::out, level); }
    zipstreambuf* rdbuf() { return zipstreambase::rdbuf(); }
};
