// The ::Korvan::Maxel* commands: start, state, commands, stop and kill of the simulator, its
// listener, its live database, source files and breakpoints.
#include "Gui/CSMaxelCmd.h"

#include <iostream>
#include <string>
#include <vector>

#include "Common/CSError.h"
#include "Gui/CSMaxel.h"
#include "Gui/CSTclObj.h"
#include "Gui/GuiInternal.h"

namespace {

// Printed by CSMaxelRequestBreakptCmd, with the file name and line, when the simulator does not
// know the file; the command then still returns TCL_OK.
const CSError MsgNotInSimulation(CSErr_Error, "CSWV0030",
                                 "File is not part of current simulation. Cannot set breakpoint.",
                                 0);

// Set as the interpreter result by TheSimulator; commands that call CSMaxel::GetTheSimulator
// directly treat a missing simulator as a quiet no-op instead.
constexpr char kNotInitialized[] = "Error: Simulator data structure not initialized";

// The current simulator, or null with the not-initialized error as the result.
CSMaxel *TheSimulator(Tcl_Interp *interp)
{
    CSMaxel *maxel = CSMaxel::GetTheSimulator();
    if (!maxel)
        Tcl_SetObjResult(interp, Tcl_NewStringObj(kNotInitialized, -1));
    return maxel;
}

// Copies objv[first..objc) into owned strings, so the pointers built from them by Pointers stay
// valid for as long as this vector lives; e.g. objc 4 and first 1 give three words.
std::vector<std::string> Words(int objc, Tcl_Obj *const objv[], int first)
{
    std::vector<std::string> words;
    for (int i = first; i < objc; ++i)
        words.emplace_back(Tcl_GetString(objv[i]));
    return words;
}

// Builds an argv-style array that ends in a null pointer; it borrows each word's buffer, so the
// words must outlive it and must not change meanwhile.
std::vector<const char *> Pointers(const std::vector<std::string> &words)
{
    std::vector<const char *> pointers;
    for (const std::string &word : words)
        pointers.push_back(word.c_str());
    pointers.push_back(nullptr);
    return pointers;
}

// The count passed excludes the trailing null, e.g. three words give argc 3 with a four-entry
// array.
int SendWords(CSMaxel &maxel, const std::vector<std::string> &words, Tcl_Interp *interp)
{
    std::vector<const char *> argv = Pointers(words);
    return maxel.SendCommand(static_cast<int>(words.size()), argv.data(), interp);
}

} // namespace

// True only when a simulator exists and its state is not SimNone; a missing simulator gives false,
// not an error.
int CSMaxelExistsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    CSMaxel *maxel = CSMaxel::GetTheSimulator();
    return CSTclResult(interp, Tcl_NewBooleanObj(maxel && maxel->GetState() != CSMaxel::SimNone));
}

// A start is refused unless the state is None, Stopped or Done; every other state counts as
// already running.
int CSMaxelStartCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2)
        return CSWrongArgs(interp, objv, "arg ?arg...?");
    CSMaxel *maxel = TheSimulator(interp);
    if (!maxel)
        return TCL_ERROR;
    switch (maxel->GetState()) {
    case CSMaxel::SimNone:
    case CSMaxel::SimStopped:
    case CSMaxel::SimDone:
        break;
    default:
        return CSTclError(interp, "Error: Simulator already running");
    }
    const std::vector<std::string> words = Words(objc, objv, 1);
    std::vector<const char *> argv = Pointers(words);
    const int started = maxel->Start(static_cast<int>(words.size()), argv.data());
    if (started) {
        // In the simulator's own interpreter the SimStarted handler is evaluated directly;
        // elsewhere it is wrapped in ::Korvan::Worker::doEvalInParent.
        const char *script = interp == maxel->GetInterp()
                                 ? "::CSSimInterface::HandleEvent SimStarted"
                                 : "::Korvan::Worker::doEvalInParent "
                                   "::CSSimInterface::HandleEvent SimStarted";
        // A failing handler is only printed; the command still succeeds, because its result is
        // replaced by the start flag below.
        if (Tcl_EvalEx(interp, script, -1, TCL_EVAL_GLOBAL) != TCL_OK)
            std::cout << "Error: " << Tcl_GetStringResult(interp) << std::endl;
    }
    return CSTclResult(interp, Tcl_NewBooleanObj(started));
}

// Any state other than None, Stopped or Done reads as "Running"; no simulator reads as "None".
int CSMaxelGetStateCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    CSMaxel *maxel = CSMaxel::GetTheSimulator();
    const char *state = "None";
    switch (maxel ? maxel->GetState() : CSMaxel::SimNone) {
    case CSMaxel::SimNone:
        break;
    case CSMaxel::SimStopped:
        state = "Stopped";
        break;
    case CSMaxel::SimDone:
        state = "Done";
        break;
    default:
        state = "Running";
        break;
    }
    return CSTclResult(interp, Tcl_NewStringObj(state, -1));
}

int CSMaxelSendCommandCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc < 2)
        return CSWrongArgs(interp, objv, "arg ?arg...?");
    CSMaxel *maxel = TheSimulator(interp);
    if (!maxel)
        return TCL_ERROR;
    // Commands are only forwarded while the simulator is stopped.
    if (maxel->GetState() != CSMaxel::SimStopped)
        return CSTclError(interp, "Error: Simulator is not stopped");
    const std::vector<std::string> words = Words(objc, objv, 1);
    // Cleared so SendCommand, which gets this interpreter, writes its output into an empty result.
    Tcl_ResetResult(interp);
    const int read = SendWords(*maxel, words, interp);
    // words[0] exists because objc is at least 2 here.
    if (words[0] == "run")
        return TCL_OK; // the stop text is the result
    return CSTclResult(interp, Tcl_NewBooleanObj(read));
}

int CSMaxelKillCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    // Without a simulator the kill is silently skipped and the result is empty.
    if (CSMaxel *maxel = CSMaxel::GetTheSimulator())
        maxel->Kill();
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int CSMaxelStopCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    CSMaxel *maxel = TheSimulator(interp);
    if (!maxel)
        return TCL_ERROR;
    const int stopped = maxel->Stop();
    // Stop returns a negative value when there was nothing running; other values become the
    // boolean result.
    if (stopped < 0)
        return CSTclError(interp, "Error: Simulator is not running");
    return CSTclResult(interp, Tcl_NewBooleanObj(stopped));
}

int CSMaxelSetListnerCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 2)
        return CSWrongArgs(interp, objv, "arg");
    // Ignored without a simulator, like CSMaxelKillCmd.
    if (CSMaxel *maxel = CSMaxel::GetTheSimulator())
        maxel->SetListner(Tcl_GetString(objv[1]));
    Tcl_ResetResult(interp);
    return TCL_OK;
}

int CSMaxelGetWaveFileHandleCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    CSMaxel *maxel = TheSimulator(interp);
    if (!maxel)
        return TCL_ERROR;
    return CSTclResult(interp, Tcl_NewStringObj(maxel->GetWaveFileCommand().c_str(), -1));
}

int CSMaxelGetSourceFilesCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    // Each entry is a two-element list {id name}; the list stays empty when there is no simulator.
    Tcl_Obj *files = Tcl_NewListObj(0, nullptr);
    if (CSMaxel *maxel = CSMaxel::GetTheSimulator()) {
        const int count = maxel->GetNumSourceFiles();
        for (int i = 0; i < count; ++i) {
            const CSSimSourceFile file = maxel->GetSourceFileAt(i);
            Tcl_Obj *entry[] = {Tcl_NewIntObj(file.GetId()),
                                Tcl_NewStringObj(file.GetName(), -1)};
            Tcl_ListObjAppendElement(nullptr, files, Tcl_NewListObj(2, entry));
        }
    }
    return CSTclResult(interp, files);
}

// Options are "-name value" pairs anywhere among the words; the first other word is the file, the
// second the line. E.g. "-region top a.v 12" sends "sim bp set -region top <fileId> 12".
int CSMaxelRequestBreakptCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    constexpr char kUsage[] = " {option value} filename lineno";
    if (objc < 3)
        return CSWrongArgs(interp, objv, kUsage);
    std::vector<std::string> words = {"sim", "bp", "set"};
    Tcl_Obj *fileName = nullptr;
    Tcl_Obj *lineWord = nullptr;
    for (int i = 1; i < objc; ++i) {
        const char *word = Tcl_GetString(objv[i]);
        if (word[0] == '-') {
            // An option as the last word has no value and fails the command.
            if (i + 1 >= objc)
                return CSTclError(interp, CString("Error: No value associated with option ") + word);
            words.emplace_back(word);
            words.emplace_back(Tcl_GetString(objv[++i]));
        } else if (!fileName) {
            fileName = objv[i];
        } else if (!lineWord) {
            lineWord = objv[i];
        } else {
            return CSTclError(interp, CString("Error: Too many arguments ") + word);
        }
    }
    if (!fileName || !lineWord)
        return CSWrongArgs(interp, objv, kUsage);
    int line = 0;
    if (Tcl_GetIntFromObj(interp, lineWord, &line) != TCL_OK)
        return TCL_ERROR;
    // An unknown file, or no simulator, prints a message and returns TCL_OK with an empty result
    // rather than an error.
    CSMaxel *maxel = CSMaxel::GetTheSimulator();
    const int fileId = maxel ? maxel->ConvertFileNameToIndex(Tcl_GetString(fileName)) : -1;
    if (fileId < 0) {
        MsgNotInSimulation.PrintSourceL(Tcl_GetString(fileName), line);
        Tcl_ResetResult(interp);
        return TCL_OK;
    }
    // The file id and line always come last, after every option.
    words.push_back(std::to_string(fileId));
    words.push_back(std::to_string(line));
    // A null interpreter keeps the simulator's reply out of the result; only the send's success
    // becomes a boolean.
    return CSTclResult(interp, Tcl_NewBooleanObj(SendWords(*maxel, words, nullptr)));
}

int CSMaxelGetBreakptsCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 1)
        return CSWrongArgs(interp, objv, "");
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    if (CSMaxel *maxel = CSMaxel::GetTheSimulator()) {
        for (const CSMaxelBpt &breakpoint : maxel->GetBreakpoints()) {
            Tcl_Obj *options = Tcl_NewListObj(0, nullptr);
            for (const std::string &word : breakpoint.options)
                Tcl_ListObjAppendElement(nullptr, options, Tcl_NewStringObj(word.c_str(), -1));
            // Each entry has five elements: {id path line disabled options}, the options as a flat
            // list of words in record order.
            Tcl_Obj *entry[] = {Tcl_NewIntObj(breakpoint.id),
                                Tcl_NewStringObj(breakpoint.path, -1),
                                Tcl_NewIntObj(breakpoint.line),
                                Tcl_NewBooleanObj(breakpoint.disabled), options};
            Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(5, entry));
        }
    }
    return CSTclResult(interp, list);
}
