// The form framework's text: AnsiString's one-based operations, the SysUtils conversions and file names, and
// string lists (sorting, duplicates, comma text, name=value pairs, files).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/harness.h"
#include "vcl/ansistring.h"
#include "vcl/strings.h"
#include "vcl/sysutils.h"

// Checks the string class, the conversion and file name helpers, and the string list by comparing
// their results with literal values. Most tests work in memory on local objects. Those that touch
// files first create a RuntimeTree, write or read through it with forward-slash paths, and give
// the code under test backslash paths relative to the program folder. Non-ASCII text is written as
// escaped GBK bytes wherever single bytes matter.
TEST(AnsiString, IndexesFromOne) {
    AnsiString s = "ABCDEF";
    EXPECT_EQ(s[1], 'A');
    EXPECT_EQ(s[6], 'F');
    // Reading just outside the string, at 0 or at length plus one, gives a zero character.
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[7], 0);
    EXPECT_EQ(s.SubString(2, 3), "BCD");
    EXPECT_EQ(s.SubString(5, 100), "EF");
    // A start below 1 is moved to 1 and the count is kept, so two characters come back, not one.
    EXPECT_EQ(s.SubString(0, 2), "AB");
    EXPECT_EQ(s.SubString(9, 2), "");
    EXPECT_EQ(s.Pos("CD"), 3);
    EXPECT_EQ(s.Pos("X"), 0);
    // An empty pattern counts as not found.
    EXPECT_EQ(s.Pos(""), 0);
    AnsiString t = s;
    // Delete takes "BC" out, leaving "ADEF", and returns the string so that Insert can put "xy" in
    // front.
    t.Delete(2, 2).Insert("xy", 1);
    EXPECT_EQ(t, "xyADEF");
    EXPECT_EQ(AnsiString(42) + "/" + AnsiString(-7), "42/-7");
}

TEST(AnsiString, GbkAwareOperationsSkipTrailBytes) {
    // "表" is 0xB1 0xED, "\xD5\x5C" has a backslash as its trail byte, "\xB0\x61" an 'a'.
    AnsiString path = "C:\\\xD5\x5C\\file.txt";
    EXPECT_EQ(ExtractFilePath(path), "C:\\\xD5\x5C\\");
    // A plain byte search would take the final 0x5C for a separator and return an empty name.
    EXPECT_EQ(ExtractFileName("dir\\\xD5\x5C"), "\xD5\x5C");
    // The trail byte 0x61 must stay, since raising it to 0x41 would turn the character into
    // another one.
    EXPECT_EQ(UpperCase("ab\xB0\x61"), "AB\xB0\x61");
    AnsiString s = "\xB0\x61\x61";
    EXPECT_EQ(s.Pos("a"), 2);      // byte search, as the VCL's Pos
    EXPECT_EQ(s.AnsiPos("a"), 3);  // never inside a character
    EXPECT_TRUE(s.IsLeadByte(1));
    EXPECT_TRUE(s.IsTrailByte(2));
    EXPECT_EQ(Trim("  \xB1\xED \t"), "\xB1\xED");
}

TEST(SysUtils, IntegerConversions) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Leading blanks, a plus sign and the two hex prefixes are accepted, but a trailing blank is
    // not. The smallest int is written as a subtraction because 2147483648 does not fit an int
    // before the minus is applied.
    for (auto c : std::vector<Case>{{"12", true, 12},
                                    {"  -34", true, -34},
                                    {"+5", true, 5},
                                    {"$FF", true, 255},
                                    {"0x10", true, 16},
                                    {"2147483647", true, 2147483647},
                                    {"-2147483648", true, -2147483647 - 1},
                                    {"2147483648", false, 0},
                                    {"12 ", false, 0},
                                    {"1.5", false, 0},
                                    {"", false, 0},
                                    {"abc", false, 0}}) {
        int v = -99;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
        // No valid case has the value -1, so getting -1 back can only mean the default was used.
        EXPECT_EQ(StrToIntDef(c.text, -1), c.ok ? c.value : -1) << c.text;
    }
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(AnsiString("x").ToIntDef(7), 7);
}

