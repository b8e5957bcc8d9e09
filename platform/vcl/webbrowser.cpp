// TCppWebBrowser on a QTextBrowser placed inside the control's window. Pages come from files or through Qt Network
// (no scripts, a memory cache only); the images and style sheets a page names are fetched before it is shown, so
// OnDocumentComplete means everything is in. Input reaches the view through the control's window messages, so the
// application's message hook sees clicks and keys in the browser as in any other window.
#include "vcl/webbrowser.h"

#include <QAbstractNetworkCache>
#include <QApplication>
#include <QBuffer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QTimer>
#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <list>
#include <map>
#include <vector>

#include "win32/layer.h"
#include "win32/window_internal.h"
#include "win32/wingdi.h"

namespace {

// Zero or less selects kTimeLimitMs. The value is read when a load starts, so a change does not
// touch the timer of one already running.
std::atomic<int> gTimeLimitMs{0};

int TimeLimitMs() {
    int ms = gTimeLimitMs.load();
    return ms > 0 ? ms : TCppWebBrowser::kTimeLimitMs;
}

QString FromU16(const std::u16string& s) {
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}
std::u16string ToU16(const QString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}
// Optional arguments arrive as null and become empty strings, so the code behind Navigate2 has no
// null to test for.
std::u16string FromWide(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

// ---- charsets ----

std::string Lower(std::string s) {
    // The cast matters for bytes of 0x80 and up, as in GBK text: tolower is undefined for a
    // negative char.
    for (char& c : s) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return s;
}

// The charset named after "charset=" in text, or empty.
std::string CharsetParameter(const std::string& lowerText, size_t from = 0) {
    size_t at = lowerText.find("charset", from);
    while (at != std::string::npos) {
        // Seven is the length of "charset". Spaces around the = and an opening quote are passed
        // over, so charset = "gbk" yields gbk; a match without = or a value sends the search on.
        size_t i = at + 7;
        while (i < lowerText.size() && (lowerText[i] == ' ' || lowerText[i] == '\t')) ++i;
        if (i < lowerText.size() && lowerText[i] == '=') {
            ++i;
            while (i < lowerText.size() && (lowerText[i] == ' ' || lowerText[i] == '"' || lowerText[i] == '\'')) ++i;
            size_t end = i;
            while (end < lowerText.size() &&
                   (isalnum(static_cast<unsigned char>(lowerText[end])) || strchr("-_.:", lowerText[end])))
                ++end;
            if (end > i) return lowerText.substr(i, end - i);
        }
        at = lowerText.find("charset", at + 7);
    }
    return {};
}

// The charset a page's <meta> elements declare in its first bytes.
std::string DeclaredCharset(const QByteArray& page) {
    // Just the first 4096 bytes are searched. Lowering them lets the search and DecodePage's
    // comparisons ignore case.
    std::string head =
        Lower(std::string(page.constData(), static_cast<size_t>(std::min<qsizetype>(page.size(), 4096))));
    for (size_t at = head.find("<meta"); at != std::string::npos; at = head.find("<meta", at + 5)) {
        size_t end = head.find('>', at);
        if (end == std::string::npos) break;
        // Looking for the word anywhere in the element covers both a charset attribute and the
        // older form that puts it inside content.
        std::string cs = CharsetParameter(head.substr(at, end - at));
        if (!cs.empty()) return cs;
    }
    return {};
}

bool ValidUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works when its result is turned into a QString, so the assignment is needed for
    // hasError to have anything to report.
    QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

// Decodes through iconv; a broken sequence becomes U+FFFD. False when iconv does not know the charset.
bool IconvDecode(const QByteArray& bytes, const char* charset, QString& out) {
    // Naming the byte order keeps iconv from writing a byte order mark in front of the text.
    iconv_t cd = iconv_open("UTF-16LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // Four output bytes for each input byte, with some to spare: a replaced byte costs two, a
    // character outside the basic plane four.
    std::vector<char> buffer(static_cast<size_t>(bytes.size()) * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* outPtr = buffer.data();
    size_t outLeft = buffer.size();
    while (inLeft > 0) {
        // Success means all input was consumed. On failure iconv has moved the pointers up to the
        // byte it could not convert.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
        if (errno == E2BIG || outLeft < 2) break;
        // One bad byte is skipped and conversion resumes behind it: 'A', 0xFF, 'B' read as GB18030
        // becomes A, U+FFFD, B. A sequence cut off at the end is replaced the same way.
        ++in;
        --inLeft;
        const char16_t replacement = 0xFFFD;
        memcpy(outPtr, &replacement, 2);
        outPtr += 2;
        outLeft -= 2;
    }
    iconv_close(cd);
    out = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data()),
                             static_cast<qsizetype>((outPtr - buffer.data()) / 2));
    return true;
}

// The page's text: the server's charset first, then the page's own declaration; a page that declares none is
// UTF-8 when it reads as UTF-8, else GBK, as pages written on this system are.
QString DecodePage(const QByteArray& bytes, std::string charset) {
    if (charset.empty()) charset = DeclaredCharset(bytes);
    // GB18030 extends GBK, which extends GB2312, so pages that name the smaller set but use
    // characters beyond it still decode. The names are compared in lower case, as both sources
    // deliver them.
    if (charset == "gb2312" || charset == "gbk" || charset == "x-gbk" || charset == "cp936" || charset == "gb18030" ||
        charset == "euc-cn")
        charset = "GB18030";
    if (charset == "utf-8" || charset == "utf8") return QString::fromUtf8(bytes);
    QString text;
    // A charset iconv does not know falls through to the guess below instead of failing the page.
    if (!charset.empty() && IconvDecode(bytes, charset.c_str(), text)) return text;
    if (ValidUtf8(bytes)) return QString::fromUtf8(bytes);
    IconvDecode(bytes, "GB18030", text);
    return text;
}

// The document reads a linked style sheet only when the link names its type, which pages often leave out.
QString WithStyleSheetTypes(QString html) {
    static const QRegularExpression link(QStringLiteral("<link\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression sheet(QStringLiteral("\\brel\\s*=\\s*[\"']?stylesheet"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression typed(QStringLiteral("\\btype\\s*="), QRegularExpression::CaseInsensitiveOption);
    qsizetype from = 0;
    for (auto m = link.match(html, from); m.hasMatch(); m = link.match(html, from)) {
        QString tag = m.captured();
        from = m.capturedEnd();
        if (!tag.contains(sheet) || tag.contains(typed)) continue;
        // Five is the length of "<link", so the attribute lands right behind the element's name.
        html.insert(m.capturedStart() + 5, QStringLiteral(" type=\"text/css\""));
        // The inserted text is 16 characters long; without this step the next search would start
        // inside the tag just changed.
        from += 16;
    }
    return html;
}

QString ErrorPage(const QString& address) {
    // The address is escaped so that characters such as < in it show as text and do not become
    // markup.
    return QStringLiteral("<html><body><h2>") + QString::fromUtf16(u"页面无法显示") + QStringLiteral("</h2><p>") +
           address.toHtmlEscaped() + QStringLiteral("</p></body></html>");
}

// ---- the memory cache ----

// Keeps responses the server lets us keep, in memory only; the oldest go first past the budget.
class MemoryCache : public QAbstractNetworkCache {
  public:
    // A default-constructed metadata object is not valid, which is how the manager learns that the
    // address is not cached.
    QNetworkCacheMetaData metaData(const QUrl& url) override {
        auto it = entries_.find(url);
        return it == entries_.end() ? QNetworkCacheMetaData() : it->second.meta;
    }
    void updateMetaData(const QNetworkCacheMetaData& meta) override {
        auto it = entries_.find(meta.url());
        if (it != entries_.end()) it->second.meta = meta;
    }
    // The caller deletes the returned device. It shares the body's bytes, so the entry may be
    // evicted while they are being read.
    QIODevice* data(const QUrl& url) override {
        auto it = entries_.find(url);
        if (it == entries_.end()) return nullptr;
        auto* buffer = new QBuffer();
        buffer->setData(it->second.body);
        buffer->open(QIODevice::ReadOnly);
        return buffer;
    }
    bool remove(const QUrl& url) override {
        auto it = entries_.find(url);
        if (it == entries_.end()) return false;
        // The total, the order list and the map must change together. The entry is found before
        // the list is touched, and erased by iterator, because url may refer to the list's own
        // element: insert passes order_.front(), which is gone after order_.remove.
        size_ -= it->second.body.size();
        order_.remove(url);
        entries_.erase(it);
        return true;
    }
    qint64 cacheSize() const override { return size_; }
    // The first half of storing a response: the manager writes the body into this buffer and hands
    // it to insert, which finds the metadata by the device's address.
    QIODevice* prepare(const QNetworkCacheMetaData& meta) override {
        auto* buffer = new QBuffer();
        buffer->open(QIODevice::ReadWrite);
        pending_[buffer] = meta;
        return buffer;
    }
    void insert(QIODevice* device) override {
        auto it = pending_.find(device);
        if (it == pending_.end()) return;
        QNetworkCacheMetaData meta = it->second;
        pending_.erase(it);
        // Taken before the device is deleted. The QByteArray shares the data and keeps it alive.
        QByteArray body = static_cast<QBuffer*>(device)->data();
        delete device;
        if (body.size() > static_cast<qsizetype>(TCppWebBrowser::kSizeLimit)) return;
        // An older entry for the address goes first, so that its size and its place in the order
        // are not counted twice.
        remove(meta.url());
        entries_[meta.url()] = Entry{meta, body};
        order_.push_back(meta.url());
        // Eviction follows the order of insertion; reading an entry does not renew it. The loop
        // may remove several old entries to make room for one new one.
        size_ += body.size();
        while (size_ > kBudget && !order_.empty()) remove(order_.front());
    }
    // Buffers still being filled stay in pending_, so a response in progress can be inserted
    // afterwards.
    void clear() override {
        entries_.clear();
        order_.clear();
        size_ = 0;
    }

  private:
    struct Entry {
        QNetworkCacheMetaData meta;
        QByteArray body;
    };
    // 32 << 20 is 33,554,432 bytes, or 32 MiB.
    static constexpr qint64 kBudget = 32 << 20;
    std::map<QUrl, Entry> entries_;
    std::list<QUrl> order_;
    std::map<QIODevice*, QNetworkCacheMetaData> pending_;
    qint64 size_ = 0;
};

// One network manager and cache for every browser of the program, as one browser engine would have.
QNetworkAccessManager& Network() {
    static QNetworkAccessManager* manager = [] {
        auto* m = new QNetworkAccessManager();
        m->setCache(new MemoryCache());
        // Redirects come back as ordinary replies, so PageReply can check where each one leads and
        // count them.
        m->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // Watch and Abort delete the replies themselves; the manager must not do it too.
        m->setAutoDeleteReplies(false);
        return m;
    }();
    return *manager;
}

// ---- the view ----

// The names a page's images and style sheets go by, as the document asks for them.
QString ResourceKey(const QUrl& name) {
    // PageArrived stores and the view looks up through this same form, so a name matches whether
    // or not it was percent-encoded.
    return name.toString(QUrl::FullyDecoded);
}

class BrowserView : public QTextBrowser {
  public:
    explicit BrowserView(QWidget* parent) : QTextBrowser(parent) {
        // A click then just emits anchorClicked, and LinkClicked decides what to load.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setContextMenuPolicy(Qt::NoContextMenu);
        // Keyboard focus stays with the control's window, which passes the keys on through Key.
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        // The control's window takes the pointer; its messages are handed on to the view.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        viewport()->setFocusPolicy(Qt::NoFocus);
    }
    // Must be filled before setHtml, which may ask for them straight away.
    std::map<QString, QVariant> resources;

  protected:
    QVariant loadResource(int, const QUrl& name) override {
        // Answers only from what was fetched beforehand. An unknown name gives an empty value
        // instead of going to the base class, which would look for a file itself.
        auto it = resources.find(ResourceKey(name));
        return it == resources.end() ? QVariant() : it->second;
    }
};

// Collects the names of the style sheets and images a page refers to.
class ResourceProbe : public QTextDocument {
  public:
    std::vector<std::pair<int, QUrl>> asked;

  protected:
    QVariant loadResource(int type, const QUrl& name) override {
        asked.emplace_back(type, name);
        return QVariant();
    }
};

}  // namespace

// ---- the browser ----

struct TCppWebBrowser::Impl {
    TCppWebBrowser* owner;
    // The host widget is the view's parent and deletes it along with itself; QPointer then turns
    // null and EnsureView builds a new one.
    QPointer<BrowserView> view;
    // The widget that took the press also gets the moves and the release, so dragging a scroll bar
    // goes on when the pointer leaves it.
    QPointer<QWidget> pressTarget;

    // What is shown.
    QString html;
    QUrl base;  // a web page's address, against which it names its images; empty for a local page
    std::map<QString, QVariant> resources;
    std::u16string location;
    QString plainText;

    // The load under way.
    struct Load {
        TWebNavigation nav;
        QUrl url;             // network pages
        std::string baseDir;  // local pages: the page's folder, a GBK path for the layer's resolver
        bool local = false;
        QPointer<QNetworkReply> reply;
        int redirects = 0;
        // Page and resources together count against kSizeLimit, not each on its own.
        qint64 received = 0;
        QString html;
        std::map<QString, QVariant> resources;
        std::vector<std::pair<QString, QUrl>> pending;  // resource key, address still to fetch
    };
    // Exists from Start until Finish, Fail or Abort, and its presence is what GetBusy reports.
    std::unique_ptr<Load> load;
    QTimer timer;
    // Raised by each Abort, which Start also calls. A deferred call keeps the number it began with
    // and does nothing once the two differ, so a late reply cannot touch a newer load.
    int generation = 0;

    std::vector<TWebNavigation> history;
    // Index of the shown or loading entry in history, -1 while there is none.
    int current = -1;

    explicit Impl(TCppWebBrowser* o) : owner(o) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [this] { Fail(); });
    }
    ~Impl() { Abort(); }

    void Abort() {
        timer.stop();
        ++generation;
        if (load && load->reply) {
            QNetworkReply* r = load->reply;
            load->reply = nullptr;
            // abort() emits finished before it returns, so the signals are cut first; otherwise
            // the handler in Watch would run in the middle of this cleanup.
            r->disconnect();
            r->abort();
            r->deleteLater();
        }
        load.reset();
    }

    // ---- showing ----

    void EnsureView() {
        if (!owner->HandleAllocated()) return;
        QWidget* host = VxWindowWidget(owner->Handle);
        if (!host) return;
        // When the control's window is created again it has another host widget. The view is then
        // rebuilt from the stored page, with nothing fetched again.
        if (!view || view->parentWidget() != host) {
            delete view.data();
            view = new BrowserView(host);
            for (QWidget* w : view->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
            QObject::connect(view.data(), &QTextBrowser::anchorClicked,
                             [this](const QUrl& link) { LinkClicked(link); });
            // Resources and base address go in before the HTML, because setHtml resolves names and
            // asks for them while it parses.
            view->resources = resources;
            view->document()->setBaseUrl(base);
            view->setHtml(html);
            view->show();
        }
        Place();
    }

    void Place() {
        if (!view || !owner->HandleAllocated()) return;
        // The view is placed in the whole window's widget, border included, so the client area's
        // offset is needed: a window at 100 with its client area at 102 puts the view at 2.
        POINT client = VxClientOriginOnScreen(owner->Handle), window = VxWindowOriginOnScreen(owner->Handle);
        RECT rc{};
        ::GetClientRect(owner->Handle, &rc);
        view->setGeometry(client.x - window.x, client.y - window.y, rc.right, rc.bottom);
    }

    void Show(const QString& page, std::map<QString, QVariant> pageResources, const std::u16string& address,
              const QUrl& pageBase = QUrl()) {
        html = page;
        resources = std::move(pageResources);
        location = address;
        base = pageBase;
        {
            // The text comes from a separate document, so GetDocument works even while the control
            // has no window and so no view.
            ResourceProbe text;
            text.setHtml(html);
            plainText = text.toPlainText();
            plainText.remove(QChar(0xFFFC));  // where the images stand
        }
        if (view) {
            view->resources = resources;
            view->document()->setBaseUrl(base);
            view->setHtml(html);
        }
        EnsureView();
    }

    void Complete() {
        timer.stop();
        // A copy is passed because the handler may start another navigation, which can change
        // location while it runs.
        std::u16string address = location;
        if (owner->OnDocumentComplete) owner->OnDocumentComplete(owner, address);
    }

    void Fail() {
        // Read before Abort, which drops the load holding it. Aborting first also means the
        // handler finds the browser no longer busy; the 0 it receives says that no HTTP status is
        // involved.
        std::u16string address = load ? load->nav.URL : location;
        Abort();
        if (owner->OnNavigateError) owner->OnNavigateError(owner, address, 0);
        Show(ErrorPage(FromU16(address)), {}, address);
        Complete();
    }

    // ---- starting ----

    void Start(const TWebNavigation& nav, bool addToHistory) {
        Abort();
        if (addToHistory && !(nav.Flags & navNoHistory)) {
            // A new navigation cuts off the entries ahead of the current one: with four entries
            // and current at 1, two are kept and the new one gets index 2.
            history.resize(static_cast<size_t>(current + 1));
            history.push_back(nav);
            current = static_cast<int>(history.size()) - 1;
        }
        load = std::make_unique<Load>();
        load->nav = nav;
        int mine = generation;
        // A single limit covers the page, its redirects and its resources; it is not restarted for
        // each request.
        timer.start(TimeLimitMs());
        QString address = FromU16(nav.URL).trimmed();
        QString lower = address.toLower();
        if (address.isEmpty() || lower == QLatin1String("about:blank")) {
            // Shown once the caller's own work is done, as a real load would be.
            QTimer::singleShot(0, &timer, [this, mine] {
                if (mine != generation || !load) return;
                // Copied out because the next statement destroys the load that holds it.
                std::u16string url = load->nav.URL;
                load.reset();
                Show(QString(), {}, url);
                Complete();
            });
            return;
        }
        if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
            load->url = QUrl(address);
            // Even a malformed address fails from the event loop, so the owner's handlers do not
            // run inside its own call to Navigate2.
            if (!load->url.isValid() || load->url.host().isEmpty()) return FailLater(mine);
            Request(load->url, !nav.PostData.empty(), mine);
            return;
        }
        QString path = address;
        if (lower.startsWith(QLatin1String("file:"))) {
            path = QUrl(address).toLocalFile();
            // When Qt finds no local path in the address, whatever follows the five characters of
            // "file:" is taken as the path.
            if (path.isEmpty()) path = address.mid(5);
        } else if (lower.contains(QLatin1String("://")) || lower.startsWith(QLatin1String("javascript:")) ||
                   lower.startsWith(QLatin1String("mailto:"))) {
            return FailLater(mine);  // no other scheme is shown here
        }
        load->local = true;
        std::string gbk = VxUtf16ToGbk(ToU16(path));
        size_t slash = gbk.find_last_of("\\/");
        // The folder that relative names are joined to: C:\help\index.htm gives C:\help, and a
        // path without a separator gives an empty folder.
        load->baseDir = gbk.substr(0, slash == std::string::npos ? 0 : slash);
        // The timer is a member and serves as the context object, so the call is dropped if the
        // browser is destroyed first; mine covers a load that was replaced.
        QTimer::singleShot(0, &timer, [this, mine, gbk] {
            if (mine != generation || !load) return;
            QByteArray bytes;
            if (!ReadLocal(gbk, bytes)) return Fail();
            // A file has no server to name its charset, so the page's own declaration or its bytes
            // decide.
            PageArrived(bytes, std::string(), mine);
        });
    }

    void FailLater(int mine) {
        QTimer::singleShot(0, &timer, [this, mine] {
            if (mine == generation && load) Fail();
        });
    }

    static bool ReadLocal(const std::string& systemPathGbk, QByteArray& bytes) {
        std::string native = VxResolvePath(systemPathGbk.c_str());
        std::ifstream in(native, std::ios::binary);
        if (!in) return false;
        in.seekg(0, std::ios::end);
        std::streamoff size = in.tellg();
        // The size is checked before the buffer is allocated, so an oversized file is refused
        // without being read.
        if (size < 0 || static_cast<size_t>(size) > TCppWebBrowser::kSizeLimit) return false;
        in.seekg(0);
        bytes.resize(static_cast<qsizetype>(size));
        // A short read counts as failure, while an empty file is a valid empty page.
        return static_cast<bool>(in.read(bytes.data(), size)) || size == 0;
    }

    // ---- the network ----

    void Request(const QUrl& url, bool post, int mine) {
        QNetworkRequest request(url);
        const TWebNavigation& nav = load->nav;
        // The caller's headers are one block of lines. Each is cut at its first colon and trimmed,
        // so "Accept: text/html\r\n" becomes Accept with text/html; lines without a colon or a
        // name are skipped.
        std::string headers = VxUtf16ToGbk(nav.Headers);
        size_t at = 0;
        bool typed = false;
        while (at < headers.size()) {
            size_t end = headers.find('\n', at);
            std::string line = headers.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? headers.size() : end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            size_t colon = line.find(':');
            if (colon == std::string::npos || colon == 0) continue;
            std::string name = line.substr(0, colon), value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(0, 1);
            if (Lower(name) == "content-type") typed = true;
            request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        }
        // A content type among the caller's headers wins; the form type is only the default for a
        // post.
        if (post && !typed)
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        if (nav.Flags & navNoReadFromCache)
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        if (nav.Flags & navNoWriteToCache) request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        QNetworkReply* reply =
            post ? Network().post(request, QByteArray::fromStdString(nav.PostData)) : Network().get(request);
        Watch(reply, mine, [this, mine, post](QNetworkReply* r) { PageReply(r, post, mine); });
    }

    // Counts what arrives against the size limit and hands the finished reply on.
    template <class Done>
    void Watch(QNetworkReply* reply, int mine, Done done) {
        load->reply = reply;
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this, mine, reply](qint64 got, qint64 total) {
            // Progress may still be reported for a load that was stopped or replaced, so all three
            // are checked before load is used.
            if (mine != generation || !load || load->reply != reply) return;
            // total is -1 while the length is unknown, and then got decides. An announced length
            // beyond the limit ends the load before the body has arrived.
            if (load->received + std::max(got, total) > static_cast<qint64>(TCppWebBrowser::kSizeLimit)) Fail();
        });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, mine, reply, done] {
            // Deleted later because this runs inside the reply's own signal, and done still reads
            // from it. It happens for an outdated load too, as no one else would free the reply.
            reply->deleteLater();
            if (mine != generation || !load || load->reply != reply) return;
            // Cleared before done runs, since done may begin the next request and store its reply
            // here.
            load->reply = nullptr;
            done(reply);
        });
    }

    void PageReply(QNetworkReply* reply, bool post, int mine) {
        int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 300 && status < 400 && reply->hasRawHeader("Location")) {
            // Location may be relative, so it is resolved against the address that sent it.
            QUrl next = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
            QString scheme = next.scheme().toLower();
            // A redirect leads to web pages only, never to a file or another scheme, and not round for ever.
            if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || ++load->redirects > 10)
                return Fail();
            // Ten redirects are followed and the eleventh fails, counted over the whole load.
            load->url = next;
            // 307 and 308 require the same method again; after the other redirects the next
            // request is a plain GET without the posted data.
            bool keepPost = post && (status == 307 || status == 308);
            Request(next, keepPost, mine);
            return;
        }
        // Status 0 means no HTTP answer came at all. An error with a status, such as 404, goes on
        // so that its body can be shown.
        if (reply->error() != QNetworkReply::NoError && status == 0) return Fail();
        // The server's own error page is still shown, as a browser would; its owner learns that it is one.
        if (status >= 400 && owner->OnNavigateError) owner->OnNavigateError(owner, load->nav.URL, status);
        QByteArray bytes = reply->readAll();
        // The page's own bytes are not yet in received; PageArrived adds them.
        if (load->received + bytes.size() > static_cast<qint64>(TCppWebBrowser::kSizeLimit)) return Fail();
        // After redirects this is the address that answered, and the page's relative names and
        // links are resolved against it.
        load->url = reply->url();
        std::string type = Lower(reply->header(QNetworkRequest::ContentTypeHeader).toString().toStdString());
        // Only the beginning is compared, since a charset may follow the type. The text is escaped
        // and shown as it stands, and with no resources to look for it goes straight to Finish.
        if (type.rfind("text/plain", 0) == 0) {
            QString text = DecodePage(bytes, CharsetParameter(type));
            Finish(QStringLiteral("<pre>") + text.toHtmlEscaped() + QStringLiteral("</pre>"));
            return;
        }
        PageArrived(bytes, CharsetParameter(type), mine);
    }

    // ---- the page and its resources ----

    void PageArrived(const QByteArray& bytes, const std::string& charset, int mine) {
        load->received += bytes.size();
        load->html = WithStyleSheetTypes(DecodePage(bytes, charset));
        // The document resolves the names against the page's address itself, so they are asked for as resolved.
        QUrl pageBase = load->local ? QUrl() : load->url;
        // A trial parse finds what the page needs. Names asked for during setHtml, such as style
        // sheets, are recorded by the probe; images are picked out of the text fragments below,
        // because a document asks for those only when it is laid out.
        ResourceProbe probe;
        probe.setBaseUrl(pageBase);
        probe.setHtml(load->html);
        std::vector<QUrl> names;
        for (auto& [type, name] : probe.asked) names.push_back(name);
        for (QTextBlock b = probe.begin(); b != probe.end(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                QTextCharFormat f = it.fragment().charFormat();
                if (f.isImageFormat()) names.push_back(pageBase.resolved(QUrl(f.toImageFormat().name())));
            }
        for (const QUrl& name : names) {
            QString key = ResourceKey(name);
            if (load->resources.count(key)) continue;
            // The empty entry marks the name as seen, so an image used twenty times is fetched
            // once. Entries still empty at the end are left out by Finish.
            load->resources[key] = QVariant();
            // A name keeps its backslashes percent-encoded in the address.
            QString text = QUrl::fromPercentEncoding(key.toUtf8());
            if (load->local) {
                if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) text = QUrl(key).toLocalFile();
                std::string rel = VxUtf16ToGbk(ToU16(text));
                bool absolute = !rel.empty() && (rel[0] == '/' || rel[0] == '\\');
                // With the folder C:\help, img\logo.gif becomes C:\help\img\logo.gif. A name
                // beginning with a slash goes to the resolver as it is.
                std::string path = absolute ? rel : load->baseDir + "\\" + rel;
                QByteArray data;
                // A file that cannot be read does not fail the page; its entry simply stays empty.
                if (ReadLocal(path, data)) {
                    load->received += data.size();
                    if (load->received > static_cast<qint64>(TCppWebBrowser::kSizeLimit)) return Fail();
                    load->resources[key] = data;
                }
                continue;
            }
            QString relative = text;
            // Backslashes do not separate folders in a web address. Just the address to fetch is
            // changed; the key keeps the page's spelling, under which the view will ask for it.
            relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
            QUrl address = load->url.resolved(QUrl(relative));
            QString scheme = address.scheme().toLower();
            if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
                load->pending.emplace_back(key, address);
        }
        FetchNext(mine);
    }

    void FetchNext(int mine) {
        // Resources are fetched one after another, each reply calling this again, until none is
        // left. A local page has nothing pending and finishes at once.
        if (load->pending.empty()) return Finish(load->html);
        // The binding copies the pair, so both parts remain valid after pop_back removes the
        // original.
        auto [key, address] = load->pending.back();
        load->pending.pop_back();
        QNetworkRequest request(address);
        if (load->nav.Flags & navNoReadFromCache)
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        if (load->nav.Flags & navNoWriteToCache)
            request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        Watch(Network().get(request), mine, [this, mine, key = key](QNetworkReply* r) {
            int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            QByteArray data = r->readAll();
            load->received += data.size();
            if (load->received > static_cast<qint64>(TCppWebBrowser::kSizeLimit)) return Fail();
            // A missing image leaves its place empty; the page still shows.
            if (r->error() == QNetworkReply::NoError && status < 300) load->resources[key] = data;
            FetchNext(mine);
        });
    }

    void Finish(QString page) {  // a copy: the load it may come from goes first
        // Base and address are worked out here because they come from the load, which is gone
        // before the page is shown. A web page reports the address that finally answered, a local
        // one the address it was asked for by.
        QUrl pageBase = load->local ? QUrl() : load->url;
        std::u16string address = load->local ? load->nav.URL : ToU16(load->url.toString());
        std::map<QString, QVariant> found;
        for (auto& [key, value] : load->resources)
            if (value.isValid()) found[key] = value;
        timer.stop();
        // Dropped before Complete, so GetBusy is already false in OnDocumentComplete and a
        // navigation the handler starts is not wiped out afterwards.
        load.reset();
        Show(page, std::move(found), address, pageBase);
        Complete();
    }

    // ---- links ----

    void LinkClicked(const QUrl& link) {
        QString text = link.toString();
        // A jump within the page just scrolls: no event is raised and the history does not grow.
        if (text.startsWith(QLatin1Char('#'))) {
            if (view) view->scrollToAnchor(link.fragment());
            return;
        }
        QString target;
        QString here = FromU16(location);
        QString lowerHere = here.toLower();
        if (!link.isRelative() || here.isEmpty()) {
            target = text;
        } else if (lowerHere.startsWith(QLatin1String("http://")) || lowerHere.startsWith(QLatin1String("https://"))) {
            QString relative = text;
            relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
            target = QUrl(here).resolved(QUrl(relative)).toString();
        } else {
            int slash = std::max(here.lastIndexOf(QLatin1Char('/')), here.lastIndexOf(QLatin1Char('\\')));
            // A link to next.htm from C:\help\index.htm gives C:\help\next.htm. Without a
            // separator slash is -1, so nothing is kept in front of the link.
            target = here.left(slash + 1) + text;
        }
        std::u16string url = ToU16(target);
        // Taking the public way lets OnBeforeNavigate2 refuse the link and adds it to the history.
        owner->Navigate2(url.c_str());
    }

    // ---- input ----

    QWidget* TargetAt(QPoint p) {
        if (!view) return nullptr;
        // The scroll bars lie beside the viewport, so they are tried first and whatever is left
        // belongs to the page.
        for (QWidget* w :
             {static_cast<QWidget*>(view->verticalScrollBar()), static_cast<QWidget*>(view->horizontalScrollBar())})
            if (w && w->isVisible() && QRect(w->mapTo(view, QPoint(0, 0)), w->size()).contains(p)) return w;
        return view->viewport();
    }

    void Mouse(UINT msg, WPARAM wParam, LPARAM lParam) {
        EnsureView();
        if (!view) return;
        // The view fills the client area, so client coordinates are its own as well. They are
        // signed: during capture the pointer may be left of or above the window.
        QPoint p(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        Qt::MouseButton button = Qt::NoButton;
        QEvent::Type type = QEvent::MouseMove;
        switch (msg) {
            case WM_LBUTTONDOWN:
            case WM_LBUTTONDBLCLK:
                type = msg == WM_LBUTTONDOWN ? QEvent::MouseButtonPress : QEvent::MouseButtonDblClick;
                button = Qt::LeftButton;
                pressTarget = TargetAt(p);
                ::SetCapture(owner->Handle);
                if (::GetFocus() != owner->Handle) ::SetFocus(owner->Handle);
                break;
            case WM_LBUTTONUP:
                type = QEvent::MouseButtonRelease;
                button = Qt::LeftButton;
                break;
            case WM_MOUSEMOVE:
                break;
            default:
                return;
        }
        Qt::MouseButtons held;
        // On release the message no longer carries MK_LBUTTON, which matches Qt's rule that the
        // released button is not among those held.
        if (wParam & MK_LBUTTON) held |= Qt::LeftButton;
        Qt::KeyboardModifiers mods;
        if (wParam & MK_SHIFT) mods |= Qt::ShiftModifier;
        if (wParam & MK_CONTROL) mods |= Qt::ControlModifier;
        // While a press lasts its target keeps the events; otherwise the widget under the pointer
        // gets them.
        QWidget* target = pressTarget ? pressTarget.data() : TargetAt(p);
        if (!target) return;
        QPoint local = target->mapFrom(view, p);
        QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held, mods);
        // Delivered before the call returns, so an event on the stack is enough. A click on a link
        // therefore runs LinkClicked and Navigate2 from within this call.
        QCoreApplication::sendEvent(target, &event);
        if (msg == WM_LBUTTONUP) {
            pressTarget = nullptr;
            if (::GetCapture() == owner->Handle) ::ReleaseCapture();
        }
    }

    void Wheel(WPARAM wParam) {
        if (!view) return;
        // The high word is signed, 120 for a notch away from the user and -120 for one toward
        // them.
        int delta = static_cast<short>(HIWORD(wParam));
        QScrollBar* bar = view->verticalScrollBar();
        // One notch scrolls three single steps, upward for a positive delta. The division drops
        // fractions, so a delta of 60 does not move the page; setValue keeps the result within the
        // bar's range.
        bar->setValue(bar->value() - delta / 120 * 3 * bar->singleStep());
    }

    bool Key(WPARAM vk) {
        if (!view) return false;
        // The high bit of the key state tells that the key is down, and it makes the value
        // negative.
        bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
        int key = 0;
        switch (vk) {
            case VK_UP:
                key = Qt::Key_Up;
                break;
            case VK_DOWN:
                key = Qt::Key_Down;
                break;
            case VK_LEFT:
                key = Qt::Key_Left;
                break;
            case VK_RIGHT:
                key = Qt::Key_Right;
                break;
            case VK_PRIOR:
                key = Qt::Key_PageUp;
                break;
            case VK_NEXT:
                key = Qt::Key_PageDown;
                break;
            case VK_HOME:
                key = Qt::Key_Home;
                break;
            case VK_END:
                key = Qt::Key_End;
                break;
            case 'C':
                // C and A count only with Ctrl, for copying and selecting all. Without it key
                // stays 0, and the caller hands the message to the base class.
                key = ctrl ? Qt::Key_C : 0;
                break;
            case 'A':
                key = ctrl ? Qt::Key_A : 0;
                break;
            default:
                break;
        }
        if (!key) return false;
        QKeyEvent event(QEvent::KeyPress, key, ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(view, &event);
        return true;
    }
};

