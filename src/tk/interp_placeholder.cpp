// Replaced by the Tcl/Tk layer.
