// TCppWebBrowser: the HTML view of the news, report and message windows. It shows local pages (with their images
// and style sheets, named with either separator) and http/https pages fetched without scripts, in the charset the
// page declares; a page that is too large, too slow or refused ends as the "页面无法显示" page. Every navigation,
// a clicked link included, is offered to OnBeforeNavigate2 first, which may cancel it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "vcl/wincontrol.h"

// Navigate2 flags.
constexpr int navOpenInNewWindow = 0x1;
constexpr int navNoHistory = 0x2;
constexpr int navNoReadFromCache = 0x4;
constexpr int navNoWriteToCache = 0x8;

// One navigation as OnBeforeNavigate2 sees it: the address, the flags, the target frame, the body of a POST (empty
// for a GET) and the extra request header lines ("Name: value" ended by CR LF).
struct TWebNavigation {
    std::u16string URL;
    int Flags = 0;
    std::u16string TargetFrameName;
    std::string PostData;
    std::u16string Headers;
};

typedef std::function<void(TObject* Sender, const TWebNavigation& Navigation, bool& Cancel)> TBeforeNavigate2Event;
typedef std::function<void(TObject* Sender, const std::u16string& URL)> TDocumentCompleteEvent;
typedef std::function<void(TObject* Sender, const std::u16string& URL, int StatusCode)> TNavigateErrorEvent;

class TCppWebBrowser : public TWinControl {
  public:
    explicit TCppWebBrowser(TComponent* owner);
    ~TCppWebBrowser() override;

    // The optional arguments may be null: empty.
    void Navigate(LPCWSTR url);
    void Navigate2(LPCWSTR url, int flags = 0, LPCWSTR targetFrameName = nullptr, const std::string* postData = nullptr,
                   LPCWSTR headers = nullptr);
    // Loads the page shown again from the server, without asking OnBeforeNavigate2.
    void Refresh();
    // Ends the load under way; what is shown stays.
    void Stop();
    // The previous page of the history; false when there is none.
    bool GoBack();

    // The text of the page shown (GBK), as a reader sees it.
    AnsiString GetDocument() const;
    std::u16string GetLocationURL() const;
    bool GetBusy() const;

    ReadProperty<TCppWebBrowser, AnsiString, &TCppWebBrowser::GetDocument> Document{this};
    ReadProperty<TCppWebBrowser, bool, &TCppWebBrowser::GetBusy> Busy{this};

    TBeforeNavigate2Event OnBeforeNavigate2;
    // After the page and what it refers to are in, and after an error page is shown.
    TDocumentCompleteEvent OnDocumentComplete;
    // A load that failed (status 0: no page came) or a page the server sent with an error status (400 and above),
    // before OnDocumentComplete.
    TNavigateErrorEvent OnNavigateError;

    // Limits of one load, the page and every image or style sheet it refers to together.
    static constexpr size_t kSizeLimit = 8u << 20;
    static constexpr int kTimeLimitMs = 20000;

    struct Impl;

  protected:
    void CreateWnd() override;
    void WndProc(TMessage& message) override;

  private:
    std::unique_ptr<Impl> impl_;
};

// Tests shorten the time limit of a load (milliseconds); 0 restores kTimeLimitMs.
VX_API void VxSetBrowserTimeLimit(int ms);
