// Every example in what users read is run, as code is: README.md, README.windows.txt and the two
// manual pages, each page as Unix and as Windows see it. The results that the text states for
// typed input, the sessions and the screens, the commands for the shell, and the sentences that
// say what the calculator cannot do. A wrong example fails, named by its document and line, and
// so does an example written in a form that this test does not know (HACKING.md lists the forms).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "uruchom.h"

namespace {

// A piece of a document quoted as an example, a text of the calculator's or a command; in its
// unit's text it stands between \x01 and \x02.
struct Span {
    std::string text;
    std::size_t at; // where its \x01 stands in the unit's text
    int line;
};

// A paragraph, an item of a list or a row of a table, as one line of text.
struct Unit {
    std::string text;
    std::vector<Span> spans;
    int line;
};

// Lines set apart from the prose: a session, a screen, what the calculator writes, commands.
struct Block {
    std::vector<std::string> lines;
    int line; // of its first line
};

struct Document {
    std::string name;
    bool polish = false;
    bool windows = false; // what the document says of rpn.exe
    std::vector<Unit> units;
    std::vector<Block> blocks;
};

const std::string source_dir = TESTS_DIR "/..";

std::vector<std::string> lines_of(const std::string &path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string trimmed(const std::string &s)
{
    const std::size_t from = s.find_first_not_of(' ');
    return from == std::string::npos ? "" : s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// Gathers the lines of a unit, and marks its spans: the text between two `quote` characters, or,
// where the lines come marked already, between \x01 and \x02. Runs of spaces outside the spans
// become one, as a reader reads them.
struct Gathering {
    std::string text;
    std::vector<std::pair<std::size_t, int>> starts; // where each line begins in the text
    int first = 0;

    void add(const std::string &line, int number)
    {
        const std::string t = trimmed(line);
        if (t.empty())
            return;
        if (text.empty())
            first = number;
        else
            text += ' ';
        starts.emplace_back(text.size(), number);
        text += t;
    }

    void end(std::vector<Unit> &units, char quote)
    {
        if (text.empty())
            return;
        Unit u{"", {}, first};
        bool inside = false;
        std::size_t next = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            while (next < starts.size() && starts[next].first <= i)
                ++next;
            char c = text[i];
            if (quote != 0 && c == quote)
                c = inside ? '\x02' : '\x01';
            if (c == '\x01') {
                inside = true;
                u.spans.push_back({"", u.text.size(), starts[next - 1].second});
            } else if (c == '\x02') {
                inside = false;
            } else if (inside) {
                u.spans.back().text += c;
            } else if (c == ' ' && !u.text.empty() && u.text.back() == ' ') {
                continue;
            }
            u.text += c;
        }
        units.push_back(u);
        *this = {};
    }
};

// README.md: paragraphs, items of lists and rows of tables; `code` spans; fenced blocks and
// blocks indented by four spaces.
Document read_markdown(const std::string &file)
{
    Document d;
    d.name = file;
    Gathering g;
    const std::vector<std::string> lines = lines_of(source_dir + "/" + file);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const int number = static_cast<int>(i) + 1;
        const bool after_blank = i == 0 || trimmed(lines[i - 1]).empty();
        if (line.rfind("```", 0) == 0) {
            g.end(d.units, '`');
            Block b{{}, number + 1};
            while (++i < lines.size() && lines[i].rfind("```", 0) != 0)
                b.lines.push_back(lines[i]);
            d.blocks.push_back(b);
        } else if (line.rfind("    ", 0) == 0 && after_blank) {
            g.end(d.units, '`');
            Block b{{}, number};
            for (; i < lines.size() && lines[i].rfind("    ", 0) == 0; ++i)
                b.lines.push_back(lines[i].substr(4));
            d.blocks.push_back(b);
            --i;
        } else {
            if (trimmed(line).empty() || line[0] == '#' || line[0] == '|' || line.rfind("- ", 0) == 0)
                g.end(d.units, '`');
            if (line[0] != '#')
                g.add(line[0] == '|' ? line : line.substr(line.rfind("- ", 0) == 0 ? 2 : 0), number);
            if (line[0] == '|')
                g.end(d.units, '`');
        }
    }
    g.end(d.units, '`');
    return d;
}

int indent(const std::string &line)
{
    return static_cast<int>(line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '));
}

// README.windows.txt: paragraphs, items of lists and entries of the indented tables (a word,
// two spaces or more, its text); "quoted" spans; the other indented lines after an empty one
// are blocks: a session with its screen, commands, a batch file.
Document read_text(const std::string &file)
{
    Document d;
    d.name = file;
    d.windows = true;
    Gathering g;
    const std::vector<std::string> lines = lines_of(source_dir + "/" + file);
    const std::regex underline("^(=+|-+)$"), entry("^  \\S+ {2,}\\S.*");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        const int number = static_cast<int>(i) + 1;
        const bool after_blank = i == 0 || trimmed(lines[i - 1]).empty();
        if (i + 1 < lines.size() && std::regex_match(lines[i + 1], underline)) {
            g.end(d.units, '"'); // a heading
            ++i;
        } else if (after_blank && indent(line) >= 2 && !std::regex_match(line, entry)) {
            g.end(d.units, '"');
            Block b{{}, number};
            int least = indent(line);
            for (; i < lines.size() && (trimmed(lines[i]).empty() || indent(lines[i]) >= 2); ++i) {
                b.lines.push_back(trimmed(lines[i]).empty() ? "" : lines[i]);
                least = trimmed(lines[i]).empty() ? least : std::min(least, indent(lines[i]));
            }
            while (!b.lines.empty() && b.lines.back().empty())
                b.lines.pop_back();
            for (std::string &l : b.lines) // as they are typed, without the indent they share
                l = l.empty() ? l : l.substr(static_cast<std::size_t>(least));
            d.blocks.push_back(b);
            --i;
        } else {
            if (trimmed(line).empty() || line.rfind("- ", 0) == 0 || std::regex_match(line, entry))
                g.end(d.units, '"');
            g.add(line.rfind("- ", 0) == 0 ? line.substr(2) : line, number);
        }
    }
    g.end(d.units, '"');
    return d;
}

// The text of a line of a manual page as it reads: fonts and zero-width escapes gone, quotes as
// span marks, strings such as \*(ex filled in.
std::string plain(const std::string &roff, const std::map<std::string, std::string> &strings)
{
    static const std::vector<std::pair<std::string, std::string>> escapes = {
        {"\\(lq", "\x01"}, {"\\(Bq", "\x01"}, {"\\(rq", "\x02"}, {"\\(aq", "'"}, {"\\(co", "(c)"}, {"\\(en", "-"},
        {"\\-", "-"},      {"\\~", " "},      {"\\ ", " "},      {"\\&", ""},    {"\\%", ""},      {"\\c", ""},
        {"\\fB", ""},      {"\\fI", ""},      {"\\fR", ""},      {"\\fP", ""},   {"\\e", "\\"}};
    std::string out;
    for (std::size_t i = 0; i < roff.size();) {
        if (roff.compare(i, 3, "\\*(") == 0 && i + 5 <= roff.size()) {
            const auto s = strings.find(roff.substr(i + 3, 2));
            out += s == strings.end() ? "" : s->second;
            i += 5;
            continue;
        }
        bool done = false;
        for (const auto &[from, to] : escapes)
            if (roff.compare(i, from.size(), from) == 0) {
                out += to;
                i += from.size();
                done = true;
                break;
            }
        if (!done)
            out += roff[i++];
    }
    return out;
}

// The arguments of a request such as .BR, joined as they are printed: alternating fonts join
// them, .B and .I set them apart by spaces.
std::string arguments(const std::string &request, const std::string &rest)
{
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false;
    for (char c : rest + " ") {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ' ' && !quoted) {
            if (!arg.empty())
                args.push_back(arg);
            arg.clear();
        } else {
            arg += c;
        }
    }
    std::string joined;
    for (const std::string &a : args)
        joined += (request == ".B" || request == ".I") && !joined.empty() ? " " + a : a;
    return joined;
}

