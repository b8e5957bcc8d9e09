// A stand-in of the system's GDI+ library: the conversion library binds only where it loads.
extern "C" __attribute__((visibility("default"))) int GdiplusStartup() {
    return 0;
}
