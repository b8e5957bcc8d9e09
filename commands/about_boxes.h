// The help menu's two boxes: the user-information box TAboutBox ("用户信息"), with the product, the maker's contact
// lines and, while connected, the quote server, the user name and the account's expiry; and the about box
// Trighrbox ("关于"), with the product's identity and version and links to the web site and the update log.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/form.h"

class TBevel;
class TButton;
class TImage;
class TLabel;

// The expiry date yyyymmdd as the box shows it ("2027年01月05日").
std::string ExpiryDateText(uint32_t yyyymmdd);
// The version "major.minor.build" of a build number (major x 10,000,000 + minor x 10,000 + build).
std::string VersionText(uint32_t buildNumber);

class TAboutBox : public TForm {
  public:
    explicit TAboutBox(TComponent* owner);

    // Set before LoadUserInfo: the frame's connection bits, the login user (16 bytes) and the expiry yyyymmdd.
    unsigned ConnectionState = 0;
    char UserName[17] = {};
    uint32_t ExpiryDate = 0;

    void LoadUserInfo();
    void FormPaint(TObject* Sender);

    TLabel* Label1 = nullptr;
    TLabel* Label6 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label5 = nullptr;
    TButton* OKButton = nullptr;
};

class Trighrbox : public TForm {
  public:
    // build: the program's build number, shown as the version.
    Trighrbox(TComponent* owner, uint32_t build);

    void FormCreate(TObject* Sender);
    // The web address and the update log of this build, in the browser.
    void Label8Click(TObject* Sender);
    void Label10Click(TObject* Sender);

    TImage* Image1 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TBevel* Bevel1 = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label8 = nullptr;
    TButton* Button1 = nullptr;

  private:
    void DrawBuiltInBanner();
    uint32_t build_;
};