// A manual page as it renders on Windows (the register WIN) or on Unix: the conditions on WIN
// are followed, and the strings of .ds filled in. Units are the paragraphs between requests that
// break lines; .EX ... .EE are blocks; \(lq ... \(rq and \(Bq ... \(rq are spans.
Document read_page(const std::string &file, bool windows)
{
    Document d;
    d.name = file + (windows ? " (Windows)" : "");
    d.polish = file.find(".pl.") != std::string::npos;
    d.windows = windows;
    Gathering g;
    std::map<std::string, std::string> strings;
    std::vector<bool> shown{true}; // for each \{ ... .\} entered, whether its lines count
    bool last_if = true;           // the condition of the last .ie, for its .el
    Block *example = nullptr;      // the .EX block being read
    const std::vector<std::string> lines = lines_of(source_dir + "/" + file);
    const std::regex condition(R"(^\.(ie|if|el) *(!?)(\\n\[WIN\]|r WIN)? *(.*)$)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        const int number = static_cast<int>(i) + 1;
        if (line.rfind(".\\\"", 0) == 0)
            continue;
        if (line.rfind(".\\}", 0) == 0) {
            if (shown.size() > 1)
                shown.pop_back();
            continue;
        }
        std::smatch m;
        bool counts = shown.back();
        const bool conditional = std::regex_match(line, condition);
        // Conditions on WIN, perhaps with a block of lines: the rest of the line is what they govern.
        while (std::regex_match(line, m, condition)) {
            bool holds = m[1] == "el" ? !last_if : m[3] == "\\n[WIN]" ? windows : true;
            if (m[2] == "!")
                holds = !holds;
            if (m[1] == "ie")
                last_if = holds;
            counts = counts && holds;
            line = m[4];
            if (line.rfind("\\{\\", 0) == 0) {
                shown.push_back(counts);
                line = line.substr(3);
                break;
            }
        }
        if (!counts || (line.empty() && (example == nullptr || conditional)))
            continue;
        const std::string request = line[0] == '.' ? line.substr(0, line.find(' ')) : "";
        const std::string rest = request.size() < line.size() ? line.substr(request.size() + 1) : "";
        if (example != nullptr) {
            if (request == ".EE")
                example = nullptr;
            else if (request.empty())
                example->lines.push_back(plain(line, strings));
        } else if (request == ".EX") {
            g.end(d.units, 0);
            d.blocks.push_back({{}, number + 1});
            example = &d.blocks.back();
        } else if (request == ".ds") {
            const std::size_t space = rest.find(' ');
            strings[rest.substr(0, space)] = space == std::string::npos ? "" : rest.substr(space + 1);
        } else if (request == ".B" || request == ".I" || request == ".BR" || request == ".IR" || request == ".RB" ||
                   request == ".RI" || request == ".BI") {
            g.add(plain(arguments(request, rest), strings), number);
        } else if (request == ".SH" || request == ".PP" || request == ".TP" || request == ".RS" || request == ".RE" ||
                   request == ".IP") {
            g.end(d.units, 0);
        } else if (request.empty()) {
            g.add(plain(line, strings), number);
        }
    }
    g.end(d.units, 0);
    return d;
}

std::vector<Document> documents()
{
    return {read_markdown("README.md"), read_text("README.windows.txt"), read_page("rpn.1", false),
            read_page("rpn.1", true),   read_page("rpn.pl.1", false),    read_page("rpn.pl.1", true)};
}

// What the calculator does with some typed input.
struct Facts {
    std::string written;               // between the two screens
    std::vector<std::int64_t> stack;   // the working stack afterwards, bottom first
    bool quit = false;                 // whether it quit before the end of the input
    std::vector<std::int64_t> answers; // the results it reported
};

std::string between_screens(const Outcome &r)
{
    const std::string first = clears() + start_screen, last = clears() + farewell_screen;
    std::string s = r.out;
    if (s.rfind(first, 0) == 0)
        s.erase(0, first.size());
    if (s.size() >= last.size() && s.compare(s.size() - last.size(), last.size(), last) == 0)
        s.erase(s.size() - last.size());
    return s;
}

std::vector<std::int64_t> numbers(const std::string &text)
{
    std::vector<std::int64_t> found;
    const std::regex number("-?[0-9]+");
    for (std::sregex_iterator i(text.begin(), text.end(), number), end; i != end; ++i)
        found.push_back(std::stoll(i->str()));
    return found;
}

