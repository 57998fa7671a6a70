// The object-command convention of KorvanDll's objects.
#include "Gui/CSTclObj.h"

#include <exception>

#include "Common/CSError.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSTclObj, CSObject, NON_SERIAL_SCHEMA, nullptr)

namespace {

// The delete procedure of commands whose objects another object owns: the object stays, and
// knows that it has no command any more, so that its destructor deletes no command of that
// name that a script made later.
void ForgetTclObjCmd(ClientData object)
{
    static_cast<CSTclObj *>(object)->SetCmdName("");
}

// Thrown by the exit function that CSRunTclObjOperation installs.
struct FatalLibraryReport {};

// Installed as the exit function only while an operation runs. The throw carries control back to
// the catch in CSRunTclObjOperation.
[[noreturn]] void UnwindToCommand(int)
{
    throw FatalLibraryReport{};
}

} // namespace

// The name is emptied before the delete so that the delete procedure and the destructor find no
// command left. The local copy keeps the name usable, and nothing touches the object after
// Tcl_DeleteCommand.
void CSTclObj::DeleteOwnedCommand(Tcl_Interp *interp)
{
    if (m_name.IsEmpty())
        return;
    CString name = m_name;
    m_name.Empty();
    Tcl_DeleteCommand(interp, name.c_str());
}

// The counter is post-incremented. For example, cls.name "vec" with counter 3 gives "vec3" and
// leaves counter at 4.
CString CSTakeTclObjName(CSTclObjClass &cls)
{
    CString name;
    name.Format("%s%u", cls.name, cls.counter++);
    return name;
}

// The interpreter result becomes the new name, so the creating command returns it.
// commandOwnsObject decides whether deleting the command deletes the object or only clears its
// name.
Tcl_Command CSInstallTclObjCmd(Tcl_Interp *interp, const CSTclObjClass &cls, CSTclObj *object)
{
    const char *name = object->GetCmdName().c_str();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(name, -1));
    return Tcl_CreateObjCommand(interp, name, cls.command, object,
                                cls.commandOwnsObject ? CSDeleteTclObjCmd : ForgetTclObjCmd);
}

int CSGetTclObjOperation(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[],
                         const char *const operations[], int *index)
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "option ?arg ...?");
        return TCL_ERROR;
    }
    // With flags 0, Tcl also accepts unique abbreviations of an operation name. On failure the
    // error message is left in interp.
    return Tcl_GetIndexFromObj(interp, objv[1], operations, "option", 0, index);
}

void CSDeleteTclObjCmd(ClientData object)
{
    auto *tclObj = static_cast<CSTclObj *>(object);
    // Cleared first so that the destructor does not delete the command that is being deleted now.
    tclObj->SetCmdName("");
    delete tclObj;
}

void CSHeldTclObj::CreateCommand(Tcl_Interp *interp, CSTclObjClass &cls)
{
    SetCmdName(CSTakeTclObjName(cls));
    m_interp = interp;
    // The interpreter and token are kept so that Drop can delete this exact command later.
    m_command = CSInstallTclObjCmd(interp, cls, this);
}

// An object without a command is deleted directly. Otherwise deleting the command runs the delete
// procedure chosen in CSInstallTclObjCmd.
void CSHeldTclObj::Drop(CSHeldTclObj *object)
{
    if (object->GetCmdName().IsEmpty())
        delete object;
    else
        Tcl_DeleteCommandFromToken(object->m_interp, object->m_command);
}

int CSRunTclObjOperation(Tcl_Interp *interp, const std::function<int()> &operation)
{
    // The destructor restores the previous exit function on every path out, including a thrown
    // exception.
    struct ExitFunctionScope {
        CSSafeExitFunc previous = CSGetSafeExitFunc();
        ExitFunctionScope() { CSSetSafeExitFunc(UnwindToCommand); }
        ~ExitFunctionScope() { CSSetSafeExitFunc(previous); }
    } scope;
    // Nothing may unwind into Tcl's C frames.
    try {
        return operation();
    } catch (const FatalLibraryReport &) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj("operation ended by a fatal error", -1));
    } catch (const std::exception &failure) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(failure.what(), -1));
    }
    return TCL_ERROR;
}

int CSTclResult(Tcl_Interp *interp, Tcl_Obj *result)
{
    Tcl_SetObjResult(interp, result);
    return TCL_OK;
}

int CSTclResult(Tcl_Interp *interp, const CString &text)
{
    return CSTclResult(interp, Tcl_NewStringObj(text.str().data(), text.GetLength()));
}

int CSTclError(Tcl_Interp *interp, const CString &text)
{
    CSTclResult(interp, text);
    return TCL_ERROR;
}

int CSGetTclIndex(Tcl_Interp *interp, Tcl_Obj *word, int count, const char *rangeError, int &index)
{
    if (Tcl_GetIntFromObj(interp, word, &index) != TCL_OK)
        return TCL_ERROR;
    // For example, with count 3, "2" passes, while "3" or "-1" leaves rangeError as the
    // interpreter result.
    if (index < 0 || index >= count)
        return CSTclError(interp, rangeError);
    return TCL_OK;
}
