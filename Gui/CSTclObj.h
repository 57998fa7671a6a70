// CSTclObj, the base of the objects that the IDE's scripts reach through a Tcl object
// command, and the routines that name, create, dispatch and delete those commands.
#pragma once

#include <atomic>
#include <functional>
#include <tcl.h>
#include <utility>

#include "Common/CSObject.h"
#include "Platform/CString.h"

// An object with a command: the command's name is the handle that scripts pass around, and
// its first word selects an operation.
class CSTclObj : public CSObject {
    DECLARE_DYNAMIC(CSTclObj)

public:
    explicit CSTclObj(const char *name) : m_name(name) {}
    ~CSTclObj() override = default;

    // The name of the object's command; empty when it has no command (any more).
    const CString &GetCmdName() const { return m_name; }
    void SetCmdName(const char *name) { m_name = name; }

protected:
    // For objects that another object owns: deletes the object's command in interp, if the
    // object still has one. Their destructors call it.
    void DeleteOwnedCommand(Tcl_Interp *interp);

private:
    CString m_name;
};

// The command convention of one class: commands are named after the class with a number
// that counts every command made for the class, whichever creator makes it; a number is
// never given twice.
struct CSTclObjClass {
    const char *name;                 // "CSWsLib": commands CSWsLib0, CSWsLib1, ...
    Tcl_ObjCmdProc *command;          // the object-command procedure; client data: the object
    bool commandOwnsObject;           // deleting the command destroys the object
    std::atomic<unsigned> counter{0}; // the next number
};

// The next command name of the class (the counter moves on).
CString CSTakeTclObjName(CSTclObjClass &cls);
// Creates the command of the object under the name it has and makes that name the
// interpreter's result. Returns the command's token.
Tcl_Command CSInstallTclObjCmd(Tcl_Interp *interp, const CSTclObjClass &cls, CSTclObj *object);

// Gives an existing object the next name of the class and its command. Returns the object.
template <class T> T *CSCreateTclObjCmd(Tcl_Interp *interp, CSTclObjClass &cls, T *object)
{
    object->SetCmdName(CSTakeTclObjName(cls));
    CSInstallTclObjCmd(interp, cls, object);
    return object;
}

// A new object of type T, built from the next name of the class and args, with its command.
template <class T, class... Args>
T *CSNewTclObjCmd(Tcl_Interp *interp, CSTclObjClass &cls, Args &&...args)
{
    T *object = new T(CSTakeTclObjName(cls), std::forward<Args>(args)...);
    CSInstallTclObjCmd(interp, cls, object);
    return object;
}

// The first step of every object-command procedure: checks that an operation word is given
// and looks it up in the null-terminated table (unique abbreviations accepted). TCL_OK with
// its index, or TCL_ERROR with Tcl's message as the result.
int CSGetTclObjOperation(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[],
                         const char *const operations[], int *index);

// The delete procedure of the commands that own their objects: destroys the object, which
// then has no command.
void CSDeleteTclObjCmd(ClientData object);

// An object that its command owns while another object holds it (a workspace its libraries, a
// library its files). The holder lets go of it with Drop.
class CSHeldTclObj : public CSTclObj {
public:
    using CSTclObj::CSTclObj;

    // Gives the object the next name of the class and its command in interp.
    void CreateCommand(Tcl_Interp *interp, CSTclObjClass &cls);
    // Deletes the object's command, which destroys the object, or destroys an object that has
    // no command at once. The token, not the name, finds the command: a script may have
    // renamed it.
    static void Drop(CSHeldTclObj *object);

private:
    Tcl_Interp *m_interp = nullptr;  // where the command was created
    Tcl_Command m_command = nullptr; // valid while the name is not empty
};

// How a subcommand's wrong-number-of-words message shows its usage text: after the object
// name and the subcommand word, or after the object name only (the text then begins with the
// subcommand's name).
enum class CSUsageForm { kAfterSubcommand, kOwn };

// One subcommand of an object command: its name, its number of words (the object name and
// the subcommand included; -1 for any), its usage text and the operation on the object.
template <class Object> struct CSTclOperation {
    const char *name;
    int words;
    CSUsageForm form;
    const char *usage;
    int (*run)(Object &object, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
};

// Results of operations: TCL_OK with the result, or TCL_ERROR with the text.
int CSTclResult(Tcl_Interp *interp, Tcl_Obj *result);
int CSTclResult(Tcl_Interp *interp, const CString &text);
int CSTclError(Tcl_Interp *interp, const CString &text);
// An index word that must name one of count entries: TCL_ERROR with Tcl's message when it is
// no integer, with rangeError when it lies outside 0 to count - 1.
int CSGetTclIndex(Tcl_Interp *interp, Tcl_Obj *word, int count, const char *rangeError, int &index);

// Runs one call of a command: a fatal report of the core library (an internal error, an abort)
// ends a program through CSSafeExit; inside the IDE it fails this command instead, with the
// report already in the transcript.
int CSRunTclObjOperation(Tcl_Interp *interp, const std::function<int()> &operation);

// The whole object-command procedure of a class whose subcommands stand in a table ended by a
// row with a null name: the operation word, the word count, then the operation.
template <class Object>
int CSDispatchTclObj(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[],
                     const CSTclOperation<Object> table[])
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "option ?arg ...?");
        return TCL_ERROR;
    }
    int index = 0;
    if (Tcl_GetIndexFromObjStruct(interp, objv[1], table, sizeof table[0], "option", 0, &index) !=
        TCL_OK)
        return TCL_ERROR;
    const CSTclOperation<Object> &operation = table[index];
    if (operation.words >= 0 && objc != operation.words) {
        bool after = operation.form == CSUsageForm::kAfterSubcommand;
        const char *usage = *operation.usage ? operation.usage : nullptr;
        Tcl_WrongNumArgs(interp, after ? 2 : 1, objv, usage);
        return TCL_ERROR;
    }
    auto &object = *static_cast<Object *>(data);
    return CSRunTclObjOperation(interp, [&] { return operation.run(object, interp, objc, objv); });
}
