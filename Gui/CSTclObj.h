// CSTclObj, the base of the objects that the IDE's scripts reach through a Tcl object
// command, and the routines that name, create, dispatch and delete those commands.
#pragma once

#include <atomic>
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
// interpreter's result.
void CSInstallTclObjCmd(Tcl_Interp *interp, const CSTclObjClass &cls, CSTclObj *object);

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