// The input is run alone, and again with a listing of the stack after it: what the listing adds
// is the stack, and when it adds nothing, the calculator had quit.
Facts facts(const std::string &input)
{
    static std::map<std::string, Facts> known;
    if (const auto k = known.find(input); k != known.end())
        return k->second;
    Facts f;
    f.written = between_screens(run(input));
    const std::string listed = between_screens(run(input + "\n?"));
    f.quit = listed == f.written;
    if (!f.quit && listed.rfind(f.written, 0) == 0) {
        std::vector<std::int64_t> top_first = numbers(listed.substr(f.written.size()));
        f.stack.assign(top_first.rbegin(), top_first.rend());
    }
    const std::regex answer("Wynik rownania: (-?[0-9]+)\n");
    for (std::sregex_iterator m(f.written.begin(), f.written.end(), answer), end; m != end; ++m)
        f.answers.push_back(std::stoll((*m)[1]));
    return known[input] = f;
}

std::string listed(const std::vector<std::int64_t> &stack)
{
    std::string s;
    for (std::int64_t n : stack)
        s += (s.empty() ? "" : " ") + std::to_string(n);
    return s.empty() ? "an empty stack" : s;
}

// The value of an expression such as (2 + 3) * 4, as written in the text.
std::int64_t infix(const std::string &s, std::size_t &at);

std::int64_t operand(const std::string &s, std::size_t &at)
{
    while (s[at] == ' ')
        ++at;
    if (s[at] == '(') {
        const std::int64_t v = infix(s, ++at);
        while (s[at] == ' ')
            ++at;
        ++at; // ")"
        return v;
    }
    std::size_t used = 0;
    const std::int64_t v = std::stoll(s.substr(at), &used);
    at += used;
    return v;
}

std::int64_t infix(const std::string &s, std::size_t &at)
{
    std::int64_t v = operand(s, at);
    for (;;) {
        while (at < s.size() && s[at] == ' ')
            ++at;
        if (at >= s.size() || std::strchr("+-*/", s[at]) == nullptr)
            return v;
        const char op = s[at++];
        std::int64_t w = operand(s, at);
        if (op == '*' || op == '/') {
            v = op == '*' ? v * w : v / w;
            continue;
        }
        // + and - bind less: the products that follow go first.
        while (true) {
            std::size_t look = at;
            while (look < s.size() && s[look] == ' ')
                ++look;
            if (look >= s.size() || (s[look] != '*' && s[look] != '/'))
                break;
            at = look + 1;
            const std::int64_t x = operand(s, at);
            w = s[look] == '*' ? w * x : w / x;
        }
        v = op == '+' ? v + w : v - w;
    }
}

// What a sentence claims about its example, and how the calculator is asked.
enum class Claim {
    Stack,           // the stack afterwards is the numbers given
    StackNoAnswer,   // the same, and no result is reported
    NoAnswer,        // no result is reported
    Quits,           // it quits
    Stays,           // it does not quit
    AnswerStays,     // it computes and does not quit
    Saves,           // after a number, it saves one
    Negates,         // after a number, it changes its sign
    Written,         // the expression given is written so: the stack is its value
    Gives,           // the last result reported is the number given, or without one, the stack
    Reports,         // the results reported are the numbers given, in that order
    GivesThenPushes, // the last result is the first number given, and the top the second
};

// One form of sentence: `input` is the group of the example, `value` the group of what it gives;
// with `input` 0, the claim is made of each example in the match.
struct Form {
    bool polish;
    std::string pattern;
    Claim claim;
    int input = 1;
    int value = 2;
};

#define EXAMPLE "\x01([^\x02]*)\x02"
#define NUMBERS_EN "(-?[0-9]+(?:(?:,? and |, )-?[0-9]+)*)"
#define NUMBERS_PL "(-?[0-9]+(?:(?:,? i |, )-?[0-9]+)*)"
#define EXPRESSION "(\\([-0-9 +*/]+\\)[-0-9 +*/]*?)"

// The forms of sentence that state what an example does, in each language.
const std::vector<Form> forms = {
    {false,
     EXAMPLE " (?:is|gives|leaves|pushes|puts) (?:two numbers, )?" NUMBERS_EN
             "(?: on the stack)?(?= and (?:does not add|subtracts nothing)|, not a subtraction)",
     Claim::StackNoAnswer},
    {false, EXAMPLE " gives (-?[0-9]+) and then pushes (-?[0-9]+)", Claim::GivesThenPushes},
    {false, EXAMPLE " reports (?:only )?(-?[0-9]+(?: and then -?[0-9]+)*)", Claim::Reports},
    {false, EXAMPLE " gives (-?[0-9]+)(?![ ,]*(?:and )?[-0-9])", Claim::Gives},
    {false, EXAMPLE " (?:is|leaves) (?:two numbers, )?" NUMBERS_EN "(?: on the stack)?(?![ ,]*(?:and )?[-0-9])",
     Claim::Stack},
    {false, EXAMPLE " does not quit", Claim::Stays},
    {false, EXAMPLE " quits", Claim::Quits},
    {false, EXAMPLE " subtracts and (?:does not quit|loses the \x01q\x02)", Claim::AnswerStays},
    {false, "Nothing else is reported: [^.]*", Claim::NoAnswer, 0, 99},
    {false, EXPRESSION " is written " EXAMPLE, Claim::Written, 2, 1},
    {false, "(?:in )?" EXAMPLE " (?:the s )?saves a number", Claim::Saves},
    {false, "changes a sign: " EXAMPLE " does that to the top number", Claim::Negates},
    {true, EXAMPLE " daje (-?[0-9]+), po czym (?:na stos trafia(?: liczba)?|odkłada na stos) (-?[0-9]+)",
     Claim::GivesThenPushes},
    {true, "(?:[Dd]la )?" EXAMPLE " (?:(?:kalkulator )?wypisze|daje) (?:tylko )?wyniki? (-?[0-9]+(?: i -?[0-9]+)*)",
     Claim::Reports},
    {true, "[Pp]o " EXAMPLE " na stosie zostają " NUMBERS_PL, Claim::Stack},
    {true, EXAMPLE " daje (-?[0-9]+)(?![ ,]*(?:i )?[-0-9])", Claim::Gives},
    {true, EXAMPLE " to (?:dwie liczby, |liczby )?" NUMBERS_PL, Claim::Stack},
    {true, "[Pp]o " EXAMPLE " na stosie są liczby " NUMBERS_PL ", ale (?:program|kalkulator) ich nie dodaje",
     Claim::StackNoAnswer},
    {true, EXAMPLE " nie kończy (?:działania programu|pracy)", Claim::Stays},
    {true, EXAMPLE " kończy (?:działanie programu|pracę)", Claim::Quits},
    {true, EXAMPLE " wykonuje odejmowanie, ale nie kończy (?:działania programu|pracy)", Claim::AnswerStays},
    {true, "[Ww] (?:słowie )?" EXAMPLE " litera s zapisuje liczbę", Claim::Saves},
    {true, "(?:przez -1, wpisując|zmienić znak liczby na szczycie, (?:wpisz|należy wpisać)) " EXAMPLE, Claim::Negates},
    {true, "[Ww]yrażenie " EXPRESSION " ma w ONP postać " EXAMPLE, Claim::Written, 2, 1},
};

