// The process entry of the terminal.
#include "win32/layer.h"
#include "win32/winuser.h"

int main(int argc, char** argv) {
    VxInitApplication(argc, argv);
    // The terminal's start-up sequence and main frame come here; until then the program starts its application
    // object, runs the queue once and ends cleanly.
    PostQuitMessage(0);
    int code = VxRunMessageLoop();
    VxShutdownApplication();
    return code;
}
