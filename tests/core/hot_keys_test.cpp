// Hot keys: the text form of a key (parse and print) and the hot-key table (defaults, the user's file, saving,
// and the key search of the main window).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/hot_key_text.h"
#include "core/hot_keys.h"
#include "core/user_path.h"
#include "testing/harness.h"
#include "win32/profile.h"
#include "win32/winuser.h"

namespace {

HotKeyEntry Parse(const std::string& text) {
    HotKeyEntry e;
    memset(&e, 0x5A, sizeof e);  // parsing must clear what it owns and keep the rest
    e.order = 7;
    e.number = 9;
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back('\0');
    ParseHotKeyText(e, buf.data());
    return e;
}

std::string Print(const HotKeyEntry& e) {
    char out[64];
    memset(out, 'x', sizeof out);
    HotKeyToText(e, out);
    return out;
}

}  // namespace

TEST(HotKeyText, ParseReadsModifiersNamedKeysAndCharacters) {
    struct Case {
        const char* text;
        uint32_t flags;
        const char* keys;
        const char* printed;
    };
    std::vector<Case> cases = {
        {"ctrl + a", kHotKeyCtrl, "A", "CTRL+A"},
        {"81+ENTER", kHotKeyEnter, "81", "81+ENTER"},
        {"SHIFT+TAB", kHotKeyShift | kHotKeyTab, "", "SHIFT+TAB"},
        {"SHIFT+CTRL+S", kHotKeyCtrl | kHotKeyShift, "S", "CTRL+SHIFT+S"},
        {"F8", kHotKeyF1 << 7, "", "F8"},
        {"F10", kHotKeyF1 << 9, "", "F10"},
        {"ALT+F12", kHotKeyAlt | (kHotKeyF1 << 11), "", "ALT+F12"},
        {"PAGEUP", kHotKeyPageUp, "", "PAGEUP"},
        {"HOME", kHotKeyHome, "", "HOME"},
        {"/", 0, "/", "/"},
        {"-", 0, "-", "-"},
        // Modifiers with ENTER and nothing else carry neither a named key nor characters: no hot key.
        {"CTRL+ENTER", 0, "", ""},
        {"ALT+SHIFT+ENTER", 0, "", ""},
        {"CTRL+", 0, "", ""},                           // a modifier alone is no key
        {"+ENTER", 0, "", ""},                          // ENTER needs something before it
        {"AB", 0, "A", "A"},                            // more than one character without ENTER keeps the first
        {"ENTER", 0, "E", "E"},                         // ENTER is no token on its own
        {"ESC", 0, "E", "E"},                           // nor is ESC
        {"CTRL+AB+ENTER", kHotKeyCtrl, "A", "CTRL+A"},  // characters with a modifier drop ENTER
        {"A+F5", kHotKeyF1 << 4, "", "F5"},             // a named key drops the characters
        {"F5+ENTER", kHotKeyF1 << 4, "", "F5"},
        {"1234567890123456789+ENTER", kHotKeyEnter, "123456789012345", "123456789012345+ENTER"},
        {"中 F9", kHotKeyF1 << 8, "", "F9"},  // bytes above 0x7F are dropped
        {"", 0, "", ""},
    };
    for (const Case& c : cases) {
        HotKeyEntry e = Parse(c.text);
        EXPECT_EQ(e.flags, c.flags) << c.text;
        EXPECT_STREQ(e.keys, c.keys) << c.text;
        EXPECT_EQ(Print(e), c.printed) << c.text;
        EXPECT_EQ(e.order, 7) << c.text;
        EXPECT_EQ(e.number, 9) << c.text;
    }
}

TEST(HotKeyText, ParseCleansTheCallersTextInPlace) {
    char text[] = "ctrl + shift+x";
    HotKeyEntry e{};
    ParseHotKeyText(e, text);
    EXPECT_STREQ(text, "CTRL+SHIFT+X");
    e.flags = 99;
    ParseHotKeyText(e, nullptr);
    EXPECT_EQ(e.flags, 0u);
}

TEST(HotKeyText, PrintCombinedEnterFormsAndEsc) {
    struct Case {
        uint32_t flags;
        const char* keys;
        const char* text;
    };
    for (auto c : std::vector<Case>{{0xF, "", "CTRL+ALT+SHIFT+ENTER"},
                                    {0xB, "", "CTRL+SHIFT+ENTER"},
                                    {0xE, "", "ALT+SHIFT+ENTER"},
                                    {kHotKeyEsc, "", "ESC"},
                                    {kHotKeyCtrl | kHotKeyEsc, "", "CTRL+ESC"},
                                    {kHotKeyEnter, "", "ENTER"},
                                    {kHotKeyCtrl | kHotKeyAlt | kHotKeyShift, "Q", "CTRL+ALT+SHIFT+Q"},
                                    {0, "", ""}}) {
        HotKeyEntry e{};
        e.flags = c.flags;
        strcpy(e.keys, c.keys);
        EXPECT_EQ(Print(e), c.text) << c.flags;
    }
}

