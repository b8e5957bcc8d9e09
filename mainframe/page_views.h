// The views a page's cells show, registered with the view factory as the program registers them at start-up.
#pragma once

void RegisterPageViews();
// Each of them unregistered again, for a set-up that built a frame over them.
void UnregisterPageViews();