TCppWebBrowser::TCppWebBrowser(TComponent* owner) : TWinControl(owner), impl_(std::make_unique<Impl>(this)) {
    width_ = 300;
    height_ = 150;
    tabStop_ = true;
    controlStyle_ &= ~csAcceptsControls;
}

TCppWebBrowser::~TCppWebBrowser() {
    // Ends the load while the members its callbacks use still exist. The view is deleted here
    // unless its host has done so already, in which case the pointer is null.
    impl_->Abort();
    delete impl_->view.data();
}

void TCppWebBrowser::CreateWnd() {
    TWinControl::CreateWnd();
    // A page loaded before the window existed becomes visible here, from what Show stored.
    impl_->EnsureView();
}

void TCppWebBrowser::Navigate(LPCWSTR url) {
    Navigate2(url);
}

void TCppWebBrowser::Navigate2(LPCWSTR url, int flags, LPCWSTR targetFrameName, const std::string* postData,
                               LPCWSTR headers) {
    TWebNavigation nav;
    nav.URL = FromWide(url);
    nav.Flags = flags;
    nav.TargetFrameName = FromWide(targetFrameName);
    if (postData) nav.PostData = *postData;
    nav.Headers = FromWide(headers);
    bool cancel = false;
    if (OnBeforeNavigate2) OnBeforeNavigate2(this, nav, cancel);
    // A refusal leaves a load already under way untouched, because it is Start that would abort
    // it.
    if (cancel) return;
    impl_->Start(nav, true);
}