TEST(HotKeyText, EveryPrintedTextParsesBack) {
    const char* texts[] = {"CTRL+P",  "ALT+F4", "SHIFT+F8",  "SHIFT+CTRL+S",    "61+ENTER",
                           "M+ENTER", "*",      "END",       "CTRL+ALT+DELETE", "SPACE",
                           "SHIFT+1", "RIGHT",  "BACKSPACE", "INSERT",          "DOWN"};
    for (const char* t : texts) {
        HotKeyEntry first = Parse(t);
        std::string printed = Print(first);
        HotKeyEntry second = Parse(printed);
        EXPECT_EQ(second.flags, first.flags) << t;
        EXPECT_STREQ(second.keys, first.keys) << t;
        EXPECT_NE(first.flags | static_cast<uint32_t>(first.keys[0]), 0u) << t;
    }
}

namespace {

class HotKeyFile : public ::testing::Test {
  protected:
    HotKeyFile() {
        strcpy(saved, UserPath);
        strcpy(UserPath, "..\\..\\VexaUser\\");
    }
    ~HotKeyFile() override { strcpy(UserPath, saved); }

    const HotKeyEntry& Entry(int number) const { return HotKeyTable[number - 1]; }
    std::string TextOf(int number) const { return Print(Entry(number)); }
    std::string Stored(const std::string& key) const {
        char value[64];
        GetPrivateProfileStringA("HotKey", key.c_str(), "<absent>", value, sizeof value,
                                 "..\\..\\VexaUser\\HotKey.ini");
        return value;
    }

    char saved[260];
    vxtest::RuntimeTree tree;
};

}  // namespace

TEST_F(HotKeyFile, DefaultsWithoutAUserFile) {
    LoadHotKeys();
    struct Case {
        int number;
        const char* text;
        const char* name;
        int order;
    };
    for (auto c : std::vector<Case>{{1, "0+ENTER", "闪电图", 0},
                                    {3, "", "3分钟线", 3},
                                    {42, "F8", "周期循环", 42},
                                    {58, "-", "循环报价", 60},
                                    {74, "SHIFT+F8", "反向周期循环", 44},
                                    {75, "CTRL+SHIFT+S", "反向页面循环", 64},
                                    {76, "ALT+F4", "退出", 82},
                                    {49, "", "", 51},
                                    {82, "", "分时图", 1},
                                    {83, "F11", "第三方交易", 49}}) {
        EXPECT_EQ(Entry(c.number).number, c.number);
        EXPECT_EQ(TextOf(c.number), c.text) << c.number;
        EXPECT_STREQ(Entry(c.number).name, c.name) << c.number;
        EXPECT_EQ(Entry(c.number).order, c.order) << c.number;
    }
    // Every order 0..82 is taken once, and slots past 83 stay empty.
    std::vector<int> seen(kHotKeyCount, 0);
    for (int i = 1; i <= kHotKeyCount; ++i) ++seen.at(Entry(i).order);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), kHotKeyCount);
    EXPECT_EQ(HotKeyTable[kHotKeyCount].number, 0);
}

TEST_F(HotKeyFile, UserKeysReplaceDefaults) {
    tree.WriteFile("VexaUser/HotKey.ini", "[HotKey]\nh42=ctrl+q\nh28=\nh3=SHIFT+F3\nh1=garbage!!\n");
    LoadHotKeys();
    EXPECT_EQ(TextOf(42), "CTRL+Q");
    EXPECT_EQ(TextOf(28), "");  // an empty value means no key
    EXPECT_EQ(TextOf(3), "SHIFT+F3");
    EXPECT_EQ(TextOf(1), "G");  // read as characters: the first one alone
    EXPECT_EQ(TextOf(30), "F2");
    EXPECT_STREQ(Entry(42).name, "周期循环");
}

