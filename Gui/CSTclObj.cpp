// The object-command convention of KorvanDll's objects.
#include "Gui/CSTclObj.h"

KORVAN_IMPLEMENT_RUNTIME_CLASS(CSTclObj, CSObject, NON_SERIAL_SCHEMA, nullptr)

namespace {

// The delete procedure of commands whose objects another object owns: the object stays, and
// knows that it has no command any more, so that its destructor deletes no command of that
// name that a script made later.
void ForgetTclObjCmd(ClientData object)
{
    static_cast<CSTclObj *>(object)->SetCmdName("");
}

} // namespace

void CSTclObj::DeleteOwnedCommand(Tcl_Interp *interp)
{
    if (m_name.IsEmpty())
        return;
    CString name = m_name;
    m_name.Empty();
    Tcl_DeleteCommand(interp, name.c_str());
}

CString CSTakeTclObjName(CSTclObjClass &cls)
{
    CString name;
    name.Format("%s%u", cls.name, cls.counter++);
    return name;
}

void CSInstallTclObjCmd(Tcl_Interp *interp, const CSTclObjClass &cls, CSTclObj *object)
{
    const char *name = object->GetCmdName().c_str();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(name, -1));
    Tcl_CreateObjCommand(interp, name, cls.command, object,
                         cls.commandOwnsObject ? CSDeleteTclObjCmd : ForgetTclObjCmd);
}

int CSGetTclObjOperation(Tcl_Interp *interp, int objc, Tcl_Obj *const objv[],
                         const char *const operations[], int *index)
{
    if (objc < 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "option ?arg ...?");
        return TCL_ERROR;
    }
    return Tcl_GetIndexFromObj(interp, objv[1], operations, "option", 0, index);
}

void CSDeleteTclObjCmd(ClientData object)
{
    auto *tclObj = static_cast<CSTclObj *>(object);
    tclObj->SetCmdName("");
    delete tclObj;
}
