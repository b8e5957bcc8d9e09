// The image writer: a bitmap file read and written again in a compressed picture format through Qt's image codecs.
#include <QImage>
#include <QString>

#include "win32/image_files.h"

bool VxWriteImageFromBitmap(const char* bitmapPath, const char* targetPath, const char* format) {
    if (!bitmapPath || !targetPath || !format) return false;
    const QString source = QString::fromStdString(VxResolvePath(bitmapPath));
    const QString target = QString::fromStdString(VxResolvePath(targetPath));
    QImage picture;
    if (!picture.load(source, "BMP")) return false;
    return picture.save(target, format);
}
