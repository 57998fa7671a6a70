// CSSpawnReaderEX, the list of the children that Spawn commands run, and the Spawn command.
#pragma once

#include <cstdint>
#include <string>
#include <tcl.h>

#include "Gui/CSSpawn.h"

// The receiver of a Spawn command's child: its output goes into the transcript, its exit to
// the command's exit script. While the child runs, its record is listed under a spawn id
// "P<n>" for `Spawn -kill`, and the id is published for the scripts of every thread in the
// thread-shared array (tsv) ::Korvan::Spawn, under the id that thread::id gives in the
// command's thread: `tsv::get ::Korvan::Spawn $worker` names the child that $worker waits for.
// Used on the command's thread only.
class CSSpawnReaderEX : public CSSpawnReader {
public:
    // interp: the command's interpreter; exitScript: a script (this reader holds a reference
    // to it) or null.
    CSSpawnReaderEX(Tcl_Interp *interp, Tcl_Obj *exitScript);
    // Withdraws the published id, takes the record off the list, releases the exit script.
    ~CSSpawnReaderEX() override;
    CSSpawnReaderEX(const CSSpawnReaderEX &) = delete;
    CSSpawnReaderEX &operator=(const CSSpawnReaderEX &) = delete;

    // Lists the record under a new spawn id.
    void Register(CSSpawn *spawn);
    // Publishes the spawn id.
    void OnStart() override;
    // Evaluates, when there is an exit script, `::thread::send <thread> {<script> <code>}` at
    // global level in the command's interpreter; the result is ignored.
    void OnExit(const char *program, int32_t exitCode) override;

private:
    Tcl_Interp *m_interp;
    std::string m_threadId;     // the command's thread as thread::id names it
    CSSpawn *m_spawn = nullptr; // the listed record
    unsigned long m_number = 0; // of its spawn id
    Tcl_Obj *m_exitScript;      // reference held; may be null
    bool m_published = false;
};

// Spawn ?-exitscript script? cmd ?arg ...?: runs cmd, waits for it and returns its exit code.
// Spawn -kill id: stops the child listed under the spawn id, if any; returns "".
int CSSpawnCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
