// The printer over Qt's print support. Each page is drawn through GDI on a white page image at the printer's
// resolution and handed to the printer whole when the page ends.
#include "vcl/printers.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <memory>

#include "win32/layer.h"
#include "win32/wingdi.h"
#include "win32/winuser.h"

// Runs a print job by drawing each page into a 32-bit memory bitmap through GDI and painting that
// bitmap onto a QPrinter when the page is done. BeginDoc sets impl_ and printing_ only after the
// printer, painter and bitmap are ready. NewPage flushes the page and whitens the bitmap for the
// next one; EndDoc flushes the last page and shares Abort's teardown. The page size and number
// keep their values after a job ends.
struct TPrinter::Impl {
    std::unique_ptr<QPrinter> printer;
    // Declared after printer so that it is destroyed first; a QPainter must not outlive the device
    // it paints on.
    QPainter painter;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    // The pixels of bitmap, which owns them; the pointer is dead once the bitmap is deleted.
    void* bits = nullptr;
};

TPrinter::TPrinter() : canvas_(new TCanvas) {}

TPrinter::~TPrinter() {
    // Comes first because Abort still uses canvas_ to take the DC off it.
    if (printing_) Abort();
    delete canvas_;
}

bool TPrinter::BeginDoc() {
    if (printing_ || !VxHasApplication()) return false;
    auto impl = std::make_unique<Impl>();
    impl->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrinter& p = *impl->printer;
    p.setResolution(kDotsPerInch);
    p.setPageSize(QPageSize(QPageSize::A4));
    std::u16string title = VxGbkToUtf16(title_.Str());
    p.setDocName(QString::fromUtf16(title.data(), static_cast<qsizetype>(title.size())));
    if (!outputFile_.IsEmpty()) {
        std::u16string file = VxGbkToUtf16(outputFile_.Str());
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(QString::fromUtf16(file.data(), static_cast<qsizetype>(file.size())));
    }
    // Nothing of TPrinter has changed yet, so returning here just lets impl free the printer and
    // painter.
    if (!p.isValid() || !impl->painter.begin(&p)) return false;
    // The area inside the margins, in pixels at kDotsPerInch; it sizes both the bitmap and what
    // PageWidth and PageHeight report.
    QRect page = p.pageLayout().paintRectPixels(kDotsPerInch);
    pageWidth_ = page.width();
    pageHeight_ = page.height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = pageWidth_;
    info.bmiHeader.biHeight = -pageHeight_;  // top-down, as the page image is read
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    impl->dc = CreateCompatibleDC(nullptr);
    impl->bitmap = CreateDIBSection(impl->dc, &info, DIB_RGB_COLORS, &impl->bits, nullptr, 0);
    if (!impl->bitmap || !impl->bits) {
        impl->painter.end();
        DeleteDC(impl->dc);
        return false;
    }
    impl->oldBitmap = SelectObject(impl->dc, impl->bitmap);
    impl_ = impl.release();
    canvas_->Font->SetPixelsPerInch(kDotsPerInch);
    canvas_->SetHandle(impl_->dc);
    printing_ = true;
    pageNumber_ = 1;
    StartPage();
    return true;
}

void TPrinter::StartPage() {
    RECT all{0, 0, pageWidth_, pageHeight_};
    FillRect(impl_->dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void TPrinter::FlushPage() {
    // GDI may hold drawing back in a batch, which has to reach the bitmap before its bits are read
    // directly.
    GdiFlush();
    // QImage wraps the bits without copying them. Rows of 32-bit pixels need no padding, so a
    // width of 2400 gives a stride of 9600 bytes.
    QImage image(static_cast<const uchar*>(impl_->bits), pageWidth_, pageHeight_, pageWidth_ * 4, QImage::Format_RGB32);
    impl_->painter.drawImage(0, 0, image);
}

void TPrinter::NewPage() {
    if (!printing_) return;
    // Has to come before newPage, or this page's image would land on the next sheet.
    FlushPage();
    impl_->printer->newPage();
    ++pageNumber_;
    StartPage();
}

void TPrinter::EndDoc() {
    if (!printing_) return;
    FlushPage();
    Abort();
}

// Ends the document where it is; pages already handed over stay printed.
void TPrinter::Abort() {
    if (!impl_) return;
    // The canvas lets go of the DC before it is deleted, and the painter ends while its printer
    // still exists.
    canvas_->SetHandle(nullptr);
    impl_->painter.end();
    SelectObject(impl_->dc, impl_->oldBitmap);
    DeleteObject(impl_->bitmap);
    DeleteDC(impl_->dc);
    delete impl_;
    impl_ = nullptr;
    printing_ = false;
}

TPrinter* Printer() {
    // Created on the first call and not destroyed at exit, so other static objects can still use
    // it in their destructors.
    static auto* printer = new TPrinter;
    return printer;
}
