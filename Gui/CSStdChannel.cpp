// The console channel type: output of Tcl's standard channels into cout and cerr.
#include "Gui/CSStdChannel.h"

#include <cerrno>
#include <cstdint>
#include <iostream>

namespace {

int CloseConsole(ClientData, Tcl_Interp *)
{
    return 0;
}

// Only the writing standard channels are of this type.
int InputConsole(ClientData, char *, int, int *errorCode)
{
    *errorCode = EINVAL;
    return -1;
}

int OutputConsole(ClientData instance, const char *bytes, int count, int *errorCode)
{
    *errorCode = 0;
    if (count <= 0)
        return count;
    std::ostream &stream = static_cast<int>(reinterpret_cast<intptr_t>(instance)) == TCL_STDERR
                               ? std::cerr
                               : std::cout;
    stream.write(bytes, count);
    stream.flush();
    return count;
}

void WatchConsole(ClientData, int) {}

int GetConsoleHandle(ClientData, int, ClientData *)
{
    return TCL_ERROR;
}

const Tcl_ChannelType kConsoleChannelType = {
    "korvanconsole",  TCL_CHANNEL_VERSION_5,
    CloseConsole,     InputConsole,
    OutputConsole,    nullptr, // seek
    nullptr,          nullptr,
    WatchConsole, // set and get options
    GetConsoleHandle, nullptr,
    nullptr, // close2, block mode
    nullptr,          nullptr,
    nullptr,                   // flush, handler, wide seek
    nullptr,          nullptr, // thread action, truncate
};

void RouteStdChannel(Tcl_Interp *interp, int type, const char *name)
{
    Tcl_Channel current = Tcl_GetStdChannel(type);
    if (current && Tcl_GetChannelType(current) == &kConsoleChannelType) {
        if (!Tcl_IsChannelRegistered(interp, current))
            Tcl_RegisterChannel(interp, current);
        return;
    }
    Tcl_Channel channel = Tcl_CreateChannel(
        &kConsoleChannelType, name, reinterpret_cast<ClientData>(intptr_t{type}), TCL_WRITABLE);
    Tcl_SetChannelOption(nullptr, channel, "-translation", "lf");
    Tcl_SetChannelOption(nullptr, channel, "-buffering", "none");
    Tcl_SetChannelOption(nullptr, channel, "-encoding", "utf-8");
    // Tcl fills an emptied standard slot with the next channel created, and then holds
    // the slot's reference itself.
    if (Tcl_GetStdChannel(type) != channel) {
        Tcl_SetStdChannel(channel, type);
        Tcl_RegisterChannel(nullptr, channel);
    }
    Tcl_RegisterChannel(interp, channel);
}

} // namespace

void CSRouteStdChannels(Tcl_Interp *interp)
{
    RouteStdChannel(interp, TCL_STDOUT, "console1");
    RouteStdChannel(interp, TCL_STDERR, "console2");
}
