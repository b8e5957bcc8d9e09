// The main frame's entries the program fills before the frame is made, from the areas built so far.
#pragma once

void FillProgramEntries();