// Whether the calculator does as claimed; what it does instead, if not. `value` is the group of
// the match that holds what it gives, and those after it follow.
std::string check(Claim claim, const std::string &input, const std::smatch &m, int value)
{
    const Facts f = facts(input);
    const std::string given = value < static_cast<int>(m.size()) ? m[value].str() : "";
    const std::string next = value + 1 < static_cast<int>(m.size()) ? m[value + 1].str() : "";
    const auto stack_is = [&](const std::vector<std::int64_t> &want) -> std::string {
        if (f.quit)
            return "it quits";
        return f.stack == want ? "" : "it leaves " + listed(f.stack);
    };
    const auto answer_is = [&](const std::string &n) -> std::string {
        if (f.answers.empty())
            return "it reports no result";
        return f.answers.back() == std::stoll(n) ? "" : "it reports " + std::to_string(f.answers.back());
    };
    const std::string no_answer = f.answers.empty() ? "" : "it reports a result";
    switch (claim) {
    case Claim::Stack:
        return stack_is(numbers(given));
    case Claim::StackNoAnswer:
        return no_answer.empty() ? stack_is(numbers(given)) : no_answer;
    case Claim::NoAnswer:
        return no_answer;
    case Claim::Quits:
        return f.quit ? "" : "it does not quit";
    case Claim::Stays:
        return f.quit ? "it quits" : "";
    case Claim::AnswerStays:
        return f.quit ? "it quits" : f.answers.empty() ? "it reports no result" : "";
    case Claim::Saves: {
        const std::string w = facts("7 " + input + "\nw").written;
        return w.find("Zawartosc zapisanego stosu: 7 ") != std::string::npos ? "" : "after 7 it writes " + w;
    }
    case Claim::Negates: {
        const Facts g = facts("7 " + input);
        return g.stack == std::vector<std::int64_t>{-7} ? "" : "after 7 it leaves " + listed(g.stack);
    }
    case Claim::Written: {
        std::size_t at = 0;
        return stack_is({infix(given, at)});
    }
    case Claim::Gives:
        return f.answers.empty() ? stack_is(numbers(given)) : answer_is(given);
    case Claim::Reports:
        return f.answers == numbers(given) ? "" : "it reports " + listed(f.answers);
    case Claim::GivesThenPushes: {
        const std::string wrong = answer_is(given);
        if (!wrong.empty() || f.quit)
            return f.quit ? "it quits" : wrong;
        return !f.stack.empty() && f.stack.back() == std::stoll(next) ? "" : "it leaves " + listed(f.stack);
    }
    }
    return "";
}

bool calculators(const std::string &line);
bool runs_rpn(const std::string &text);

// Whether a span is typed input that must come with a claim: digits, spaces, points, commas,
// letters and the commands of the switch, a digit among them, and more than one character; not
// a command for the shell.
bool typed(const std::string &span)
{
    static const std::regex input = [] {
        std::string chars = "-0-9 .,a-z";
        for (const char c : commands())
            chars += std::isalnum(static_cast<unsigned char>(c)) ? std::string(1, c) : std::string("\\") + c;
        return std::regex("[" + chars + "]*[0-9][" + chars + "]*");
    }();
    return span.size() > 1 && std::regex_match(span, input) && !runs_rpn(span);
}

// A unit's text as a reader sees it, with its spans in backquotes.
std::string shown(std::string text)
{
    for (char &c : text)
        if (c == '\x01' || c == '\x02')
            c = '`';
    return text;
}

std::string where(const Document &d, int line)
{
    return d.name.substr(0, d.name.find(' ')) + ":" + std::to_string(line) +
           (d.windows && d.name.find(' ') != std::string::npos ? " (Windows)" : "");
}

class Examples : public testing::TestWithParam<Document> {};

void PrintTo(const Document &d, std::ostream *os)
{
    *os << d.name;
}

// Each result stated for an example holds; each example comes with a result in a known form;
// no result is stated without its example quoted.
TEST_P(Examples, Results)
{
    const Document &d = GetParam();
    int run_here = 0;
    for (const Unit &u : d.units) {
        std::set<std::size_t> claimed;                           // the spans' positions
        std::vector<std::pair<std::size_t, std::size_t>> stated; // where the claims stand
        for (const Form &form : forms) {
            if (form.polish != d.polish)
                continue;
            const std::regex pattern(form.pattern);
            for (std::sregex_iterator m(u.text.begin(), u.text.end(), pattern), end; m != end; ++m) {
                const auto from = static_cast<std::size_t>(m->position(0));
                const auto to = from + static_cast<std::size_t>(m->length(0));
                stated.emplace_back(from, to);
                for (const Span &s : u.spans) {
                    if (s.at < from || s.at >= to)
                        continue;
                    claimed.insert(s.at);
                    const bool example =
                        form.input == 0 ? typed(s.text) : s.at + 1 == static_cast<std::size_t>(m->position(form.input));
                    if (!example)
                        continue;
                    const std::string wrong = check(form.claim, s.text, *m, form.value);
                    ++run_here;
                    EXPECT_EQ(wrong, "") << where(d, s.line) << ": \"" << shown(m->str()) << "\" does not hold for `"
                                         << s.text << "`: " << wrong;
                }
            }
        }
        // A text of the calculator's quoted in the prose, whole or as its start, is one it writes.
        static const std::regex own("(Blad|Wynik rownania|Zawartosc|rpn): .*");
        static const std::set<std::string> starts = {
            "Blad:", "Blad: …", "Wynik rownania:", "Wynik rownania: N", "rpn: blad odczytu:", "rpn: blad zapisu:"};
        for (const Span &s : u.spans)
            if (std::regex_match(s.text, own) && starts.count(s.text) == 0 && !calculators(s.text))
                ADD_FAILURE() << where(d, s.line) << ": `" << s.text << "` is no text the calculator writes";
        for (const Span &s : u.spans)
            if (typed(s.text) && claimed.count(s.at) == 0)
                ADD_FAILURE()
                    << where(d, s.line) << ": the example " << testing::PrintToString(s.text)
                    << " comes with no result in a form this test knows: see HACKING.md, An example in a document";
        const std::regex result(d.polish ? " daje -?[0-9]" : " gives -?[0-9]");
        for (std::sregex_iterator m(u.text.begin(), u.text.end(), result), end; m != end; ++m) {
            const auto at = static_cast<std::size_t>(m->position(0));
            if (std::none_of(stated.begin(), stated.end(),
                             [&](const auto &r) { return r.first <= at && at < r.second; }))
                ADD_FAILURE() << where(d, u.line) << ": a result stated without its example in a known form: \""
                              << shown(u.text.substr(at > 30 ? at - 30 : 0, 60)) << "\"";
        }
    }
    EXPECT_GT(run_here, 0) << d.name << ": no example found";
    std::cout << d.name << ": " << run_here << " results of examples run\n";
}