void TCppWebBrowser::Refresh() {
    if (impl_->current < 0) return;
    // A copy, so that the cache flag stays out of the history. The load repeats the entry with its
    // posted data, adds nothing to the history and does not ask OnBeforeNavigate2.
    TWebNavigation nav = impl_->history[static_cast<size_t>(impl_->current)];
    nav.Flags |= navNoReadFromCache;
    impl_->Start(nav, false);
}

void TCppWebBrowser::Stop() {
    // Neither completion nor an error is reported, and the page shown before stays.
    impl_->Abort();
}

bool TCppWebBrowser::GoBack() {
    if (impl_->current <= 0) return false;
    const TWebNavigation& nav = impl_->history[static_cast<size_t>(impl_->current - 1)];
    bool cancel = false;
    if (OnBeforeNavigate2) OnBeforeNavigate2(this, nav, cancel);
    if (cancel) return false;
    // The position moves only after the handler has agreed. Start then gets false, so it does not
    // alter the history that its argument refers to.
    --impl_->current;
    impl_->Start(impl_->history[static_cast<size_t>(impl_->current)], false);
    return true;
}

AnsiString TCppWebBrowser::GetDocument() const {
    // Returns the page's visible text, without markup or image placeholders, converted to GBK.
    return AnsiString(VxUtf16ToGbk(ToU16(impl_->plainText)).c_str());
}

