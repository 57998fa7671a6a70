# Stand-in coverage window: the attached coverage database as a list, file names on the left
# and numbers, percentage bars and line strips on the right, drawn by the package's
# "coverage" canvas items.

namespace eval ::Korvan::CoverageWindow {}

# Builds the window w (a new toplevel or frame path) with a label item (tag "labels") and a
# data item (tag "data") side by side. Returns the data item's object command.
proc ::Korvan::CoverageWindow::Build {w {width 600} {height 200}} {
    if {![winfo exists $w]} {
        toplevel $w
    }
    canvas $w.labels -width 200 -height $height -background white -highlightthickness 0
    canvas $w.data -width $width -height $height -background white -highlightthickness 0
    grid $w.labels $w.data -sticky nsew
    $w.labels create coverage 0 2 0 -tags labels
    set data [$w.data create coverage 1 2 0 -tags data]
    return [$w.data itemcget $data -itemcommand]
}

# Attaches the coverage database at path and shows it in the new toplevel w; returns the data
# item's object command. A database that cannot be read fails with the reason.
proc ::Korvan::CoverageWindow::Open {path {w .coverage}} {
    ::Korvan::CodeCoverage Attach $path
    set command [Build $w]
    wm title $w [file tail $path]
    return $command
}