// The calculator's own texts, as the sources hold them: its messages and the lines on standard
// error (without the reason that the C library gives a failed read or write).
const std::set<std::string> &messages()
{
    static const std::set<std::string> found = [] {
        std::set<std::string> texts;
        const std::regex text("\"((?:Blad|rpn): [^\"\\\\]*)");
        for (const char *file : {"notacja.cpp", "funkcje.cpp"})
            for (const std::string &line : lines_of(source_dir + "/" + file))
                for (std::sregex_iterator m(line.begin(), line.end(), text), end; m != end; ++m)
                    texts.insert((*m)[1]);
        return texts;
    }();
    return found;
}

// Whether a line is one the calculator writes: a result (N standing for any number), a listing
// with a space after every number, a message, or a line on standard error with the C library's
// reason for a failure.
bool calculators(const std::string &line)
{
    static const std::regex result("Wynik rownania: (-?[0-9]+|N)"),
        listing("Zawartosc (zapisanego )?stosu:( -?[0-9]+)+ "), failure("rpn: blad (odczytu|zapisu): (.*)");
    std::smatch m;
    if (std::regex_match(line, m, failure)) {
        for (int e = 1; e < 200; ++e)
            if (m[2] == std::strerror(e))
                return true;
        return false;
    }
    return std::regex_match(line, result) || std::regex_match(line, listing) || messages().count(line) > 0;
}

enum class Kind { Session, Screen, Output, Commands };

Kind kind(const Block &b)
{
    bool screen = false, output = true;
    for (const std::string &line : b.lines) {
        if (line.rfind("> ", 0) == 0)
            return Kind::Session;
        screen = screen || line.find("Program obliczajacy zapis RPN") != std::string::npos ||
                 line.find("Dziekuje za skorzystanie") != std::string::npos;
        output = output && (line.empty() || calculators(line));
    }
    return screen ? Kind::Screen : output ? Kind::Output : Kind::Commands;
}

std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines without the empty ones at either end.
std::vector<std::string> inner(std::vector<std::string> lines)
{
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    while (!lines.empty() && lines.front().empty())
        lines.erase(lines.begin());
    return lines;
}

std::string joined(const std::vector<std::string> &lines)
{
    std::string s;
    for (const std::string &line : lines)
        s += line + "\n";
    return s;
}

// Each session is run a typed line at a time: what the document shows after each line is what
// the calculator writes for it, and what it shows before the first, the start screen. Each
// screen shown is the calculator's, and each line shown as its output is one it writes.
TEST_P(Examples, Sessions)
{
    const Document &d = GetParam();
    int shown_here = 0;
    for (const Block &b : d.blocks) {
        shown_here += kind(b) == Kind::Session || kind(b) == Kind::Screen;
        switch (kind(b)) {
        case Kind::Session: {
            std::size_t i = 0;
            std::vector<std::string> before;
            for (; i < b.lines.size() && b.lines[i].rfind("> ", 0) != 0; ++i)
                before.push_back(b.lines[i]);
            if (!before.empty()) {
                EXPECT_EQ(inner(before), inner(split(start_screen))) << where(d, b.line) << ": not the start screen";
            }
            std::string typed, written;
            while (i < b.lines.size()) {
                const int line = b.line + static_cast<int>(i);
                typed += b.lines[i].substr(2) + "\n";
                std::vector<std::string> shown;
                while (++i < b.lines.size() && b.lines[i].rfind("> ", 0) != 0)
                    shown.push_back(b.lines[i]);
                const std::string now = facts(typed).written;
                ASSERT_EQ(now.rfind(written, 0), 0u) << where(d, line) << ": the answers so far changed";
                EXPECT_EQ(joined(shown), now.substr(written.size()))
                    << where(d, line) << ": what the calculator writes for " << testing::PrintToString(typed);
                written = now;
            }
            if (typed.size() > 1 && typed.compare(typed.size() - 2, 2, "q\n") == 0) {
                EXPECT_TRUE(facts(typed).quit) << where(d, b.line) << ": the session does not end";
            }
            break;
        }
        case Kind::Screen: {
            std::vector<std::string> shown = inner(b.lines);
            // A shell's prompt may follow the farewell's dashes on their line.
            shown.back() = std::regex_replace(shown.back(), std::regex("^(- [- ]*-)[$#%] ?$"), "$1");
            const bool farewell = joined(shown).find("Dziekuje") != std::string::npos;
            EXPECT_EQ(shown, inner(split(farewell ? farewell_screen : start_screen)))
                << where(d, b.line) << ": not the calculator's screen";
            break;
        }
        case Kind::Output:
        case Kind::Commands:
            break;
        }
    }
    std::cout << d.name << ": " << shown_here << " sessions and screens run\n";
}

// A command for the shell that a document gives, with the block that shows what it writes, if
// one follows it.
struct Recipe {
    std::string text;
    const Block *shows = nullptr;
};

// How a recipe went: "" when it did as the document says, else what it did; or, from
// `not_here`, why it was not run.
const std::string not_run = "not run here, for ";

std::string not_here(const std::string &reason)
{
    return not_run + reason;
}

std::vector<std::string> split(const std::string &text);

