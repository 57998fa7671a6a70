# Stand-in wave window: the name and value columns, the waveforms and the time ruler of one
# waveform database, drawn by the package's canvas items.

namespace eval ::Korvan::WaveWindow {}

# Builds the window w (a new toplevel or frame path) for database db: a "wvtreeitem" in the
# name column, a "wvtreevalue" at time 0 in the value column, one "waveform" item per display
# row (tag "wave") and a "wavescale" ruler. Returns the tree's object command.
proc ::Korvan::WaveWindow::Build {w db {width 600} {height 300}} {
    if {![winfo exists $w]} {
        toplevel $w
    }
    set bg black
    canvas $w.names -width 150 -height $height -background white -highlightthickness 0
    canvas $w.values -width 100 -height $height -background white -highlightthickness 0
    canvas $w.ruler -width $width -height 24 -background $bg -highlightthickness 0
    canvas $w.waves -width $width -height $height -background $bg -highlightthickness 0
    grid x x $w.ruler -sticky ew
    grid $w.names $w.values $w.waves -sticky nsew
    set file [$db GetPtr]
    set tree [$w.names create wvtreeitem $file 10 -tags tree]
    set command [$w.names itemcget $tree -itemcommand]
    $w.values create wvtreevalue [$command GetHandle] 2 -settime 0 -tags value
    for {set i 0} {$i < [$db GetNumDisplayWaves]} {incr i} {
        $w.waves create waveform $file $i -tags wave
    }
    $w.ruler create wavescale $file 2 -tags ruler
    $db SetCanvas $w.waves
    return $command
}

# Opens a waveform file in a new database and shows it in the new toplevel w; returns the
# database's command, or "" when the file cannot be opened.
proc ::Korvan::WaveWindow::Open {path {w .wave}} {
    set db [CSWvWaveFile::Create]
    if {![$db Open $path]} {
        rename $db {}
        return ""
    }
    Build $w $db
    wm title $w [file tail $path]
    return $db
}
