// CSWaveStrmFile: the locked output stream of the wave pipe, which carries the time marks
// of the kernel and the status, stack and value records of the simulator front end to
// the IDE.
#pragma once

#include <cstddef>
#include <ostream>
#include <streambuf>

#include "Common/CSMutex.h"

// An output stream over a file descriptor (the IDE's pipe) with a buffer of kBufferSize
// bytes, so that pipe writes are large. It writes nothing until a descriptor is
// attached: before that every write fails and leaves the stream bad. Writers hold Lock
// for each whole record. Lock order: the front end's output lock, then this stream's
// lock, then the kernel's time lock.
class CSWaveStrmFile : public std::ostream {
public:
    static constexpr size_t kBufferSize = 65472;

    CSWaveStrmFile();
    // Flushes and closes an attached descriptor.
    ~CSWaveStrmFile() override;
    CSWaveStrmFile(const CSWaveStrmFile &) = delete;
    CSWaveStrmFile &operator=(const CSWaveStrmFile &) = delete;

    void Lock() { m_lock.Lock(); }
    void UnLock() { m_lock.UnLock(); }
    // From now on the stream writes to fd, which it owns and closes; the stream state is
    // cleared. A descriptor attached before is flushed and closed first.
    void Attach(int fd);
    // Flushes and closes the descriptor; the stream writes nothing again.
    void Close();
    int IsAttached() const { return m_buffer.GetFd() >= 0; }

private:
    // The stream buffer over the descriptor: bytes gather in the put area and go out in
    // one write loop when it is full or the stream is flushed.
    class FdBuffer : public std::streambuf {
    public:
        FdBuffer();
        ~FdBuffer() override;
        FdBuffer(const FdBuffer &) = delete;
        FdBuffer &operator=(const FdBuffer &) = delete;

        int GetFd() const { return m_fd; }
        void SetFd(int fd);

    protected:
        int_type overflow(int_type ch) override;
        int sync() override;

    private:
        // Writes the put area out; false when the descriptor refused bytes.
        bool WritePending();

        char *m_data; // kBufferSize bytes; owned
        int m_fd = -1;
    };

    CSMutex m_lock; // held for every record written
    FdBuffer m_buffer;
};

// Holds a wave stream's lock for the scope it lives in, also when an exception leaves it.
class CSWaveStrmLocker {
public:
    explicit CSWaveStrmLocker(CSWaveStrmFile &stream) : m_stream(&stream) { m_stream->Lock(); }
    ~CSWaveStrmLocker() { m_stream->UnLock(); }
    CSWaveStrmLocker(const CSWaveStrmLocker &) = delete;
    CSWaveStrmLocker &operator=(const CSWaveStrmLocker &) = delete;

private:
    CSWaveStrmFile *m_stream; // not owned
};

// The one wave stream of the program; the front end attaches it to the wave pipe.
extern CSWaveStrmFile CSWaveStrm;
