// CSStdoutBuf: the stream buffer behind cout, cerr and clog that writes into the transcript.
#pragma once

#include <mutex>
#include <streambuf>
#include <vector>

// Text is kept in a buffer of bufferSize bytes and written to the transcript when the buffer
// fills and when the stream is flushed; before a transcript is open it is lost. A buffer
// that marks lines (the one behind cerr) puts the two bytes 0x7F ':' in front of every line
// that is not empty, so that the console can tell standard-error output. Several threads
// write through one stream at once, so every write goes through the buffer's own lock: the
// put area of the base class stays empty and each character or string reaches overflow or
// xsputn.
class CSStdoutBuf : public std::streambuf {
public:
    CSStdoutBuf(bool marksLines, size_t bufferSize);
    ~CSStdoutBuf() override;
    CSStdoutBuf(const CSStdoutBuf &) = delete;
    CSStdoutBuf &operator=(const CSStdoutBuf &) = delete;

    // The mark in front of each line of standard-error output.
    static constexpr char kLineMark[] = "\x7f:";

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char *text, std::streamsize count) override;
    int sync() override;

private:
    // Writes the pending bytes as one chunk; the caller holds m_lock.
    void WritePending();

    std::mutex m_lock;           // guards the pending bytes and the mark state
    std::vector<char> m_pending; // bytes not yet written; capacity bufferSize
    size_t m_bufferSize;         // 0: every write goes out at once
    bool m_marksLines;           // the buffer behind cerr
    bool m_markOwed = true;      // the next byte that is not a line feed begins a line
};