// A folder of the recipe's own for its files and its home, where `rpn` is the calculator under
// test and `clear` the stand-in, or the system's where `real_clear`; the recipe runs in bash
// with `script` after it, and its standard output and error and its status come back.
struct Sandbox {
    std::string dir = temp_dir();
    Outcome run(const std::string &recipe, bool real_clear = false) const
    {
        std::filesystem::remove_all(dir + "/bin");
        std::filesystem::create_directories(dir + "/bin");
        std::filesystem::create_symlink(calculator(), dir + "/bin/rpn");
        if (!real_clear)
            std::filesystem::create_symlink(TESTS_DIR "/clear", dir + "/bin/clear");
        std::ofstream(dir + "/recipe.sh") << recipe << "\n";
        const int raw = std::system(("cd '" + dir + "' && HOME='" + dir + "' PATH='" + dir +
                                     "/bin':\"$PATH\" TERM=xterm " + time_limit(20) + "bash recipe.sh >out 2>err")
                                        .c_str());
        return {slurp(dir + "/out"), exit_status(raw), slurp(dir + "/err")};
    }
    void write(const std::string &file, const std::string &text) const
    {
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/" + file, std::ios::binary) << text;
    }
    std::string read(const std::string &file) const { return slurp(dir + "/" + file); }
    // Runs lines of cmd.exe as a batch file, through RPN_CMD (tests/windows.sh gives Wine's
    // cmd.exe, with rpn.exe beside the batch file): its standard output and status.
    Outcome cmd(const std::string &lines) const
    {
        std::string batch = "@echo off\r\n";
        for (const std::string &line : split(lines))
            batch += line + "\r\n";
        write("run.bat", batch);
        const int raw = std::system(("'" + std::string(std::getenv("RPN_CMD")) + "' '" + dir + "' run.bat >'" + dir +
                                     "/out' 2>'" + dir + "/err'")
                                        .c_str());
        return {read("out"), exit_status(raw), read("err")};
    }
    ~Sandbox() { std::filesystem::remove_all(dir); }
};

// What the system's clear writes for an xterm, with its arguments; "" where there is none.
std::string system_clear(const std::string &args = "")
{
    if (std::system("command -v clear >/dev/null 2>&1") != 0)
        return "";
    Sandbox s;
    std::filesystem::create_directories(s.dir);
    std::system(("cd '" + s.dir + "' && TERM=xterm clear " + args + " >out 2>/dev/null").c_str()) != 0 ? void()
                                                                                                       : void();
    return s.read("out");
}

std::string expect(const std::string &what, const Outcome &got, const std::string &out, int status = 0,
                   const std::string &err = "")
{
    if (got.out == out && got.status == status && got.err == err)
        return "";
    return what + ": wrote " + testing::PrintToString(got.out) + " and " + testing::PrintToString(got.err) +
           ", status " + std::to_string(got.status) + "; wanted " + testing::PrintToString(out) + ", status " +
           std::to_string(status);
}

// Two results, among a message and a listing.
const std::string two_answers = "2 3 + 4 *\n+\n7 ?\n";

// A file of calculations, one a line: two of them fail, one after a result on its way, and one
// reports a result on its way.
const std::string calculations = "2 3 +\n4 5 *\n12 4 - 3 5 + *\n5 0 /\n12 4 - 0 /\n-7 2 /\n";

// The recipes that the documents give, as patterns of their text, and how each is run.
const std::vector<std::pair<std::string, std::function<std::string(const Recipe &, const std::smatch &)>>> recipes = {
    {R"re(rpn <(\S+) >>(\S+))re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         Sandbox s;
         s.write(m[1], "2 3 +\n");
         const std::string wrong =
             expect("the refusal", s.run(r.text), "", 1, "rpn: plik wejsciowy jest plikiem wyjsciowym\n");
         return wrong.empty() && s.read(m[1]) != "2 3 +\n" ? "the file changed" : wrong;
     }},
    // One run a line of a file of calculations, each line written with its last result or message.
    {R"re(while read -r (\w+); do\n +(\w+)=\$\(echo "\$\1" \| rpn \|(?:\n +| )grep -E '\^\(Wynik\|Blad\)' \| tail -n 1\)\n +echo "\$\1 = \$\{\2#Wynik rownania: \}"\ndone <(\S+))re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         Sandbox s;
         s.write(m[3], calculations);
         return expect("the answers", s.run(r.text),
                       "2 3 + = 5\n4 5 * = 20\n12 4 - 3 5 + * = 64\n5 0 / = Blad: Nie mozna dzielic przez zero!\n"
                       "12 4 - 0 / = Blad: Nie mozna dzielic przez zero!\n-7 2 / = -3\n");
     }},
    {R"re(rpn <(\S+))re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         Sandbox s;
         s.write(m[1], two_answers);
         return expect("from the file", s.run(r.text), session(facts(two_answers).written));
     }},
    // A clear that does nothing, first on PATH: the system's clear writes nothing any more.
    {R"re(mkdir -p (\S+)\nln -sf /bin/true \1/clear\nPATH=\1:\$PATH (?:\\\n +)?rpn <(\S+) >(\S+))re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         if (system_clear().empty())
             return not_here("the system has no clear");
         Sandbox s;
         s.write(m[2], "2 3 +\n");
         const Outcome got = s.run(r.text, true);
         return expect("in " + m[3].str(), {s.read(m[3]), got.status, got.err},
                       start_screen + "Wynik rownania: 5\n\n" + farewell_screen);
     }},
    // A clear of one's own that runs the system's with -x, through an alias of rpn.
    {R"re(mkdir -p (\S+)\nprintf '#!/bin/sh\\nexec %s -x\\n' \\\n +"\$\(command -v clear\)" \\\n +>\1/clear\nchmod \+x \1/clear\nalias rpn='PATH=\$HOME/[^']*:\$PATH rpn')re",
     [](const Recipe &r, const std::smatch &) -> std::string {
         const std::string x = system_clear("-x");
         if (x.empty())
             return not_here("the system has no clear");
         Sandbox s;
         s.write("in", "2 3 +\n");
         return expect("with the alias", s.run("shopt -s expand_aliases\n" + r.text + "\nrpn <in", true),
                       x + start_screen + "Wynik rownania: 5\n\n" + x + farewell_screen);
     }},
    {R"re(man -l build/rpn\.1)re",
     [](const Recipe &, const std::smatch &) -> std::string {
         return not_here("a build; manpage_shown shows the pages the build fills in with man");
     }},
    {R"re(man( -L (pl|en))? rpn)re",
     [](const Recipe &, const std::smatch &) -> std::string {
         return not_here("the pages installed; manpage_shown shows them with man");
     }},
    // A line typed, and then the same line again from rlwrap's history with the Up arrow.
    {R"re(rlwrap rpn)re",
     [](const Recipe &r, const std::smatch &) -> std::string {
         if (std::system("command -v tmux >/dev/null 2>&1 && command -v rlwrap >/dev/null 2>&1") != 0)
             return not_here("tmux and rlwrap, which are missing (Debian: apt-get install tmux rlwrap)");
         Sandbox s;
         const std::string tmux = "tmux -L rpn-rlwrap-$$ -f /dev/null ";
         const std::string until = "for i in $(seq 100); do " + tmux +
                                   "capture-pane -p >screen && grep -q \"$1\" screen && break; sleep 0.1; done";
         const Outcome got = s.run("wait_for() { " + until + "; }\n" + tmux + "new-session -d -x 80 -y 24 '" + r.text +
                                   "'\nwait_for Podaj\n" + tmux + "send-keys '5 ?' Enter\nwait_for 'stosu: 5'\n" +
                                   tmux + "send-keys Up Enter\nwait_for 'stosu: 5 5'\n" + tmux +
                                   "capture-pane -p | grep '^Zawartosc'\n" + tmux + "kill-server");
         return expect("the listings", got, "Zawartosc stosu: 5\nZawartosc stosu: 5 5\n");
     }},
    {R"re(cmake [^\n]*(\ncmake [^\n]*)?)re",
     [](const Recipe &, const std::smatch &) -> std::string {
         return not_here("CI runs the build, install.sh the install");
     }},
    {R"re(tar xzf rpn-[^\n]*\nmkdir -p ~/\.local/bin [^\n]*)re",
     [](const Recipe &, const std::smatch &) -> std::string { return not_here("static.sh runs it in an empty root"); }},
};

