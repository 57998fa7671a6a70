// The utility commands: the shell's words, pipes, platform and host, branding values, stored
// scripts, HTML escaping and colours.
#include "Gui/CSUtilityCmds.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <tk.h>
#include <unistd.h>
#include <vector>

#include "Common/CSOemConfig.h"
#include "Common/CSPathUtil.h"
#include "Gui/GuiInternal.h"

namespace {

// An error text "<what> file '<path>' for reading. " and, when errno is set, its text.
int FileError(Tcl_Interp *interp, const char *what, const std::string &path)
{
    // The text ends with a blank so that the system's reason can follow it, as in "Could not open
    // file 'a.tcl' for reading. No such file or directory". Callers clear errno first, so no stale
    // reason is added.
    std::string message = std::string(what) + " file '" + path + "' for reading. ";
    if (errno != 0)
        message += std::strerror(errno);
    Tcl_SetObjResult(interp, Tcl_NewStringObj(message.c_str(), -1));
    return TCL_ERROR;
}

// The whole file; false with errno set when it cannot be opened or read.
bool ReadWholeFile(const std::string &path, std::vector<unsigned char> &bytes)
{
    int fd = CSOpenForReading(path.c_str());
    if (fd < 0)
        return false;
    unsigned char chunk[65536];
    ssize_t count;
    // The loop reads 64 KiB at a time until read returns 0 at the end of the file. A read that
    // EINTR interrupts is simply tried again.
    while ((count = read(fd, chunk, sizeof chunk)) != 0) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // close may change errno, so the read's error is saved and put back for FileError to
            // report.
            int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    close(fd);
    return true;
}

// Removes every CR that a LF follows, up to the first null byte (a lone CR stays).
void DropCarriageReturns(std::vector<unsigned char> &text)
{
    size_t to = 0;
    size_t from = 0;
    // The text is compacted in place with two indexes. to never passes from, so each byte is read
    // before anything is written over it. For example, "a\r\nb" becomes "a\nb", while "a\rb" stays
    // as it is.
    for (; from < text.size() && text[from] != 0; ++from) {
        if (text[from] == '\r' && from + 1 < text.size() && text[from + 1] == '\n')
            continue;
        text[to++] = text[from];
    }
    // From the first null byte on, the bytes are copied unchanged, CRs included.
    while (from < text.size())
        text[to++] = text[from++];
    text.resize(to);
}

// Runs "info script ?path?" and returns its result; the interpreter's result is left as the
// call left it.
Tcl_Obj *InfoScript(Tcl_Interp *interp, Tcl_Obj *path)
{
    // path comes last so that a count of 2 leaves it out; a null path gives the plain query.
    Tcl_Obj *words[] = {Tcl_NewStringObj("info", -1), Tcl_NewStringObj("script", -1), path};
    int count = path ? 3 : 2;
    // The words are held during the call and released after it. The two literal words have no
    // other holder, so these decrements free them.
    for (int i = 0; i < count; ++i)
        Tcl_IncrRefCount(words[i]);
    Tcl_EvalObjv(interp, count, words, 0);
    Tcl_Obj *result = Tcl_GetObjResult(interp);
    // The result is held before anything else can reset it. The caller owns this reference and
    // must decrement it.
    Tcl_IncrRefCount(result);
    for (int i = 0; i < count; ++i)
        Tcl_DecrRefCount(words[i]);
    return result;
}

// A `return` at the top level of the file ends the file, as `source` treats it: one level of
// the return is used up here.
int UseUpReturnLevel(Tcl_Interp *interp)
{
    Tcl_Obj *options = Tcl_GetReturnOptions(interp, TCL_RETURN);
    // One reference keeps the dictionary alive and unshared, so Tcl_DictObjPut may change it in
    // place.
    Tcl_IncrRefCount(options);
    Tcl_Obj *key = Tcl_NewStringObj("-level", -1);
    Tcl_IncrRefCount(key);
    Tcl_Obj *levelObj = nullptr;
    int level = 1;
    // A missing or non-integer -level leaves level at 1. For example, a plain return has -level 1,
    // which becomes 0, so Tcl_SetReturnOptions turns it into its -code, TCL_OK. A return -level 2
    // becomes 1 and stays TCL_RETURN for the caller.
    if (Tcl_DictObjGet(nullptr, options, key, &levelObj) == TCL_OK && levelObj)
        Tcl_GetIntFromObj(nullptr, levelObj, &level);
    Tcl_DictObjPut(nullptr, options, key, Tcl_NewIntObj(level - 1));
    int code = Tcl_SetReturnOptions(interp, options);
    Tcl_DecrRefCount(key);
    Tcl_DecrRefCount(options);
    return code;
}

// Evaluates the script text with [info script] naming path meanwhile.
int EvalAsFile(Tcl_Interp *interp, const std::string &path, const char *script, int length)
{
    // The old [info script] value is saved so that it can be put back whatever the script does.
    Tcl_Obj *previous = InfoScript(interp, nullptr);
    Tcl_Obj *pathObj = Tcl_NewStringObj(path.c_str(), -1);
    Tcl_IncrRefCount(pathObj);
    // Setting the name returns a held result that is not needed. The reset then gives the script
    // an empty interpreter result to start from.
    Tcl_DecrRefCount(InfoScript(interp, pathObj));
    Tcl_ResetResult(interp);

    int code = Tcl_EvalEx(interp, script, length, 0);
    if (code == TCL_RETURN)
        code = UseUpReturnLevel(interp);
    if (code == TCL_ERROR) {
        // As with source, the error trace gets the file and the line of the failing command, with
        // the path cut at 150 bytes.
        Tcl_AppendObjToErrorInfo(interp, Tcl_ObjPrintf("\n    (file \"%.150s\" line %d)",
                                                       path.c_str(), Tcl_GetErrorLine(interp)));
    }

    // The script's code and result are saved because restoring [info script] runs a command that
    // overwrites the result. Restoring the state brings them back and returns the saved code.
    Tcl_InterpState outcome = Tcl_SaveInterpState(interp, code);
    Tcl_DecrRefCount(InfoScript(interp, previous));
    code = Tcl_RestoreInterpState(interp, outcome);
    Tcl_DecrRefCount(previous);
    Tcl_DecrRefCount(pathObj);
    return code;
}

// The next character of Tcl's UTF-8 text. Tcl 8.6 holds a character past U+FFFF as two
// surrogates, either as two 3-byte forms or as one 4-byte form whose second half
// Tcl_UtfToUniChar decodes from the first half it returned; either way it is one character.
int NextCharacter(const char *&at)
{
    Tcl_UniChar unit = 0;
    at += Tcl_UtfToUniChar(at, &unit);
    int character = unit;
    // A high surrogate is joined with a following low one. For example, D83D then DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate with no low one after it is
    // returned on its own.
    if (character >= 0xD800 && character <= 0xDBFF) {
        Tcl_UniChar low = unit;
        int length = Tcl_UtfToUniChar(at, &low);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            at += length;
            character = 0x10000 + ((character - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return character;
}

void AppendHtmlCharacter(std::string &html, int character, int &column, int tabWidth)
{
    switch (character) {
    case '\t': {
        // A tab pads with blanks to the next multiple of tabWidth. For example, with width 8 at
        // column 3 it adds 5 blanks, and the column becomes 8.
        int blanks = tabWidth - column % tabWidth;
        html.append(static_cast<size_t>(blanks), ' ');
        column += blanks;
        return;
    }
    // A line end resets the column to 0 and returns before the increment below.
    case '\n':
    case '\r':
        html += static_cast<char>(character);
        column = 0;
        return;
    default:
        // Each character counts as one column, even when it is written as an entity. A character
        // from 127 on that has no entity becomes its decimal form, so 233 becomes "&#233;". A
        // control byte such as 0x01 becomes a blank.
        if (const char *entity = CSHtmlEntity(character))
            html += entity;
        else if (character >= 0x7f) {
            char numeric[16];
            std::snprintf(numeric, sizeof numeric, "&#%03d;", character);
            html += numeric;
        } else if (character < 0x20)
            html += ' ';
        else
            html += static_cast<char>(character);
        break;
    }
    ++column;
}

} // namespace

int CSGetOriginalArgsCmd(ClientData, Tcl_Interp *interp, int, Tcl_Obj *const[])
{
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    // Each stored shell word is converted from the system encoding (the null encoding) to Tcl's
    // UTF-8. Any words the command is given are ignored.
    for (const std::string &word : CSTheKorvanProcess().shellArguments) {
        Tcl_DString text;
        Tcl_ExternalToUtfDString(nullptr, word.c_str(), static_cast<int>(word.size()), &text);
        Tcl_ListObjAppendElement(
            nullptr, list, Tcl_NewStringObj(Tcl_DStringValue(&text), Tcl_DStringLength(&text)));
        Tcl_DStringFree(&text);
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int CSPipeCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    int ends[2];
    // With O_CLOEXEC, both ends are closed in programs the IDE execs. On success the result is
    // {readChannel writeChannel}, and both are registered in interp so that scripts can close
    // them.
    if (pipe2(ends, O_CLOEXEC) != 0) {
        Tcl_AppendElement(interp, "OS call pipe() failed");
        return TCL_ERROR;
    }
    Tcl_Channel reader =
        Tcl_MakeFileChannel(reinterpret_cast<ClientData>(intptr_t{ends[0]}), TCL_READABLE);
    Tcl_Channel writer =
        Tcl_MakeFileChannel(reinterpret_cast<ClientData>(intptr_t{ends[1]}), TCL_WRITABLE);
    Tcl_RegisterChannel(interp, reader);
    Tcl_RegisterChannel(interp, writer);
    Tcl_Obj *names[] = {Tcl_NewStringObj(Tcl_GetChannelName(reader), -1),
                        Tcl_NewStringObj(Tcl_GetChannelName(writer), -1)};
    Tcl_SetObjResult(interp, Tcl_NewListObj(2, names));
    return TCL_OK;
}

int CSGetPlatformCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    Tcl_SetObjResult(interp, Tcl_NewStringObj("Linux", -1));
    return TCL_OK;
}

int CSGetHostNameCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    Tcl_SetObjResult(interp, Tcl_NewStringObj(Tcl_GetHostName(), -1));
    return TCL_OK;
}

int CSGetConfigValueCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2)
        return CSWrongArgs(interp, objv, "arg");
    CString value = CSGetOemConfigValue(Tcl_GetString(objv[1]));
    Tcl_SetObjResult(interp, Tcl_NewStringObj(value.c_str(), -1));
    return TCL_OK;
}

int CSSourceCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2)
        return CSWrongArgs(interp, objv, "filename");
    Tcl_DString native;
    // Tcl_TranslateFileName expands a leading ~ and leaves its own message when it fails. The text
    // it returns may live in native, so it is copied before native is freed.
    const char *translated = Tcl_TranslateFileName(interp, Tcl_GetString(objv[1]), &native);
    if (!translated)
        return TCL_ERROR;
    std::string path = translated;
    Tcl_DStringFree(&native);

    struct stat status;
    // errno is cleared so that FileError adds a reason only when this step set one.
    errno = 0;
    if (stat(path.c_str(), &status) != 0)
        return FileError(interp, "Could not stat", path);
    std::vector<unsigned char> text;
    errno = 0;
    if (!ReadWholeFile(path, text))
        return FileError(interp, "Could not open", path);
    // The text is unscrambled first, because the CR pass has to see the plain bytes.
    CSScrambleOemConfig(text.data(), text.size());
    DropCarriageReturns(text);
    return EvalAsFile(interp, path, reinterpret_cast<const char *>(text.data()),
                      static_cast<int>(text.size()));
}

int CSConvertToHtmlStringCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 4)
        return CSWrongArgs(interp, objv, "str col tabwidth");
    int column = 0;
    int tabWidth = 0;
    if (Tcl_GetIntFromObj(interp, objv[2], &column) != TCL_OK ||
        Tcl_GetIntFromObj(interp, objv[3], &tabWidth) != TCL_OK)
        return TCL_ERROR;
    // A negative column counts from 0, and a tab width below 1 becomes 1, which keeps the modulo
    // in AppendHtmlCharacter from dividing by zero. For example, "a\tb" from column 0 with width 4
    // gives {"a   b" 5}.
    column = std::max(column, 0);
    tabWidth = std::max(tabWidth, 1);
    int length = 0;
    const char *at = Tcl_GetStringFromObj(objv[1], &length);
    const char *end = at + length;
    std::string html;
    while (at < end)
        AppendHtmlCharacter(html, NextCharacter(at), column, tabWidth);
    Tcl_Obj *result[] = {Tcl_NewStringObj(html.c_str(), static_cast<int>(html.size())),
                         Tcl_NewIntObj(column)};
    Tcl_SetObjResult(interp, Tcl_NewListObj(2, result));
    return TCL_OK;
}

int CSConvertToRgbCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3)
        return CSWrongArgs(interp, objv, "win color");
    const char *colorName = Tcl_GetString(objv[2]);
    // A name that starts with # is returned as given, unchecked and without Tk.
    if (colorName[0] == '#') {
        Tcl_SetObjResult(interp, objv[2]);
        return TCL_OK;
    }
    Tk_Window mainWindow = Tk_MainWindow(interp);
    if (!mainWindow) {
        // Tk leaves no message when it was never initialised in the process.
        if (!*Tcl_GetStringResult(interp))
            Tcl_SetObjResult(interp, Tcl_NewStringObj("this isn't a Tk application", -1));
        return TCL_ERROR;
    }
    // The window, named by a path such as ".", supplies the display and colormap in which
    // Tk_GetColor resolves the name. Tk_NameToWindow leaves its own message when it fails.
    Tk_Window window = Tk_NameToWindow(interp, Tcl_GetString(objv[1]), mainWindow);
    if (!window)
        return TCL_ERROR;
    XColor *color = Tk_GetColor(interp, window, Tk_GetUid(colorName));
    if (!color)
        return TCL_ERROR;
    // XColor channels run from 0 to 65535, and dividing by 257 maps them onto 0 to 255: 65535 /
    // 257 = 255 and 32896 / 257 = 128. Tk_FreeColor releases the colour that Tk_GetColor
    // allocated.
    Tcl_SetObjResult(interp, Tcl_ObjPrintf("#%02x%02x%02x", color->red / 257, color->green / 257,
                                           color->blue / 257));
    Tk_FreeColor(color);
    return TCL_OK;
}
