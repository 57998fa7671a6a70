// Object commands: names and counters, dispatch, and who deletes whom.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "Common/CSError.h"
#include "Gui/CSTclObj.h"
#include "GuiTestKit.h"

namespace {

using korvantest::TclInterp;

// The command of the test objects: "Name" and "Echo word".
int ProbeCommand(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    // The table ends with nullptr; index 0 selects Name and index 1 selects Echo.
    static const char *const operations[] = {"Name", "Echo", nullptr};
    int index = 0;
    // On failure the helper has already set the error result. It also accepts a unique prefix such
    // as "E", as the dispatch test shows.
    if (CSGetTclObjOperation(interp, objc, objv, operations, &index) != TCL_OK)
        return TCL_ERROR;
    if (index == 0) {
        // The client data is the CSTclObj the command was created for.
        auto *object = static_cast<CSTclObj *>(data);
        Tcl_SetObjResult(interp, Tcl_NewStringObj(object->GetCmdName(), -1));
        return TCL_OK;
    }
    // Echo needs exactly three words: object, operation and the word to return.
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 2, objv, "word");
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, objv[2]);
    return TCL_OK;
}

// An object that counts its destructions.
class Probe : public CSTclObj {
public:
    // A null counter means destructions are not counted.
    explicit Probe(const char *name, int *destroyed = nullptr)
        : CSTclObj(name), m_destroyed(destroyed)
    {
    }
    ~Probe() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }

private:
    int *m_destroyed;
};

// An object that another object owns; it deletes its command when it ends.
class OwnedProbe : public CSTclObj {
public:
    // The interpreter is kept because the destructor needs it to delete the command.
    OwnedProbe(const char *name, Tcl_Interp *interp) : CSTclObj(name), m_interp(interp) {}
    // Deletes the command only while it still belongs to this object; the owned-object test checks
    // that a reused name is left alone.
    ~OwnedProbe() override { DeleteOwnedCommand(m_interp); }

private:
    Tcl_Interp *m_interp;
};

// Names are the class prefix plus a counter kept per class. Five workspaces take 0–4, and the
// result holds the last name. After CSWorkSpace4 is deleted the next one is 5, so a freed number
// is never handed out again.
TEST(CSTclObj, NamesCountPerClassAndAreNeverGivenTwice)
{
    TclInterp tcl;
    // A true third field makes deleting the command delete the object, as the deletion test
    // checks. With false the caller keeps ownership.
    CSTclObjClass spaces{"CSWorkSpace", ProbeCommand, true};
    CSTclObjClass libraries{"CSWsLib", ProbeCommand, true};
    for (int i = 0; i < 5; ++i)
        CSNewTclObjCmd<Probe>(tcl.Get(), spaces);
    EXPECT_EQ("CSWorkSpace4", std::string(Tcl_GetStringResult(tcl.Get())));
    CSNewTclObjCmd<Probe>(tcl.Get(), libraries);
    EXPECT_EQ("CSWsLib0", std::string(Tcl_GetStringResult(tcl.Get())));

    EXPECT_EQ("", tcl.Eval("rename CSWorkSpace4 {}"));
    CSNewTclObjCmd<Probe>(tcl.Get(), spaces);
    EXPECT_EQ("CSWorkSpace5", std::string(Tcl_GetStringResult(tcl.Get())));
    EXPECT_EQ("CSWorkSpace5", tcl.Eval("CSWorkSpace5 Name"));

    // Created with an empty name. CSCreateTclObjCmd then names it from the class counter, here
    // CSWsLib1, after CSWsLib0.
    Probe *existing = new Probe("");
    CSCreateTclObjCmd(tcl.Get(), libraries, existing);
    EXPECT_EQ("CSWsLib1", std::string(existing->GetCmdName()));
    EXPECT_EQ("CSWsLib1", tcl.Eval("CSWsLib1 Name"));
}

