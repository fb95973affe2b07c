// Does nothing when called; it only defines a symbol to link.
void analyticsModuleLinked() {}