TEST_F(HotKeyFile, SaveWritesEveryEntry) {
    LoadHotKeys();
    EXPECT_TRUE(SaveHotKeys());
    char keys[4096];
    DWORD length = GetPrivateProfileStringA("HotKey", nullptr, "", keys, sizeof keys, "..\\..\\VexaUser\\HotKey.ini");
    int count = 0;
    for (DWORD i = 0; i < length; i += static_cast<DWORD>(strlen(keys + i)) + 1) ++count;
    EXPECT_EQ(count, kHotKeyCount);
    EXPECT_EQ(Stored("h1"), "0+ENTER");
    EXPECT_EQ(Stored("h75"), "CTRL+SHIFT+S");
    EXPECT_EQ(Stored("h58"), "-");
    for (int number : {3, 8, 9, 49, 50, 51, 62, 81, 82}) EXPECT_EQ(Stored("h" + std::to_string(number)), "") << number;

    // What was saved loads back to the same table.
    tree.WriteFile("VexaUser/HotKey.ini", "[HotKey]\nh42=ALT+X\nh81=CTRL+ALT+Y\n");
    LoadHotKeys();
    std::vector<HotKeyEntry> before(HotKeyTable, HotKeyTable + kHotKeyCount);
    EXPECT_TRUE(SaveHotKeys());
    LoadHotKeys();
    for (int i = 0; i < kHotKeyCount; ++i) {
        EXPECT_EQ(HotKeyTable[i].flags, before[i].flags) << i + 1;
        EXPECT_STREQ(HotKeyTable[i].keys, before[i].keys) << i + 1;
    }
    EXPECT_EQ(TextOf(81), "CTRL+ALT+Y");
}

TEST_F(HotKeyFile, AFailedSaveLeavesTheOldFileWhole) {
    tree.WriteFile("VexaUser/HotKey.ini", "[HotKey]\nh42=CTRL+Q\nh59=CTRL+W\n");
    LoadHotKeys();
    char key[] = "ALT+Q";
    ParseHotKeyText(HotKeyTable[42 - 1], key);
    {
        // Each write of the file fails in turn: whatever fails, the file holds all the old keys or all the new.
        for (int nth = 1; nth <= 3; ++nth) {
            vxtest::ScopedFault fault(VxFault::FileWrite, nth);
            const BOOL saved = SaveHotKeys();
            const bool old = Stored("h42") == "CTRL+Q" && Stored("h59") == "CTRL+W" && Stored("h1") == "<absent>";
            const bool whole = Stored("h42") == "ALT+Q" && Stored("h59") == "CTRL+W" && Stored("h1") == "0+ENTER";
            EXPECT_TRUE(saved ? whole : old) << "write " << nth << " failing, saved " << saved;
            tree.WriteFile("VexaUser/HotKey.ini", "[HotKey]\nh42=CTRL+Q\nh59=CTRL+W\n");
        }
    }
    // A folder where the file belongs: the defaults load, and a save says it failed.
    std::filesystem::remove(tree.User() + "/HotKey.ini");
    std::filesystem::create_directories(tree.User() + "/HotKey.ini");
    LoadHotKeys();
    EXPECT_EQ(TextOf(42), "F8");
    EXPECT_FALSE(SaveHotKeys());
}

TEST_F(HotKeyFile, AJunkFileGivesCleanedKeysOrDefaultsWithinTheFields) {
    tree.WriteFile("VexaUser/HotKey.ini", "[HotKey]\nh0=CTRL+Q\nh84=CTRL+W\nh5=" + std::string(300, 'x') +
                                              "\nh6=\xb9\xfa\xbc\xd2\nh7=" + std::string(290, '1') +
                                              "+ENTER\nh8=\xb9\xfa"
                                              "ctrl+\xbc\xd2k\n");
    LoadHotKeys();
    EXPECT_EQ(TextOf(5), "X") << "300 letters: the first one";
    EXPECT_EQ(TextOf(6), "") << "GBK text only: no key";
    EXPECT_EQ(TextOf(7), "1") << "the ENTER past what is read is lost";
    EXPECT_EQ(TextOf(8), "CTRL+K");
    EXPECT_EQ(TextOf(42), "F8");
    for (int slot = 0; slot < kHotKeySlots; ++slot) {
        EXPECT_LT(strnlen(HotKeyTable[slot].keys, sizeof HotKeyTable[slot].keys), sizeof HotKeyTable[slot].keys);
        EXPECT_LT(strnlen(HotKeyTable[slot].name, sizeof HotKeyTable[slot].name), sizeof HotKeyTable[slot].name);
        if (slot >= kHotKeyCount) {
            EXPECT_EQ(HotKeyTable[slot].number, 0) << "h0 and h84 are no entries";
        }
    }
}