std::u16string TCppWebBrowser::GetLocationURL() const {
    return impl_->location;
}

bool TCppWebBrowser::GetBusy() const {
    return impl_->load != nullptr;
}

void TCppWebBrowser::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE:
            // The view gets the mouse first and the message then goes on to TWinControl, so the
            // control's own mouse handling works as well.
            impl_->Mouse(message.Msg, message.WParam, message.LParam);
            break;
        case WM_MOUSEWHEEL:
            impl_->Wheel(message.WParam);
            message.Result = 0;
            return;
        case WM_KEYDOWN:
            if (impl_->Key(message.WParam)) {
                message.Result = 0;
                return;
            }
            break;
        case WM_SETCURSOR:
            // Over a link in the client area the hand is set here, and TRUE ends the handling so
            // that the base class does not set its own cursor; elsewhere the message goes on.
            if (impl_->view && LOWORD(message.LParam) == HTCLIENT) {
                POINT p{};
                ::GetCursorPos(&p);
                ::ScreenToClient(Handle, &p);
                if (!impl_->view->anchorAt(QPoint(p.x, p.y)).isEmpty()) {
                    ::SetCursor(::LoadCursorA(nullptr, IDC_HAND));
                    message.Result = TRUE;
                    return;
                }
            }
            break;
        case WM_SIZE:
        case WM_WINDOWPOSCHANGED:
        case WM_SHOWWINDOW:
            // The base class handles the change first, so the view is then fitted to the window's
            // new state.
            TWinControl::WndProc(message);
            impl_->EnsureView();
            return;
        default:
            break;
    }
    TWinControl::WndProc(message);
}

void VxSetBrowserTimeLimit(int ms) {
    // Applies to every browser in the program from its next load on.
    gTimeLimitMs = ms;
}
