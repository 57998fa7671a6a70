// Compressed file streams over zlib's gzip file functions.
#include "Common/zipstream.h"

#include <optional>
#include <string>
#include <unistd.h>
#include <zlib.h>

#include "Common/CSPathUtil.h"

namespace {

// The gzip mode text of a stream open mode: "rb" for reading, "w<level>b" or "wb" for
// writing. Positioning modes and read-write streams have no gzip form. This is the one place
// where stream open modes (the classic 1 in, 2 out, 4 ate, 8 app) are interpreted.
std::optional<std::string> GzipModeText(std::ios_base::openmode mode, int level)
{
    const bool reading = (mode & std::ios::in) != 0;
    const bool writing = (mode & std::ios::out) != 0;
    if ((mode & (std::ios::ate | std::ios::app)) || (reading && writing))
        return std::nullopt;
    std::string text;
    if (reading)
        text += 'r';
    if (writing) {
        text += 'w';
        if (level >= 0 && level <= 9)
            text += static_cast<char>('0' + level);
    }
    return text + 'b';
}

} // namespace

zipstreambuf::~zipstreambuf()
{
    close();
}

zipstreambuf* zipstreambuf::open(const char* name, std::ios_base::openmode mode, int level)
{
    if (m_open)
        return nullptr;
    std::optional<std::string> gzipMode = GzipModeText(mode, level);
    if (!gzipMode)
        return nullptr;
    if (mode & std::ios::in) {
        // Through the readers' one open: a folder is refused, a FIFO does not block.
        const int fd = CSOpenForReading(name);
        m_file = fd < 0 ? nullptr : gzdopen(fd, gzipMode->c_str());
        if (fd >= 0 && !m_file)
            ::close(fd);
    } else {
        m_file = gzopen(name, gzipMode->c_str());
    }
    if (!m_file)
        return nullptr;
    m_open = true;
    m_mode = mode;
    ResetAreas();
    return this;
}

zipstreambuf* zipstreambuf::close()
{
    if (!m_open)
        return nullptr;
    // A failed final write must not pass for a successful close: the data would be lost.
    bool flushed = FlushPutArea();
    m_open = false;
    int closed = gzclose(m_file);
    m_file = nullptr;
    ResetAreas();
    return flushed && closed == Z_OK ? this : nullptr;
}

char* zipstreambuf::Buffer()
{
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kBufferSize);
    return m_buffer.get();
}

void zipstreambuf::ResetAreas()
{
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
}

bool zipstreambuf::FlushPutArea()
{
    if (pptr() == pbase())
        return true;
    return !traits_type::eq_int_type(overflow(traits_type::eof()), traits_type::eof());
}

int zipstreambuf::sync()
{
    if (gptr() < egptr())
        return -1;
    return FlushPutArea() ? 0 : -1;
}

zipstreambuf::int_type zipstreambuf::overflow(int_type c)
{
    if (!m_open || !(m_mode & std::ios::out) || gptr() < egptr())
        return traits_type::eof();
    char* buffer = Buffer();
    // The put area ends one byte early, so the overflowing character fits behind it.
    int length = static_cast<int>(pptr() - pbase());
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        buffer[length++] = traits_type::to_char_type(c);
    bool written = length == 0 || gzwrite(m_file, buffer, static_cast<unsigned>(length)) != 0;
    setp(buffer, buffer + kBufferSize - 1);
    if (!written)
        return traits_type::eof();
    return traits_type::not_eof(c);
}

zipstreambuf::int_type zipstreambuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!m_open || !(m_mode & std::ios::in))
        return traits_type::eof();
    char* buffer = Buffer();
    int count = gzread(m_file, buffer, kBufferSize);
    if (count <= 0) {
        setg(buffer, buffer, buffer);
        return traits_type::eof();
    }
    setg(buffer, buffer, buffer + count);
    return traits_type::to_int_type(*gptr());
}

zipstreambase::zipstreambase()
{
    init(&m_buf);
}

zipstreambase::~zipstreambase()
{
    close();
}

void zipstreambase::open(const char* name, std::ios_base::openmode mode, int level)
{
    if (!m_buf.open(name, mode, level))
        setstate(std::ios::badbit);
}

void zipstreambase::close()
{
    if (m_buf.is_open() && !m_buf.close())
        setstate(std::ios::badbit);
}

// The file is opened after the stream base has installed the buffer: installing it again
// would clear a failed open's state.
izipstream::izipstream(const char* name, std::ios_base::openmode mode) : std::istream(&m_buf)
{
    zipstreambase::open(name, mode, -1);
}

ozipstream::ozipstream(const char* name, std::ios_base::openmode mode, int level)
    : std::ostream(&m_buf)
{
    zipstreambase::open(name, mode, level);
}