TEST(SysUtils, FloatConversionsAndFormats) {
    EXPECT_EQ(FloatToStr(1.5), "1.5");
    EXPECT_EQ(FloatToStr(0.1), "0.1");
    EXPECT_EQ(FloatToStr(-2), "-2");
    EXPECT_EQ(FloatToStr(1e20), "1E20");
    EXPECT_EQ(FloatToStr(0.00001), "1E-5");
    // Blanks are allowed on both sides here, while the integer conversion rejects a trailing one.
    EXPECT_DOUBLE_EQ(StrToFloatDef(" 3.25 ", 0), 3.25);
    EXPECT_DOUBLE_EQ(StrToFloatDef("3,25", -1), -1);
    EXPECT_DOUBLE_EQ(StrToFloatDef("nan", -1), -1);
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    // A value that rounds to zero loses its minus sign, and 1234567.25 rounds its exact half up to
    // .3. The percent sign is plain text and does not multiply by 100. With three sections the
    // second formats the negative value without its sign, so -5 gives "(5)".
    for (auto c : std::vector<Case>{{"0.00", 3.14159, "3.14"},
                                    {"0.00", -0.001, "0.00"},
                                    {"#.##", 0.5, ".5"},
                                    {"0.##", 2.0, "2"},
                                    {"#,##0.0", 1234567.25, "1,234,567.3"},
                                    {"000", 7, "007"},
                                    {"0.0%", 12.34, "12.3%"},
                                    {"0;(0);zero", -5, "(5)"},
                                    {"0;(0);zero", 0, "zero"},
                                    {"'Price: '0.00", 9.5, "Price: 9.50"}})
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected) << c.format << " " << c.value;
    EXPECT_EQ(Format("%s=%d", "a", 3), "a=3");
}

