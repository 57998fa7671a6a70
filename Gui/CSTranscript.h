// The transcript file: everything the IDE process and its children write as text, read back
// by the console.
#pragma once

#include <cstddef>
#include <sys/types.h>
#include <tcl.h>

#include "Platform/CString.h"

// Opens a transcript, closing (and, when it was named automatically, deleting) the one that
// was open. A path that is not empty names the file: it is created or emptied, and kept at
// exit. Otherwise a new file "pelorin-NNNN.log" (NNNN from 0000 to 1023) is made in the
// first usable directory of $TMP, $TEMP and ".", and deleted at exit. Each automatic
// transcript is created exclusively (mode 0600) and held with an flock for the life of its
// IDE: an older file of a name is deleted only when no live process holds it, so that no IDE
// deletes the transcript of another. Returns the path, or "" when no transcript is open.
CString CSOpenTranscript(const char *path);

// Appends the bytes in one write; they are lost while no transcript is open.
void CSWriteTranscript(const char *bytes, size_t count);

// Reads on from where the previous read ended: the count of bytes read, 0 at the end or
// without a transcript, -1 on a read error.
ssize_t CSReadTranscript(char *buffer, size_t size);

// Closes the transcript and deletes it when it was named automatically.
void CSCloseTranscript();

// InitTranscriptFile ?path?: opens a transcript (words after the first are ignored) and
// returns its path, or "" when none could be opened.
int CSInitTranscriptFileCmd(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[]);
