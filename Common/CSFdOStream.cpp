// The output stream over a descriptor that both pipes of connected mode use.
#include "Common/CSFdOStream.h"

#include <cerrno>
#include <unistd.h>

// Replies are short text records: a small buffer does.
CSFdOStream CSCmdStrm(4096);

// ---- the stream buffer

CSFdOStream::FdBuffer::FdBuffer(size_t size) : m_data(new char[size]), m_size(size)
{
    // The put area is the whole buffer, so overflow is called only once the buffer is full.
    setp(m_data, m_data + m_size);
}

CSFdOStream::FdBuffer::~FdBuffer()
{
    SetFd(-1);
    delete[] m_data;
}

void CSFdOStream::FdBuffer::SetFd(int fd)
{
    // Attaching the descriptor already held neither flushes it nor closes it.
    if (fd == m_fd)
        return;
    if (m_fd >= 0) {
        // Pending bytes go to the old descriptor before it is closed.
        WritePending();
        ::close(m_fd);
    }
    m_fd = fd;
    setp(m_data, m_data + m_size);
}

bool CSFdOStream::FdBuffer::WritePending()
{
    const char *next = pbase();
    const char *end = pptr();
    bool written = true;
    // Without a descriptor the loop does not run, and the buffer is emptied with success.
    while (m_fd >= 0 && next < end) {
        const ssize_t count = ::write(m_fd, next, static_cast<size_t>(end - next));
        if (count < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as refused; treating it as progress would loop forever.
        if (count <= 0) {
            written = false;
            break;
        }
        next += count;
    }
    setp(m_data, m_data + m_size); // what the descriptor refused is dropped
    return written;
}

CSFdOStream::FdBuffer::int_type CSFdOStream::FdBuffer::overflow(int_type ch)
{
    if (!WritePending())
        return traits_type::eof();
    // After the flush the buffer is empty, so the overflowing character fits at its start.
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int CSFdOStream::FdBuffer::sync()
{
    return WritePending() ? 0 : -1;
}

// ---- the stream

CSFdOStream::CSFdOStream(size_t bufferSize) : std::ostream(nullptr), m_buffer(bufferSize)
{
    // m_buffer is constructed after the std::ostream base, so it can only be installed here.
    rdbuf(&m_buffer);
}

CSFdOStream::~CSFdOStream()
{
    Close();
}

void CSFdOStream::Attach(int fd)
{
    CSFdOStreamLocker hold(*this);
    m_buffer.SetFd(fd);
    // This clears any bad state left by a write that an earlier descriptor refused.
    clear();
}

void CSFdOStream::Close()
{
    CSFdOStreamLocker hold(*this);
    m_buffer.SetFd(-1);
}
