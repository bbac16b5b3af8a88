// xlsfmla [--sheets A,B] [--name N=TEXT] [--context FILE] [--user] tokens|ptgs|text|display|dump
// FORMULA Compiles one spreadsheet formula (without "=") against a small workbook (sheets Sheet1
// unless given) and prints: its lexical tokens, its token array in hex, its package text, its
// display text, or the encoder's postfix dump with the function ids. --user reads the text with the
// user's locale separators.
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Streams.h"
#include "spreadsheet/formula/XLSEncodeFmla5.h"
#include "spreadsheet/formula/XLSFormula5.h"
#include "spreadsheet/formula/XLSTokenizer5.h"
#include "spreadsheet/model/Xc12DataWorksheet5.h"
#include "tools/xlsfmla/FormulaBook.h"
#include "tools/xlsfmla/Roundtrip.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace xls;

namespace {

int Usage() {
    std::cerr << "usage: xlsfmla [--sheets A,B] [--name N=TEXT] [--context FILE] [--user]\n"
                 "               tokens|ptgs|text|display|dump FORMULA\n";
    return 2;
}

// The blank goes before each byte but the first: bytes 5 and 16 give "05 10".
std::string Hex(const TXLSPtgBytes& APtgs) {
    std::string s;
    for (std::uint8_t b : APtgs)
        s += (s.empty() ? "" : " ") + rtl::IntToHex(b, 2);
    return s;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> sheets, names, args;
    std::string context;
    bool user = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value but stands last falls through to the positional arguments.
        if ((a == "--sheets" || a == "--name" || a == "--context") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--name")
                names.push_back(v);
            else if (a == "--context")
                context = v;
            else
                for (std::size_t s = 0, e; s <= v.size(); s = e + 1) {
                    // The loop runs while s <= v.size(), so "A," yields "A" and an empty name.
                    // After the last piece e is v.size(), and s = e + 1 ends the loop.
                    e = v.find(',', s);
                    if (e == std::string::npos) e = v.size();
                    sheets.push_back(v.substr(s, e - s));
                }
        } else if (a == "--user") {
            user = true;
        } else {
            args.push_back(a);
        }
    }
    // Handled before the argument count is checked, since roundtrip takes any number of files; it
    // builds its own book for each, so the other options have no effect on it.
    if (!args.empty() && args[0] == "roundtrip")
        return xlsfmla::RunRoundtrip(std::vector<std::string>(args.begin() + 1, args.end()));
    if (args.size() != 2) return Usage();
    const std::string& cmd = args[0];
    std::string text = args[1];
    if (!text.empty() && text[0] == '=') text.erase(0, 1);

    xlsfmla::TFormulaBook book;
    bool failed = false;
    // Called for every level, so a warning sets failed too. Only the tokens command turns failed
    // into the exit code; the others go by the encoded size and exceptions.
    book.Errors().OnError = [&](TXLSErrorManager*, TXLSErrorLevel, const std::string& AText) {
        std::cerr << AText << "\n";
        failed = true;
    };
    if (!context.empty()) {
        std::ifstream in(context, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string err;
        // When the file cannot be opened, LoadContext is not run and err is empty; otherwise err
        // names the bad line.
        if (!in || !book.LoadContext(ss.str(), err)) {
            std::cerr << "xlsfmla: cannot read context " << context << " " << err << "\n";
            return 1;
        }
    }
    // Sheet1 is added only when neither --sheets nor the context gave a sheet. Sheets from
    // --sheets come after those of the context, whose sheet indexes therefore stay valid.
    if (sheets.empty() && book.Manager().Worksheets().Count() == 0) sheets.push_back("Sheet1");
    for (const std::string& s : sheets)
        book.AddSheet(s);
    for (const std::string& n : names) {
        std::size_t eq = n.find('=');
        // Splits at the first '=', so N=A1=2 defines N as A1=2. Without '=' the whole argument is
        // the name and its text is empty. Scope -1 makes it a workbook name.
        book.AddName(n.substr(0, eq), -1, eq == std::string::npos ? "" : n.substr(eq + 1));
    }
    try {
        if (cmd == "tokens") {
            TXLSTokenizer tok(&book.Errors());
            tok.SetFormula(text);
            tok.SetStrictMode(!user);
            TXLSTokenList list;
            tok.Parse(list);
            std::vector<std::string> lines;
            list.Dump(lines);
            for (const std::string& l : lines)
                std::cout << l << "\n";
            return failed ? 1 : 0;
        }
        TXLSFormulaHandler handler(&book.Manager());
        TXLSPtgBytes ptgs;
        // Compiled as if it stood in the first cell of the first sheet; the decoding below passes
        // the same sheet index 0.
        int32_t size = handler.EncodeFormula(text, ptgs, 0, 0, 0, !user);
        if (size <= 0) {
            std::cerr << "xlsfmla: the formula does not compile\n";
            return 1;
        }
        if (cmd == "ptgs") {
            std::cout << Hex(ptgs) << "\n";
        } else if (cmd == "text" || cmd == "display") {
            std::cout << handler.DecodeFormula(nullptr, 0, ptgs.data(), size, cmd == "text")
                      << "\n";
        } else if (cmd == "dump") {
            // Tokenizes and encodes the text a second time, because the postfix dump is read from
            // an encoder object and the handler above returned only the token array.
            TXLSTokenizer tok(&book.Errors());
            tok.SetFormula(text);
            tok.SetStrictMode(!user);
            TXLSTokenList list;
            tok.Parse(list);
            TXLSFormulaEncoder enc(&book.Manager());
            TXLSPtgBytes again;
            enc.Encode(list, again, 0, 0, 0);
            std::cout << enc.Dump() << "\n";
            // Steps token by token instead of scanning bytes, since 0x81 or 0x82 may also occur
            // inside a token's data. The function id is read at offset 1 after 0x81 and at offset
            // 2 after 0x82.
            TXLSIteratePtgs it(ptgs.data(), size);
            while (it.Next()) {
                const std::uint8_t* p = it.CurrPtgs();
                if (p[0] == 0x81 || p[0] == 0x82) {
                    int id = ReadU16(p + (p[0] == 0x81 ? 1 : 2));
                    std::cout << G_XLSExcelFuncNames().FindName(id) << " = " << id << "\n";
                }
            }
        } else {
            // An unknown command is noticed only after the formula compiled; if it does not
            // compile, the exit code is 1, not 2.
            return Usage();
        }
    } catch (const std::exception& e) {
        std::cerr << "xlsfmla: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
