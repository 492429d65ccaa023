// The built calculator, run on given input bytes with a stand-in clear that writes "<clear>".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "uruchom.h"

namespace {

struct Case {
    const char *name;
    std::string input;
    std::string body; // what the session writes between the two screens
    int status;
};

const std::string too_many_digits(100000, '9');
const std::string range = "Blad: Liczba poza zakresem!\n\n";
const std::string few = "Blad: Za malo liczb na stosie!\n\n";
const std::string empty = "Blad: Stos jest pusty!\n\n";
const std::string many = "Blad: Za duzo liczb na stosie! Nie wiem ktora wybrac\n\n";
const std::string nothing_saved = "Blad: Stos do zapisywania jest pusty!\n\n";
const std::string zero = "Blad: Nie mozna dzielic przez zero!\n\n";

std::string result(const std::string &value)
{
    return "Wynik rownania: " + value + "\n\n";
}

std::string stack(const std::string &values)
{
    return "Zawartosc stosu: " + values + "\n\n";
}

std::string saved(const std::string &values)
{
    return "Zawartosc zapisanego stosu: " + values + "\n\n";
}

const Case cases[] = {
    // input loop
    {"NoInputAtAll", "", "", 0},
    {"NumberAloneReportsNothing", "7\n", "", 0},
    {"SignedAndZeroPaddedNumbersEndAtEof", "5 -3 -0 007 ", "", 0},
    {"QuitsOnQ", "q 99999999999 ", "", 0},
    {"QAfterDigitsIsDroppedNotQuit", "5q 99999999999 ", range, 0},
    {"UpperCaseQDoesNotQuit", "Q 99999999999 ", range, 0},
    {"ByteFFIsIgnoredNotEndOfInput", "\xff 99999999999 ", range, 0},
    // numbers and their range
    {"LargestFits", "2147483647 ?", stack("2147483647 "), 0},
    {"LargestPlusOneDoesNot", "2147483648 ", range, 0},
    {"SmallestFits", "-2147483648 ?", stack("-2147483648 "), 0},
    {"SmallestMinusOneDoesNot", "-2147483649 ", range, 0},
    // the digits of an edge value, then more: the reader must not stop counting at the edge
    {"LargestAndMoreDigitsDoesNot", "1 21474836470 ?", range + stack("1 "), 0},
    {"NegatedLargestAndMoreDigitsDoesNot", "1 -21474836470 ?", range + stack("1 "), 0},
    {"SmallestDigitsAndMoreDoNot", "1 21474836480 ?", range + stack("1 "), 0},
    {"SmallestAndMoreDigitsDoesNot", "1 -21474836480 ?", range + stack("1 "), 0},
    {"LeadingZerosDoNotCount", std::string(40, '0') + "42 " + std::string(40, '0') + "2147483648 ?",
     range + stack("42 "), 0},
    {"HundredThousandDigits", "1 " + too_many_digits + " -" + too_many_digits + "\n?", range + range + stack("1 "), 0},
    // arithmetic and the result report
    {"Adds", "2 3 +\n", result("5"), 0},
    {"ReportsOnlyWhenOneNumberIsLeft", "1 2 3 +\n+\n", result("6"), 0},
    {"ReportsAfterEachCommand", "2 3 + 4 *\n", result("5") + result("20"), 0},
    {"StackCarriesOverLines", "2 3 +\n4 +\n", result("5") + result("9"), 0},
    {"OperatorRightAfterDigitsIsLost", "3 12+\n+\n", result("15"), 0},
    {"NegativeNumberThenAdd", "5 -3 +\n", result("2"), 0},
    {"MinusBeforeNewlineSubtracts", "5 3 -\n", result("2"), 0},
    {"MinusAtEndOfInputSubtracts", "5 3 -", result("2"), 0},
    {"LookaheadAfterMinusIsDropped", "5 3 -q 99999999999 ", result("2") + range, 0},
    {"DoubleMinusSubtractsThenPushes", "--5 +\n", few + few, 0},
    {"MinusBeforeDigitIsAlwaysASign", "5 3 -5 +\n+\n", result("3"), 0},
    {"PlusBeforeDigitAddsThenPushes", "3 4 +5 +\n", result("7") + result("12"), 0},
    {"Subtracts", "10 4 -", result("6"), 0},
    {"SubtractsBelowZero", "4 10 -", result("-6"), 0},
    {"Divides", "12 4 /", result("3"), 0},
    {"TruncatesPositive", "7 2 /", result("3"), 0},
    {"TruncatesNegativeDividend", "-7 2 /", result("-3"), 0},
    {"TruncatesNegativeDivisor", "7 -2 /", result("-3"), 0},
    {"TruncatesBothNegative", "-7 -2 /", result("3"), 0},
    {"DivisionByZeroPutsBothBack", "5 0 / / +", zero + zero + result("5"), 0},
    {"ZeroByZero", "0 0 / +", zero + result("0"), 0},
    {"TooFewOnEmptyStack", "+ - * / ^", few + few + few + few + few, 0},
    {"OneIsTooFewToAdd", "3 +", few, 0},
    {"OneIsTooFewToSubtract", "3 -\n", few, 0},
    {"OneIsTooFewToMultiply", "3 *", few, 0},
    {"OneIsTooFewToDivide", "3 /", few, 0},
    {"LoneZeroIsTooFewToDivide", "0 /", few, 0},
    {"SquareNegative", "-3 ^", result("9"), 0},
    {"SquareReportsAlone", "4 ^\n", result("16"), 0},
    {"NoReportWhileTwoRemain", "1 2 3 *\n+", result("7"), 0},
    {"LargestPlusOneWraps", "2147483647 1 +", result("-2147483648"), 0},
    {"SmallestMinusOneWraps", "-2147483648 1 -", result("2147483647"), 0},
    {"PositiveByMinusOneChangesSign", "6 -1 /", result("-6"), 0},
    {"NegativeByMinusOneChangesSign", "-6 -1 /", result("6"), 0},
    {"SmallestByMinusOneWraps", "-2147483648 -1 /", result("-2147483648"), 0},
    {"SmallestTimesMinusOneWraps", "-2147483648 -1 *", result("-2147483648"), 0},
    {"SquareOf65536Wraps", "65536 ^", result("0"), 0},
    {"ProductOf65536Wraps", "65536 65536 *", result("0"), 0},
    {"SquareJustOverWraps", "46341 ^", result("-2147479015"), 0},
    // numbers as they land on the stack
    {"ListsTopFirst", "1 2 3 ?", stack("3 2 1 "), 0},
    {"SignedZeroPaddedAndExtremeNumbers", "5 -3 -0 007 -2147483648 2147483647 ?",
     stack("2147483647 -2147483648 7 0 -3 5 "), 0},
    {"NoiseBetweenNumbersChangesNothing", "1 \t\r.,abcQSW!@%()[]{}<>|\\\"'`~_=;:\xff\x80 2 ?", stack("2 1 "), 0},
    {"RefusedNumberLeavesStackAsItWas", "1 2147483648 -2147483649 ?", range + range + stack("1 "), 0},
    {"OperatorAfterDigitsLeavesBothNumbers", "1 12+ ?", stack("12 1 "), 0},
    {"MinusAfterDigitsIsNoSign", "5-3 ?", stack("3 5 "), 0},
    // stack handling
    {"CommandsOnEmptyStack", "# & ? $",
     empty + "Blad: Nie mozna wykonac duplikacji, stos jest pusty!\n\n" + empty + few, 0},
    {"SwapNeedsTwo", "7 $ ?", few + stack("7 "), 0},
    {"Swaps", "1 2 $ ?", stack("1 2 "), 0},
    {"SwapsOnlyTheTopTwo", "1 2 3 $ ?", stack("2 3 1 "), 0},
    {"Duplicates", "5 & ?", stack("5 5 "), 0},
    {"Drops", "9 # ?", empty, 0},
    {"DropsOnlyTheTop", "1 2 # ?", stack("1 "), 0},
    {"NoReportAfterStackCommands", "4 & # 3 $ # 5 #", "", 0},
    {"ReportStillFollowsArithmetic", "4 & +", result("8"), 0},
    // keys that a terminal sends as escape sequences: each is one ignored character, digits and all
    {"DeleteAfterNumber", "2 3\x1b[3~ +\n", result("5"), 0},
    {"HomeAsCsiH", "7\x1b[H5 ?", stack("5 7 "), 0},
    {"HomeAsSs3H", "7\x1bOH5 ?", stack("5 7 "), 0},
    {"HomeAsCsi1Tilde", "7\x1b[1~ ?", stack("7 "), 0},
    {"PageUp", "1\x1b[5~ ?", stack("1 "), 0},
    {"F5", "1\x1b[15~ ?", stack("1 "), 0},
    {"CtrlLeft", "1\x1b[1;5D ?", stack("1 "), 0},
    {"IntermediateByteThenFinalQ", "1\x1b[2 q ?", stack("1 "), 0},
    {"LoneEscBeforeDigit", std::string("\x1b") + "5 ?", stack("5 "), 0},
    {"LoneEscBeforeCommand", "4\x1b\x1b? ^", stack("4 ") + result("16"), 0},
    {"EscThenNewline", "1\x1b\n2 ?", stack("2 1 "), 0},
    {"EscAtEndOfInput", "5 3 -\x1b", result("2"), 0},
    {"SequenceCutByEndOfInput", "5 3 -\x1b[1", result("2"), 0},
    {"SequenceCutByNewline", "\x1b[12\n3 ?", stack("3 "), 0},
    {"SequenceCutByAnother", "1\x1b[\x1b[3~ ?", stack("1 "), 0},
    {"Ss3CutByDigit", "\x1bO3 ?", stack("3 "), 0},
    // Shift+F1 as some terminals send it: parameters after ESC O, then the final byte
    {"Ss3WithParameter", "7\x1bO2P ?", stack("7 "), 0},
    {"Ss3WithTwoParameters", "7\x1bO1;2P ?", stack("7 "), 0},
    {"Ss3ParametersWithoutFinal", "\x1bO1;2\n?", stack("2 1 "), 0},
    // split between two blocks of input: before a key's parameter, before its final byte, and
    // amid parameters that no final byte ends
    {"Ss3AcrossBlocks", "7 " + std::string(65532, ' ') + "\x1bO2P ?", stack("7 "), 0},
    {"Ss3FinalInNextBlock", "7 " + std::string(65531, ' ') + "\x1bO2P ?", stack("7 "), 0},
    {"Ss3ParametersWithoutFinalAcrossBlocks", "7 " + std::string(65530, ' ') + "\x1bO1;2 ?", stack("2 1 7 "), 0},
    // the keypad's 1, 3 and 7 in application mode: their final bytes are commands' letters
    {"Keypad1IsNoQuit", "7\x1bOq ?", stack("7 "), 0},
    {"Keypad3IsNoSave", "7\x1bOs w", nothing_saved, 0},
    {"Keypad7IsNoListing", "\x1bOw", "", 0},
    {"MinusThenArrowSubtracts", "5 3 -\x1b[A7 ?", result("2") + stack("7 2 "), 0},
    {"MinusThenShiftUpSubtracts", "5 3 -\x1b[1;2A ?", result("2") + stack("2 "), 0},
    {"KeysAmongCommands", "2 3 + \x1b[3~\x1b[1~\x1b[4~\x1b[5~\x1b[15~ 4 * ?", result("5") + result("20") + stack("20 "),
     0},
    // lines ended as on Windows: the "\r" is an unknown character, so it changes nothing
    {"CrLfLines", "2 3 +\r\n4 *\r\n?\r\n", result("5") + result("20") + stack("20 "), 0},
    {"CrAfterNumber", "12\r\n3 ?\r\n", stack("3 12 "), 0},
    {"CrAfterLoneMinus", "5 3 -\r\n7 ?\r\n", result("2") + stack("7 2 "), 0},
    {"CrLfThenQuit", "4 ^\r\nq\r\n99999999999\r\n", result("16"), 0},
    // the saved stack
    {"NothingSavedYet", "w", nothing_saved, 0},
    {"SavesAndKeeps", "2 3 + s w ?", result("5") + saved("5 ") + stack("5 "), 0},
    {"SavesNewestFirst", "2 3 + s w 4 * s w", result("5") + saved("5 ") + result("20") + saved("20 5 "), 0},
    {"SaveRefusesTwo", "1 2 s w", many + nothing_saved, 0},
    {"SaveRefusesEmpty", "s w", empty + nothing_saved, 0},
    {"SavesTwiceInARow", "7 s s w ?", saved("7 7 ") + stack("7 "), 0},
    {"SavedStackSurvivesDrops", "7 s # w ?", saved("7 ") + empty, 0},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << testing::PrintToString(c.input.size() > 200 ? c.input.substr(0, 200) + "..." : c.input);
}

class E2e : public testing::TestWithParam<Case> {};

TEST_P(E2e, Row)
{
    const Case &c = GetParam();
    // The fuzzer starts from these inputs.
    if (const char *seeds = std::getenv("RPN_SEED_DIR"))
        std::ofstream(std::string(seeds) + "/" + c.name, std::ios::binary) << c.input;
    const Outcome r = run(c.input);
    EXPECT_PRED_FORMAT2(same_bytes, session(c.body), r.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(, E2e, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &info) { return info.param.name; });

// Ctrl-Z (0x1A) ends the input of rpn.exe wherever it comes from, as the Windows runtime's
// text mode has it; on Unix it is a character like any other that no command knows.
struct CtrlZRow {
    const char *name;
    std::string input;
    std::string unix_body, windows_body;
};

const CtrlZRow ctrl_z_cases[] = {
    {"Alone", "\x1a", "", ""},
    {"BeforeEverything", std::string("\x1a") + "2 3 +", result("5"), ""},
    {"AfterAResult", "2 3 +\x1a 4 *", result("5") + result("20"), result("5")},
    {"EndsANumber", "1 12\x1a ?", stack("12 1 "), ""},
    {"AfterMinus", std::string("5 3 -\x1a") + "7 ?", result("2") + stack("7 2 "), result("2")},
    {"AsAConsoleLine", "6 ^\r\n\x1a\r\n9 ?\r\n", result("36") + stack("9 36 "), result("36")},
};

class CtrlZ : public testing::TestWithParam<CtrlZRow> {};

TEST_P(CtrlZ, Row)
{
    const CtrlZRow &c = GetParam();
    const char *target = std::getenv("RPN_TARGET");
    const bool windows = target != nullptr && std::string(target) == "windows";
    const Outcome r = run(c.input);
    EXPECT_PRED_FORMAT2(same_bytes, session(windows ? c.windows_body : c.unix_body), r.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(, CtrlZ, testing::ValuesIn(ctrl_z_cases),
                         [](const testing::TestParamInfo<CtrlZRow> &info) { return info.param.name; });

// The messages a command writes when it cannot run: on an empty stack, over one number, over a
// zero, over two numbers, over a number and a zero.
std::set<std::string> refusals(char c)
{
    std::set<std::string> found;
    for (const std::string before : {"", "1 ", "0 ", "1 2 ", "1 0 "}) {
        std::istringstream out(run(before + c).out);
        for (std::string line; std::getline(out, line);)
            if (line.rfind("Blad: ", 0) == 0)
                found.insert(line);
    }
    return found;
}

// A character that no command knows, in the same class as `c` for a key's escape sequence:
// a parameter (0x30 to 0x3F), an intermediate (0x20 to 0x2F) or a final byte (0x40 to 0x7E),
// or none of them. Put in c's place, it leaves a key's sequence a key, a dropped character
// dropped, and takes away only what c does as a command.
char stand_in(char c, const std::string &all)
{
    const auto in = [c](int lo, int hi) { return c >= lo && c <= hi; };
    const int lo = in(0x30, 0x3F) ? 0x3A : in(0x20, 0x2F) ? 0x20 : in(0x40, 0x7E) ? 0x40 : 0x01;
    const int hi = in(0x30, 0x3F) ? 0x3F : in(0x20, 0x2F) ? 0x2F : in(0x40, 0x7E) ? 0x7E : 0x1F;
    for (int b = lo; b <= hi; ++b)
        if (b != '\n' && b != 0x1b && b != '[' && b != 'O' && all.find(static_cast<char>(b)) == std::string::npos)
            return static_cast<char>(b);
    return c;
}

// Whether the command `c` acts in the row: put a stand-in in the place of one of its
// characters, and the row writes something else. Right after ESC a character chooses the kind
// of key, and is no command.
bool acts_in(const Case &row, char c, const std::string &all)
{
    for (std::size_t at = row.input.find(c); at != std::string::npos; at = row.input.find(c, at + 1)) {
        if (at > 0 && row.input[at - 1] == '\x1b')
            continue;
        std::string without = row.input;
        without[at] = stand_in(c, all);
        if (run(without).out != session(row.body))
            return true;
    }
    return false;
}

// A new command needs rows in the table: one where it does what it does, and one for each
// message it writes when it cannot run. Where the command's character stands in a row only as
// part of a key (the ~ of Delete's ESC [ 3 ~) or as a character that is dropped, taking its
// command away changes nothing, so only a row where it acts as a command counts.
TEST(Table, EveryCommand)
{
    const std::string all = commands();
    ASSERT_GE(all.size(), 12u) << "found only these cases in notacja.cpp: " << all;
    for (const char c : all) {
        SCOPED_TRACE(std::string("the command ") + c);
        ASSERT_NE(stand_in(c, all), c) << "no character of its class is free to stand in for it";
        const bool acts =
            std::any_of(std::begin(cases), std::end(cases), [&](const Case &row) { return acts_in(row, c, all); });
        EXPECT_TRUE(acts) << "no row of the table shows what the command does";
        for (const std::string &message : refusals(c)) {
            const bool shown = std::any_of(std::begin(cases), std::end(cases), [&](const Case &row) {
                return row.body.find(message + "\n\n") != std::string::npos && acts_in(row, c, all);
            });
            EXPECT_TRUE(shown) << "no row of the table shows the command refused with \"" << message << "\"";
        }
    }
}

// Every command over every pair of the numbers where 32-bit arithmetic breaks: the smallest
// divided by -1, overflow both ways, zero. A command that traps or overflows into undefined
// behaviour (caught by the sanitizer build) fails here, whatever it is and whatever its table says.
TEST(Table, Edges)
{
    const std::string all = commands();
    ASSERT_GE(all.size(), 12u) << "found only these cases in notacja.cpp: " << all;
    const char *edges[] = {"-2147483648", "-1", "0", "1", "2147483647"};
    for (const char c : all) {
        std::string input;
        for (const char *b : edges)
            for (const char *a : edges)
                input += std::string(b) + " " + a + " " + c + "\n";
        SCOPED_TRACE(std::string("the command ") + c);
        const Outcome r = run(input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
    }
}

TEST(Frame, ArgumentsIgnored)
{
    const Outcome r = run("99999999999 q", "-h --version plik");
    EXPECT_PRED_FORMAT2(same_bytes, session(range), r.out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

} // namespace
