// The transcript stream buffer behind cout, cerr and clog.
#include "Gui/CSStdoutBuf.h"

#include <string>

#include "Gui/CSTranscript.h"

// With bufferSize 0 nothing is ever held: each xsputn call pushes its bytes and then writes them
// at once.
CSStdoutBuf::CSStdoutBuf(bool marksLines, size_t bufferSize)
    : m_bufferSize(bufferSize), m_marksLines(marksLines)
{
    m_pending.reserve(bufferSize);
}

CSStdoutBuf::~CSStdoutBuf()
{
    std::lock_guard<std::mutex> locked(m_lock);
    WritePending();
}

// The base put area stays empty, so every single character arrives here. It goes through xsputn to
// take the lock. EOF is a flush request, answered like sync.
CSStdoutBuf::int_type CSStdoutBuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    char byte = traits_type::to_char_type(c);
    xsputn(&byte, 1);
    return c;
}

std::streamsize CSStdoutBuf::xsputn(const char *text, std::streamsize count)
{
    std::lock_guard<std::mutex> locked(m_lock);
    for (std::streamsize i = 0; i < count; ++i) {
        // Flushing before the push keeps the pending bytes at bufferSize or fewer. For example,
        // with bufferSize 4 and a 6-byte write, the fifth byte sends the first four out and two
        // stay pending.
        if (m_pending.size() >= m_bufferSize)
            WritePending();
        m_pending.push_back(text[i]);
    }
    if (m_pending.size() >= m_bufferSize)
        WritePending();
    return count;
}

int CSStdoutBuf::sync()
{
    std::lock_guard<std::mutex> locked(m_lock);
    WritePending();
    return 0;
}

void CSStdoutBuf::WritePending()
{
    if (m_pending.empty())
        return;
    if (!m_marksLines) {
        CSWriteTranscript(m_pending.data(), m_pending.size());
        m_pending.clear();
        return;
    }
    // A line feed that ends the chunk leaves the mark owed to the next text, so an empty
    // line gets no mark.
    std::string marked;
    marked.reserve(m_pending.size() + 16);
    for (char byte : m_pending) {
        // m_markOwed carries over between chunks. With the mark owed, "a\n\nb" becomes 0x7F ':'
        // "a\n\n" 0x7F ':' "b": the empty line gets no mark.
        if (m_markOwed && byte != '\n') {
            marked += kLineMark;
            m_markOwed = false;
        }
        marked += byte;
        if (byte == '\n')
            m_markOwed = true;
    }
    CSWriteTranscript(marked.data(), marked.size());
    m_pending.clear();
}