// A file of input as Notepad writes it, with two results among a message and a listing.
const std::string two_answers_crlf = "2 3 + 4 *\r\n+\r\n7 ?\r\n";

// The commands for cmd.exe that the Windows README and pages give, and how each is run where
// RPN_CMD runs cmd.exe. rpn.exe writes no cls into a file or a pipe.
const std::vector<std::pair<std::string, std::function<std::string(const Recipe &, const std::smatch &)>>> cmd_recipes = {
    {R"re((?:\.\\)?rpn\.exe)re",
     [](const Recipe &, const std::smatch &) -> std::string {
         return not_here("the console, where tests/windows.sh types");
     }},
    {R"re(rpn\.exe ?< ?(\S+) ?>> ?\1)re",
     [](const Recipe &, const std::smatch &) -> std::string {
         return not_here("cmd.exe's own refusal, which Wine's differs from");
     }},
    {R"re((?:cmd /c ")?rpn\.exe ?< ?([^\s>"]+)(?: ?> ?([^\s>"]+))?"?)re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         Sandbox s;
         s.write(m[1], two_answers_crlf);
         const Outcome got = s.cmd(r.text);
         const std::string out = m[2].matched ? s.read(m[2]) : got.out;
         return expect("the output", {out, got.status, got.err}, session(facts(two_answers_crlf).written));
     }},
    {R"re(echo (.*?) ?\| rpn\.exe(?: ?> ?([^\s>"]+))?)re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         Sandbox s;
         const Outcome got = s.cmd(r.text);
         const std::string out = m[2].matched ? s.read(m[2]) : got.out;
         const std::string body = r.shows != nullptr ? joined(r.shows->lines) : facts(m[1].str() + " \r\n").written;
         return expect("the output", {out, got.status, got.err}, session(body));
     }},
    {R"re(rpn\.exe ?< ?(\S+) \| find "Wynik")re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         Sandbox s;
         s.write(m[1], two_answers_crlf);
         Outcome got = s.cmd(r.text);
         got.out = std::regex_replace(got.out, std::regex("\r"), "");
         return expect("the results", got, "Wynik rownania: 5\nWynik rownania: 20\n");
     }},
    {R"re((?:Get-Content|Set-Content|')[^\n]*)re",
     [](const Recipe &, const std::smatch &) -> std::string { return not_here("PowerShell, which Wine lacks"); }},
    {R"re(chcp 65001\ntype (\S+))re",
     [](const Recipe &, const std::smatch &) -> std::string { return not_here("the console's code page"); }},
    // A batch file that runs rpn.exe once for each line of a file of calculations, and writes
    // each line with its results and messages.
    {R"re((?:@echo off\n)?for /f "delims=" %%(\w) in \((\S+)\) do \(\n +>(\S+) echo %%\1\n +echo %%\1\n +rpn\.exe <\3 \| find ":"\n\)\ndel \3)re",
     [](const Recipe &r, const std::smatch &m) -> std::string {
         Sandbox s;
         s.write(m[2], std::regex_replace(calculations, std::regex("\n"), "\r\n"));
         Outcome got = s.cmd(r.text);
         got.out = std::regex_replace(got.out, std::regex("\r"), "");
         const std::string wrong =
             expect("the lines and their results", got,
                    "2 3 +\nWynik rownania: 5\n4 5 *\nWynik rownania: 20\n12 4 - 3 5 + *\nWynik rownania: 8\n"
                    "Wynik rownania: 64\n5 0 /\nBlad: Nie mozna dzielic przez zero!\n12 4 - 0 /\n"
                    "Wynik rownania: 8\nBlad: Nie mozna dzielic przez zero!\n-7 2 /\nWynik rownania: -3\n");
         return wrong.empty() && std::filesystem::exists(s.dir + "/" + m[3].str()) ? m[3].str() + " is left" : wrong;
     }},
};

// Whether a quoted text runs the calculator from the shell, rather than naming it.
bool runs_rpn(const std::string &text)
{
    static const std::regex command("(^|[|;{(\"&] *|(^| )(man|rlwrap)( -L [a-z]+)? |:\\$PATH "
                                    ")(\\.\\\\)?rpn(\\.exe)?($|[ ;)<>|])|^man -l \\S*rpn\\.1$");
    return text != "rpn" && text != "rpn.exe" && std::regex_search(text, command);
}

