// Device stand-in: filled in with the handheld backend.
