# Stand-in for the [incr Tcl] classes of the IDE's scripts whose procedures KorvanDll
# implements: CSWorkSpace::Create makes a workspace object command (CSWorkSpace0, ...) and
# CSWsLib::Create a library object command that stands for no library (CSWsLib0, ...).

itcl::class CSWorkSpace {
    proc Create {} @CSWorkSpace
}

itcl::class CSWsLib {
    proc Create {} @CSWsLib
}
