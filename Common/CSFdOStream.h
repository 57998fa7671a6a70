// CSFdOStream: a locked output stream over a file descriptor, the base of the two pipe
// streams of connected mode (the command pipe CSCmdStrm, and the wave pipe).
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>

#include "Common/CSMutex.h"

// Bytes gather in a buffer of the size given and go out in one write loop when it is full
// or the stream is flushed; a write cut short or interrupted by a signal goes on with the
// rest. A descriptor that refuses bytes (the reader is gone: EPIPE, since SIGPIPE is
// ignored) fails the stream: it stays bad until the next Attach. Before a descriptor is
// attached, and after Close, bytes are dropped and the stream stays good, so that a
// record written before the peer named its pipe ends nothing. Writers hold Lock for each
// whole record.
class CSFdOStream : public std::ostream {
public:
    explicit CSFdOStream(size_t bufferSize);
    // Flushes and closes an attached descriptor.
    ~CSFdOStream() override;
    CSFdOStream(const CSFdOStream &) = delete;
    CSFdOStream &operator=(const CSFdOStream &) = delete;

    void Lock() { m_lock.Lock(); }
    void UnLock() { m_lock.UnLock(); }
    // From now on the stream writes to fd, which it owns and closes; the stream state is
    // cleared. Another descriptor attached before is flushed and closed first; the same
    // one stays open.
    void Attach(int fd);
    // Flushes and closes the descriptor; later bytes are dropped.
    void Close();
    int IsAttached() const { return m_buffer.GetFd() >= 0; }
    // The attached descriptor or -1; for the fault report, which writes past the buffer.
    int GetFd() const { return m_buffer.GetFd(); }

private:
    class FdBuffer : public std::streambuf {
    public:
        explicit FdBuffer(size_t size);
        ~FdBuffer() override;
        FdBuffer(const FdBuffer &) = delete;
        FdBuffer &operator=(const FdBuffer &) = delete;

        int GetFd() const { return m_fd; }
        void SetFd(int fd);

    protected:
        int_type overflow(int_type ch) override;
        int sync() override;

    private:
        // Writes the put area out (drops it without a descriptor); false when the
        // descriptor refused bytes, which are then dropped.
        bool WritePending();

        char *m_data; // m_size bytes; owned
        size_t m_size;
        int m_fd = -1;
    };

    CSMutex m_lock; // held for every record written; recursive
    FdBuffer m_buffer;
};

// Holds a stream's lock for the scope it lives in, also when an exception leaves it.
class CSFdOStreamLocker {
public:
    explicit CSFdOStreamLocker(CSFdOStream &stream) : m_stream(&stream) { m_stream->Lock(); }
    ~CSFdOStreamLocker() { m_stream->UnLock(); }
    CSFdOStreamLocker(const CSFdOStreamLocker &) = delete;
    CSFdOStreamLocker &operator=(const CSFdOStreamLocker &) = delete;

private:
    CSFdOStream *m_stream; // not owned
};

// The command pipe of connected mode: replies to the command being executed, each ended
// by the record "e". The simulator front end attaches it.
extern CSFdOStream CSCmdStrm;