TEST(CSTclObj, DispatchChecksTheOperationWord)
{
    TclInterp tcl;
    CSTclObjClass spaces{"CSWorkSpace", ProbeCommand, true};
    CSNewTclObjCmd<Probe>(tcl.Get(), spaces);
    struct Case {
        const char *script;
        const char *expected;
    } cases[] = {
        {"CSWorkSpace0", "ERROR: wrong # args: should be \"CSWorkSpace0 option ?arg ...?\""},
        {"CSWorkSpace0 Bogus", "ERROR: bad option \"Bogus\": must be Name or Echo"},
        {"CSWorkSpace0 E hello", "hello"},
        {"CSWorkSpace0 Echo", "ERROR: wrong # args: should be \"CSWorkSpace0 Echo word\""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, tcl.Eval(c.script)) << c.script;
}

// Renaming a command to {} deletes it. Because the class owns its objects, the first Probe is
// destroyed exactly once, and only then.
TEST(CSTclObj, DeletingACommandThatOwnsItsObjectFreesItOnce)
{
    int destroyed = 0;
    {
        TclInterp tcl;
        CSTclObjClass spaces{"CSWorkSpace", ProbeCommand, true};
        CSNewTclObjCmd<Probe>(tcl.Get(), spaces, &destroyed);
        CSNewTclObjCmd<Probe>(tcl.Get(), spaces, &destroyed);
        EXPECT_EQ("", tcl.Eval("rename CSWorkSpace0 {}"));
        EXPECT_EQ(1, destroyed);
        EXPECT_EQ("ERROR: invalid command name \"CSWorkSpace0\"", tcl.Eval("CSWorkSpace0 Name"));
    }
    // Deleting the interpreter deletes the second command and its object.
    EXPECT_EQ(2, destroyed);
}

TEST(CSTclObj, AnOwnedObjectOutlivesItsCommandAndDeletesOnlyItsOwn)
{
    TclInterp tcl;
    CSTclObjClass regions{"CSSimRegion", ProbeCommand, false};
    // The class does not own its objects, so the returned pointer is held in a unique_ptr and
    // freed by the test.
    auto first =
        std::unique_ptr<OwnedProbe>(CSNewTclObjCmd<OwnedProbe>(tcl.Get(), regions, tcl.Get()));
    auto second =
        std::unique_ptr<OwnedProbe>(CSNewTclObjCmd<OwnedProbe>(tcl.Get(), regions, tcl.Get()));
    EXPECT_EQ("", tcl.Eval("rename CSSimRegion0 {}"));
    // Once its command is deleted the object forgets the name, which is why its destructor later
    // leaves the same-named proc untouched.
    EXPECT_TRUE(first->GetCmdName().IsEmpty());
    // A script reuses the freed name; the object's end must not delete that command.
    EXPECT_EQ("", tcl.Eval("proc CSSimRegion0 {} {return mine}"));
    first.reset();
    EXPECT_EQ("mine", tcl.Eval("CSSimRegion0"));

    second.reset();
    // The second object still owned CSSimRegion1, so its destruction removes that command.
    EXPECT_EQ("", tcl.Eval("info commands CSSimRegion1"));
}

// A held object that counts its destructions.
class HeldProbe : public CSHeldTclObj {
public:
    explicit HeldProbe(int *destroyed) : CSHeldTclObj(""), m_destroyed(destroyed) {}
    ~HeldProbe() override { ++*m_destroyed; }

private:
    int *m_destroyed;
};

// The held object keeps track of its command through a rename. Drop deletes the command under its
// new name, and that deletion destroys the object.
TEST(CSTclObj, AHolderDropsItsObjectThroughTheCommandEvenAfterARename)
{
    TclInterp tcl;
    CSTclObjClass files{"CSWsFile", ProbeCommand, true};
    int destroyed = 0;
    // Allocated on the heap because Drop destroys it; the test never deletes it itself.
    auto *held = new HeldProbe(&destroyed);
    held->CreateCommand(tcl.Get(), files);
    EXPECT_EQ("", tcl.Eval("rename CSWsFile0 renamed"));
    CSHeldTclObj::Drop(held);
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ("", tcl.Eval("info commands renamed"));
    // An object without a command is destroyed at once.
    CSHeldTclObj::Drop(new HeldProbe(&destroyed));
    EXPECT_EQ(2, destroyed);
}

// The operations of the test command: one ends in a fatal report of the core library, one
// in an exception, one returns its word.
int Fatal(CSTclObj &, Tcl_Interp *, int, Tcl_Obj *const[])
{
    CSINTERR("broken");
    return TCL_OK;
}

int Throws(CSTclObj &, Tcl_Interp *, int, Tcl_Obj *const[])
{
    throw std::out_of_range("index 7");
}

// Reads objv[2] without checking objc and relies on the table's count of 3 to guarantee that the
// word exists.
int Echo(CSTclObj &, Tcl_Interp *interp, int, Tcl_Obj *const objv[])
{
    return CSTclResult(interp, Tcl_GetString(objv[2]));
}

// Each entry gives a name, a word count (including the object's name), a usage form, usage text
// and a handler; the nullptr entry ends the table. The usage forms account for the different
// errors: kAfterSubcommand gives "CSWsModule0 Throws", while kOwn uses the given text "Echo word".
constexpr CSTclOperation<CSTclObj> kOperations[] = {
    {"Fatal", -1, CSUsageForm::kOwn, "", Fatal},
    {"Throws", 2, CSUsageForm::kAfterSubcommand, "", Throws},
    {"Echo", 3, CSUsageForm::kOwn, "Echo word", Echo},
    {nullptr, 0, CSUsageForm::kOwn, nullptr, nullptr},
};

int TableCommand(ClientData data, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    return CSDispatchTclObj(data, interp, objc, objv, kOperations);
}

// Dispatch turns a CSINTERR report and a thrown exception into Tcl errors. The report's text goes
// to the installed stream, and the safe-exit function is left as it was found.
TEST(CSTclObj, ATableCommandFailsInsteadOfEndingTheProcess)
{
    TclInterp tcl;
    CSTclObjClass cls{"CSWsModule", TableCommand, true};
    CSNewTclObjCmd<Probe>(tcl.Get(), cls);
    std::ostringstream messages;
    CSError::InstallStream(&messages);
    // Saved so the test can check that dispatch leaves the process's safe-exit function unchanged.
    CSSafeExitFunc before = CSGetSafeExitFunc();
    struct Case {
        const char *script;
        const char *expected;
    } cases[] = {
        {"CSWsModule0 Fatal", "ERROR: operation ended by a fatal error"},
        {"CSWsModule0 Throws", "ERROR: index 7"},
        {"CSWsModule0 Throws x", "ERROR: wrong # args: should be \"CSWsModule0 Throws\""},
        {"CSWsModule0 Echo", "ERROR: wrong # args: should be \"CSWsModule0 Echo word\""},
        {"CSWsModule0 E hi", "hi"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.expected, tcl.Eval(c.script)) << c.script;
    // Removed before the checks so that later reports do not write into the local stream.
    CSError::UnInstallStream();
    EXPECT_EQ(before, CSGetSafeExitFunc());
    EXPECT_NE(std::string::npos, messages.str().find("broken")) << messages.str();
}

} // namespace
