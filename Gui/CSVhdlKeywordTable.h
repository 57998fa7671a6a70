// CSVhdlKeywordTable: the process-wide table of VHDL words that the source editor colours, and
// the commands GetVhdlTag and IsVhdlKeyword.
#pragma once

#include <string>
#include <string_view>
#include <tcl.h>
#include <unordered_map>

// The reserved words of VHDL-93 with deallocate, the predefined attributes (with their
// apostrophe) and the predefined names of the standard packages. Built once, never changed
// after, so that every interpreter's thread reads it without a lock.
class CSVhdlKeywordTable {
public:
    // What a word is in the table.
    enum WordClass { kReserved = 0, kPredefinedName = 1 };

    // The highlight tags of GetVhdlTag.
    static constexpr char kConstantTag[] = "TextConstantColor";
    static constexpr char kCommentTag[] = "TextCommentColor";
    static constexpr char kKeywordTag[] = "TextKeywordColor";

    // The process's table, built on first use.
    static CSVhdlKeywordTable *Get();
    // The process's table; null before the first Get and after Free.
    static CSVhdlKeywordTable *Current();
    // Destroys the process's table (an exit handler); a later Get builds a new one.
    static void Free();
    // The exit handler that Velmar_Init registers with each call.
    static void ExitHandler(ClientData);

    // Whether the word, compared exactly, is in the table (any class).
    bool Contains(std::string_view word) const { return m_words.count(word) != 0; }
    // Whether the word, compared exactly, is a reserved word or an attribute.
    bool IsKeyword(std::string_view word) const;
    size_t GetCount() const { return m_words.size(); }

    // The token at the start of text (UTF-8, length bytes): its length in characters, and
    // its tag, or null when it gets none.
    void TagToken(const char *text, size_t length, int &characters, const char *&tag) const;

private:
    CSVhdlKeywordTable();

    std::unordered_map<std::string_view, WordClass> m_words; // keys: static lower-case texts
};

// Reserved-word test of the unit scanner, whose words are lower case: the process's table,
// built when needed.
bool IsVhdlKeyword(std::string_view word);

// GetVhdlTag string: the length of the leading token, or {length tag}. Client data: the table.
int CSGetVhdlTagCmd(ClientData table, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
// IsVhdlKeyword word: whether the word, without case folding, is a reserved word or an
// attribute of the process's table (false when there is none).
int CSIsVhdlKeywordCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