namespace {

// Holds modifiers and toggles NUM LOCK through the layer's keyboard input, as a user's keys set the state that
// the key search reads.
class Keyboard {
  public:
    Keyboard() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "VxHotKeyTest";
        RegisterClassExA(&wc);
        hwnd_ = CreateWindowExA(0, "VxHotKeyTest", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    }
    ~Keyboard() {
        Hold(0);
        if (GetKeyState(VK_NUMLOCK) & 1) vxtest::PressKey(hwnd_, VK_NUMLOCK);
        // Taken before the window goes, so the next test starts with NUM LOCK off.
        vxtest::Drain(hwnd_);
        DestroyWindow(hwnd_);
    }
    // Modifiers as hot-key flags: CTRL, SHIFT, ALT held; the others released.
    void Hold(uint32_t modifiers) {
        UINT keys = ((modifiers & kHotKeyCtrl) ? MK_CONTROL : 0) | ((modifiers & kHotKeyShift) ? MK_SHIFT : 0);
        bool alt = modifiers & kHotKeyAlt;
        vxtest::KeyDown(hwnd_, 'Q', "", keys, alt);
        vxtest::KeyUp(hwnd_, 'Q', keys, alt);
        // The modifiers are the keyboard's state once its messages have been taken, as for a real key press.
        auto held = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
        EXPECT_TRUE(vxtest::PumpUntil([&] {
            return held(VK_CONTROL) == bool(modifiers & kHotKeyCtrl) &&
                   held(VK_SHIFT) == bool(modifiers & kHotKeyShift) && held(VK_MENU) == alt;
        }));
    }
    void NumLock(bool on) {
        if (((GetKeyState(VK_NUMLOCK) & 1) != 0) != on) vxtest::PressKey(hwnd_, VK_NUMLOCK);
    }

  private:
    HWND hwnd_ = nullptr;
};

}  // namespace

TEST_F(HotKeyFile, KeyPressFindsItsCommand) {
    LoadHotKeys();
    Keyboard keyboard;
    ASSERT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
    struct Case {
        UINT vk;
        uint32_t modifiers;
        int command;
    };
    std::vector<Case> cases = {
        {VK_F8, 0, 42},
        {VK_F8, kHotKeyShift, 74},
        {VK_F8, kHotKeyCtrl, 0},
        {'S', kHotKeyCtrl, 61},
        {'S', kHotKeyCtrl | kHotKeyShift, 75},  // the modifier test is exact
        {'S', 0, 0},
        {VK_OEM_MINUS, 0, 58},
        {VK_SUBTRACT, 0, 58},  // keypad minus is the same character
        {VK_DIVIDE, 0, 77},
        {VK_MULTIPLY, 0, 79},
        {VK_HOME, 0, 78},
        {VK_F4, kHotKeyAlt, 76},
        {VK_F12, kHotKeyAlt, 69},
        {VK_F11, 0, 83},
        {VK_NUMPAD7, 0, 78},  // NUM LOCK off: keypad 7 is HOME
        {VK_NUMPAD1, 0, 80},  // and keypad 1 is END
        {VK_NUMPAD5, 0, 0},
        {'6', 0, 0},  // "61+ENTER" and "6+ENTER" belong to the keyboard wizard
        {VK_RETURN, 0, 0},
    };
    for (const Case& c : cases) {
        keyboard.Hold(c.modifiers);
        EXPECT_EQ(FindHotKeyCommand(c.vk), c.command) << "vk " << c.vk << " modifiers " << c.modifiers;
    }
    keyboard.Hold(0);
    keyboard.NumLock(true);
    EXPECT_EQ(FindHotKeyCommand(VK_NUMPAD7), 0);  // the digit 7, which no single-key entry has
    EXPECT_EQ(FindHotKeyCommand(VK_NUMPAD5), 0);
}

TEST_F(HotKeyFile, UserKeysMoveCommandsAndDuplicatesGoByOrder) {
    tree.WriteFile("VexaUser/HotKey.ini", "[HotKey]\nh42=CTRL+Q\nh3=7\nh30=F3\n");
    LoadHotKeys();
    Keyboard keyboard;
    keyboard.Hold(kHotKeyCtrl);
    EXPECT_EQ(FindHotKeyCommand('Q'), 42);
    keyboard.Hold(0);
    EXPECT_EQ(FindHotKeyCommand(VK_F8), 0);  // the old key is free
    // F3 is now both entry 30 (order 30) and entry 32 (order 32): the earlier order wins.
    EXPECT_EQ(FindHotKeyCommand(VK_F3), 30);
    keyboard.NumLock(true);
    EXPECT_EQ(FindHotKeyCommand(VK_NUMPAD7), 3);  // keypad digits are digits with NUM LOCK on
    EXPECT_EQ(FindHotKeyCommand('7'), 3);
    keyboard.NumLock(false);
    EXPECT_EQ(FindHotKeyCommand(VK_NUMPAD7), 78);
}
