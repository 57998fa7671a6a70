// Internals shared by the files of KorvanDll: the namespace of its commands, the start-up
// state of the process and the argument check of its commands.
#pragma once

#include <string>
#include <tcl.h>
#include <vector>

// Every command and variable of the package lives in this namespace.
inline constexpr char kKorvanNamespace[] = "::Korvan::";

// What start-up records for the whole process.
struct CSKorvanProcess {
    std::vector<std::string> shellArguments; // the shell's argv, argv[0] first
    Tcl_Interp *mainInterp = nullptr;        // the interpreter of the first Velmar_Init
    Tcl_ThreadId mainThread = nullptr;       // the thread of that interpreter
};
CSKorvanProcess &CSTheKorvanProcess();

// Tcl's wrong-arguments message showing the command word and the usage text; TCL_ERROR.
int CSWrongArgs(Tcl_Interp *interp, Tcl_Obj *const objv[], const char *usage);

// Character classes of the C locale for VHDL text: bytes of 0x80 and above belong to none.
inline bool CSIsAsciiSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline bool CSIsAsciiDigit(int c)
{
    return c >= '0' && c <= '9';
}
inline bool CSIsAsciiLetter(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// The HTML entity that stands for a character with a meaning in HTML text or attribute
// values ('"', '&', '<', '>'); null for any other character.
inline const char *CSHtmlEntity(int c)
{
    switch (c) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    default:
        return nullptr;
    }
}
// A character that continues an identifier (LRM 93 13.3.1).
inline bool CSIsWordChar(int c)
{
    return CSIsAsciiLetter(c) || CSIsAsciiDigit(c) || c == '_';
}