TEST(SysUtils, FileNames) {
    EXPECT_EQ(ExtractFilePath("..\\cfg\\Setting.ini"), "..\\cfg\\");
    EXPECT_EQ(ExtractFilePath("/a/b/c.txt"), "/a/b/");
    EXPECT_EQ(ExtractFileDir("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(ExtractFileName("C:\\x\\y.bmp"), "y.bmp");
    // The dot belongs to the folder, and only the part after the last separator can hold an
    // extension.
    EXPECT_EQ(ExtractFileExt("a.b\\c"), "");
    EXPECT_EQ(ExtractFileExt("img.BMP"), ".BMP");
    EXPECT_EQ(ChangeFileExt("dir.x\\name.dat", ".bak"), "dir.x\\name.bak");
    EXPECT_EQ(ChangeFileExt("noext", ".ini"), "noext.ini");
    EXPECT_EQ(IncludeTrailingBackslash("a"), "a\\");
    EXPECT_EQ(StringReplace("aXbxc", "x", "-", rfReplaceAll | rfIgnoreCase), "a-b-c");
    // Without flags only the first match is replaced.
    EXPECT_EQ(StringReplace("axbxc", "x", "-", 0), "a-bxc");
}

TEST(SysUtils, FileExistsThroughTheLayersPaths) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/cfg/a.txt", "x");
    // Relative paths start from vexa/program, so "..\\cfg" reaches the vexa/cfg folder written
    // above.
    EXPECT_TRUE(FileExists("..\\cfg\\a.txt"));
    EXPECT_FALSE(FileExists("..\\cfg\\b.txt"));
    // A folder does not count as a file.
    EXPECT_FALSE(FileExists("..\\cfg"));
    EXPECT_TRUE(DirectoryExists("..\\cfg"));
    EXPECT_TRUE(ForceDirectories(".\\new\\deep"));
    EXPECT_TRUE(tree.Exists("vexa/program/new/deep"));
}

TEST(StringList, SortedListsKeepOrderAndHandleDuplicates) {
    TStringList list;
    list.Sorted = true;
    for (const char* s : {"pear", "Apple", "fig", "apple"}) list.Add(s);
    ASSERT_EQ(list.Count, 3);  // dupIgnore, compared without case
    EXPECT_EQ(list[0], "Apple");
    EXPECT_EQ(list.Strings[2], "pear");
    int index = -1;
    EXPECT_TRUE(list.Find("FIG", index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(list.Find("grape", index));
    // On a miss, Find sets the index to the place where the text would be inserted: "grape" falls
    // between "fig" at 1 and "pear" at 2.
    EXPECT_EQ(index, 2);
    list.Duplicates = dupError;
    // With dupError the add is turned down with -1 and the list keeps its three items.
    EXPECT_EQ(list.Add("fig"), -1);
    list.Duplicates = dupAccept;
    // The new "fig" may land on either side of the old one, so only a lower bound is checked.
    EXPECT_GE(list.Add("fig"), 1);
    EXPECT_EQ(list.Count, 4);
    EXPECT_EQ(list.IndexOf("PEAR"), 3);
}

TEST(StringList, CommaTextQuotesWhatNeedsIt) {
    TStringList list;
    // An unquoted blank separates items just as a comma does, a doubled quote inside quotes stands
    // for one, and the trailing comma adds an empty last item.
    list.CommaText = "a, \"b c\",\"d\"\"e\" f,";
    std::vector<std::string> got;
    for (int i = 0; i < list.Count; ++i) got.push_back(list[i].Get_().Str());
    EXPECT_EQ(got, (std::vector<std::string>{"a", "b c", "d\"e", "f", ""}));
    // Only items that need quotes get them. The empty item is written as a quoted pair, so reading
    // the text back gives five items again.
    EXPECT_EQ(list.CommaText, "a,\"b c\",\"d\"\"e\",f,\"\"");
    TStringList round;
    round.CommaText = list.CommaText;
    EXPECT_TRUE(round.Equals(&list));
}

TEST(StringList, NamesValuesAndObjects) {
    TStringList list;
    list.Add("Host=127.0.0.1");
    list.Add("Port=13792");
    EXPECT_EQ(list.Values["port"], "13792");
    EXPECT_EQ(list.Names[0], "Host");
    // An existing name is changed in place and keeps its index; the unknown name on the next line
    // is appended.
    list.Values["Port"] = "13793";
    list.Values["User"] = "\xD5\xC5";
    EXPECT_EQ(list[1], "Port=13793");
    EXPECT_EQ(list.ValueFromIndex[2], "\xD5\xC5");
    // Assigning an empty value removes the line, which leaves Port at 0 and User at 1, so the next
    // item added gets index 2.
    list.Values["Host"] = "";
    EXPECT_EQ(list.Count, 2);
    TStringList marker;
    list.AddObject("obj", &marker);
    EXPECT_EQ(list.Objects[2], &marker);
    EXPECT_EQ(list.IndexOfObject(&marker), 2);
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    // Changes between BeginUpdate and EndUpdate are gathered into a single OnChange, fired at the
    // end.
    list.BeginUpdate();
    list.Add("1");
    list.Add("2");
    EXPECT_EQ(changes, 0);
    list.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(StringList, FilesRoundTripWithCrLf) {
    vxtest::RuntimeTree tree;
    TStringList list;
    list.Add("\xD6\xD0\xCE\xC4");
    list.Add("");
    list.Add("last");
    ASSERT_TRUE(list.SaveToFile(".\\Out.txt"));
    // Every line ends in CR LF, the last one too, and the empty line is a bare CR LF.
    EXPECT_EQ(tree.ReadFile("vexa/program/Out.txt"), "\xD6\xD0\xCE\xC4\r\n\r\nlast\r\n");
    tree.WriteFile("vexa/program/in.txt", "a\nb\r\nc");
    TStringList in;
    ASSERT_TRUE(in.LoadFromFile(".\\in.txt"));
    // Loading accepts both LF and CR LF and a last line without a break; Text then joins them all
    // with CR LF.
    EXPECT_EQ(in.Text, "a\r\nb\r\nc\r\n");
    in.Add("keep");
    EXPECT_FALSE(in.LoadFromFile(".\\missing.txt"));
    // The failed load leaves the old lines alone: three from in.txt plus "keep".
    EXPECT_EQ(in.Count, 4);
    EXPECT_FALSE(list.SaveToFile(".\\no\\such\\dir\\x.txt"));
}

TEST(StringList, AFailedWriteKeepsTheOldFile) {
    vxtest::RuntimeTree tree;
    tree.WriteFile("vexa/program/keep.txt", "old\r\n");
    TStringList list;
    list.Add("new");
    {
        // The fault lasts only for this block, so the save after it can succeed.
        vxtest::ScopedFault fault(VxFault::FileWrite, 1);
        EXPECT_FALSE(list.SaveToFile(".\\keep.txt"));
    }
    EXPECT_EQ(tree.ReadFile("vexa/program/keep.txt"), "old\r\n");
    // A failed save must not leave its temporary file behind either.
    EXPECT_FALSE(tree.Exists("vexa/program/keep.txt.tmp~"));
    EXPECT_TRUE(list.SaveToFile(".\\keep.txt"));
    EXPECT_EQ(tree.ReadFile("vexa/program/keep.txt"), "new\r\n");
}
