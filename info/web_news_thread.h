// The web news server choice: at each login a thread picks a reachable server from the list grouped by network,
// refreshes the list from it, and keeps the server as the news base address ([News] URL).
#pragma once

#include <functional>

class HttpFetchStop;

// The thread's routine; stop may be null (one search run to its end). Returns 0.
unsigned WebNewsThread(void* stop);

// Starts the search for a login, after ending the one still running and waiting for it: one search at a time.
bool StartWebNewsThread();
// Ends a running search and waits for it (the main frame's close); nothing when none runs.
void StopWebNewsThread();

// Tests: where a group of n entries starts (a number below n); by default a random one.
void SetWebNewsStartPicker(std::function<int(int n)> picker);
