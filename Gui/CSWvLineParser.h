// The field cutter of waveform records: fields are separated by runs of 0x01, LF and CR and
// cut in place by writing NUL bytes, so that a record is parsed without a copy.
#pragma once

class CSWvLineParser {
public:
    explicit CSWvLineParser(char *line) : m_pos(line) {}

    // A new record; the record number moves on by one.
    void Restart(char *line)
    {
        m_pos = line;
        ++m_lineNo;
    }
    void SetLineNo(int lineNo) { m_lineNo = lineNo; }
    int GetLineNo() const { return m_lineNo; }
    char *GetPtr() const { return m_pos; }

    // The next field, or null at the end of the record (its NUL).
    char *Next()
    {
        while (IsSeparator(*m_pos))
            ++m_pos;
        if (*m_pos == '\0')
            return nullptr;
        char *field = m_pos;
        while (*m_pos != '\0' && !IsSeparator(*m_pos))
            ++m_pos;
        if (*m_pos != '\0')
            *m_pos++ = '\0';
        return field;
    }

private:
    static bool IsSeparator(char c) { return c == '\x01' || c == '\n' || c == '\r'; }

    char *m_pos;
    int m_lineNo = -1;
};