// Each command for the shell that runs the calculator is run, and does what the document says;
// one that this test does not know fails, and those that cannot run here are named, with why.
TEST_P(Examples, Recipes)
{
    const Document &d = GetParam();
    std::vector<std::pair<Recipe, int>> found;
    for (const Unit &u : d.units)
        for (const Span &s : u.spans)
            if (runs_rpn(s.text))
                found.push_back({{s.text}, s.line});
    for (std::size_t i = 0; i < d.blocks.size(); ++i)
        if (kind(d.blocks[i]) == Kind::Commands) {
            std::string text = joined(d.blocks[i].lines);
            text.pop_back();
            const bool shown = i + 1 < d.blocks.size() && kind(d.blocks[i + 1]) == Kind::Output;
            found.push_back({{text, shown ? &d.blocks[i + 1] : nullptr}, d.blocks[i].line});
        }
    // The Windows documents' commands run where RPN_CMD runs cmd.exe, and then nothing else does.
    const bool cmd = std::getenv("RPN_CMD") != nullptr;
    if (cmd && !d.windows)
        GTEST_SKIP() << "cmd.exe runs only the Windows documents' commands";
    for (const auto &[r, line] : found) {
        bool known = false;
        for (const auto &[pattern, how] : d.windows ? cmd_recipes : recipes) {
            std::smatch m;
            if (!std::regex_match(r.text, m, std::regex(pattern)))
                continue;
            known = true;
            if (d.windows && !cmd) {
                std::cout << where(d, line) << ": " << not_here("cmd.exe, which tests/windows.sh runs under Wine")
                          << ": " << r.text << "\n";
                break;
            }
            const std::string wrong = how(r, m);
            if (wrong.rfind(not_run, 0) == 0)
                std::cout << where(d, line) << ": " << wrong << ": " << r.text << "\n";
            else
                EXPECT_EQ(wrong, "") << where(d, line) << ": " << r.text;
            if (wrong.empty())
                std::cout << where(d, line) << ": run: " << r.text << "\n";
            break;
        }
        EXPECT_TRUE(known) << where(d, line) << ": a command that this test does not know how to run: " << r.text;
    }
}

// What the calculator cannot do, as the documents say it: no command may do it. Each phrase
// comes with a probe, given the command's character, that finds a command doing it.
struct Lack {
    std::string english, polish;
    std::function<std::string(char)> probe;
};

const std::vector<Lack> lacks = {
    {"remainder", "reszt\\w z\\s?dzielenia",
     [](char c) {
         return facts(std::string("7 3 ") + c).stack == std::vector<std::int64_t>{1}
                    ? "7 3 " + std::string(1, c) + " leaves 1"
                    : "";
     }},
    {"power other than the square", "potęg\\w*(?: o\\s?wykładniku)? inn\\w+ niż",
     [](char c) {
         return facts(std::string("2 3 ") + c).stack == std::vector<std::int64_t>{8}
                    ? "2 3 " + std::string(1, c) + " leaves 8"
                    : "";
     }},
    {"empties a stack", "opróżnia\\w* (?:cały )?stos",
     [](char c) {
         const Facts f = facts(std::string("1 2 3 ") + c);
         return !f.quit && f.stack.empty() ? "1 2 3 " + std::string(1, c) + " leaves the stack empty" : "";
     }},
    {"removes (?:a number from the saved stack|a saved number)", "usuwa liczbę ze stosu zapisanych",
     [](char c) {
         const Facts f = facts(std::string("5 s ") + c + "\nw");
         return !f.quit && f.written.find("Zawartosc zapisanego stosu: 5 ") == std::string::npos
                    ? "after 5 s " + std::string(1, c) + " nothing is saved"
                    : "";
     }},
    {"brings a saved number back", "przeniosłoby zapisaną liczbę z\\s?powrotem",
     [](char c) {
         return facts(std::string("5 s # ") + c).stack == std::vector<std::int64_t>{5}
                    ? "5 s # " + std::string(1, c) + " leaves 5"
                    : "";
     }},
    {"changes a sign", "zmiany znaku",
     [](char c) {
         return facts(std::string("7 ") + c).stack == std::vector<std::int64_t>{-7}
                    ? "7 " + std::string(1, c) + " leaves -7"
                    : "";
     }},
};

// Each lack that some document claims is probed once against every command, and a command
// that does it fails with every place that says no command does.
TEST(WhatItCannotDo, AnyDocument)
{
    std::map<const Lack *, std::vector<std::string>> claimed; // each lack, with where it is said
    for (const Document &d : documents()) {
        const std::regex says_none(d.polish ? "(^|[ .])(Nie|nie) ma (też )?polecenia"
                                            : "(There|there) is no command|[Nn]or is there one|[Nn]o command");
        for (const Unit &u : d.units) {
            if (!std::regex_search(u.text, says_none))
                continue;
            bool known = false;
            for (const Lack &l : lacks)
                if (std::regex_search(u.text, std::regex(d.polish ? l.polish : l.english))) {
                    known = true;
                    claimed[&l].push_back(where(d, u.line));
                }
            EXPECT_TRUE(known) << where(d, u.line)
                               << ": a sentence on what the calculator cannot do that this test does not know: "
                               << shown(u.text);
        }
    }
    EXPECT_FALSE(claimed.empty()) << "no document says what the calculator cannot do";
    for (const auto &[lack, places] : claimed)
        for (char c : commands()) {
            const std::string done = lack->probe(c);
            EXPECT_EQ(done, "") << testing::PrintToString(places)
                                << " say there is no command for this: " << lack->english << "; but " << c
                                << " is one: " << done;
        }
}

INSTANTIATE_TEST_SUITE_P(, Examples, testing::ValuesIn(documents()), [](const testing::TestParamInfo<Document> &info) {
    std::string name = info.param.name;
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

// The scripts that the maintainers' guides give as commands run as they are written there.
TEST(Scripts, RunAsTheGuidesSay)
{
    const std::regex command("`(tests/[a-z_]+\\.sh|bench/run\\.sh|\\.ci/[a-z]+)[ `]");
    int found = 0;
    for (const char *guide : {"HACKING.md", "PACKAGING.md", "tests/FUZZING.md", "bench/README.md"}) {
        const std::vector<std::string> lines = lines_of(source_dir + "/" + guide);
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (std::sregex_iterator m(lines[i].begin(), lines[i].end(), command), end; m != end; ++m, ++found) {
                const auto perms = std::filesystem::status(source_dir + "/" + (*m)[1].str()).permissions();
                EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none)
                    << guide << ":" << i + 1 << ": " << (*m)[1] << " has no run bit";
            }
    }
    EXPECT_GT(found, 0);
}

} // namespace
