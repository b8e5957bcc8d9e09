// The user folder: where the user's copies of the shared settings and the user's own files live.
#pragma once

// Always ends in a backslash once start-up has settled it; empty before. Written by start-up on the GUI thread
// before any worker starts; read-only afterwards, on any thread.
extern char UserPath[260];
