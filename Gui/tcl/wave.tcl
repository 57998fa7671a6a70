# Stand-in for the [incr Tcl] class of the wave window whose procedure KorvanDll implements:
# CSWvWaveFile::Create makes a new, empty waveform database command (CSWvWaveFile0, ...).

itcl::class CSWvWaveFile {
    proc Create {} @CSWvWaveFile
}
