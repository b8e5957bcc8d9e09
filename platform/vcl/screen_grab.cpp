// Screen grabs through the display server.
#include "vcl/screen_grab.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

bool VclGrabScreen(int x, int y, int width, int height, std::vector<COLORREF>& pixels) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || width <= 0 || height <= 0) return false;
    QImage image = screen->grabWindow(0, x, y, width, height).toImage().convertToFormat(QImage::Format_RGB32);
    if (image.width() < width || image.height() < height) return false;
    pixels.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        for (int col = 0; col < width; ++col) {
            QRgb c = line[col];
            pixels[static_cast<size_t>(row) * width + col] = RGB(qRed(c), qGreen(c), qBlue(c));
        }
    }
    return true;
}

void VclSettleScreen() {
    // Twice: the first round has the server unmap the windows and send the exposures, the second has the exposed
    // windows' paints reach the server; sync waits until the server has done what it was sent.
    for (int round = 0; round < 2; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QGuiApplication::sync();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QGuiApplication::sync();
}
