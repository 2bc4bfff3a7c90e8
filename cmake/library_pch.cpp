// The libraries' shared precompiled header is built with this target's flags; it has no code of its own.
