// fmla: developer driver of the graphic formula language.
//   fmla tokens "<formula>"   the tokens, one a line
//   fmla bytes "<formula>"    the byte code in hex
//   fmla eval "<formula>"     the value
// Names (object.value) are bound with -D name=number before the command; others stay unbound.
#include "graphics/formula/QvGDIEvaluateFmla.h"
#include "graphics/formula/QvGDIFormula.h"
#include "graphics/formula/QvGDITokenizer.h"
#include "graphics/foundation/QvGDIUtils.h"
#include "platform/rtl/Utf8.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: fmla [-D name=number]... tokens|bytes|eval \"<formula>\"\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::map<std::string, double> names;
    int i = 1;
    for (; i + 1 < argc && std::string(argv[i]) == "-D"; i += 2) {
        std::string def = argv[i + 1];
        std::size_t eq = def.find('=');
        if (eq == std::string::npos) return Usage();
        names[rtl::LowerCase(def.substr(0, eq))] = XmlStrToFloatDef(def.substr(eq + 1), 0.0);
    }
    if (argc - i != 2) return Usage();
    std::string cmd = argv[i];
    std::string text = argv[i + 1];
    if (!text.empty() && text[0] == '=') text.erase(0, 1);

    TQvGDIErrorManager errors;
    errors.SetOnError([](const std::string& s) { std::fprintf(stderr, "%s\n", s.c_str()); });

    if (cmd == "tokens") {
        TXLSTokenizer tokenizer(&errors);
        tokenizer.SetFormula(text);
        auto tokens = tokenizer.Parse();
        std::vector<std::string> lines;
        if (tokens) tokens->Dump(lines);
        for (const auto& l : lines)
            std::printf("%s\n", l.c_str());
        return 0;
    }
    // Bound names are opaque to the compiler: each stands for the address of its map entry.
    auto resolver = [&names](const std::string& AName) -> TQvGDIValue* {
        auto it = names.find(AName);
        return it == names.end() ? nullptr : reinterpret_cast<TQvGDIValue*>(&it->second);
    };
    TQvGDIFormula formula;
    formula.FExpr = text;
    bool ok;
    try {
        ok = QvGDICompileFormula(&errors, formula, resolver);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (!ok) {
        std::fprintf(stderr, "not compiled\n");
        return 1;
    }
    if (cmd == "bytes") {
        for (int32_t k = 0; k < formula.FPtgsSz; ++k)
            std::printf("%s%02X", k ? " " : "", formula.FPtgs[k]);
        std::printf("\n");
        return 0;
    }
    if (cmd == "eval") {
        TXLSFormulaEvaluator evaluator(&errors);
        evaluator.SetOnGDIValue([](TQvGDIValue* AValue, double& AResult) {
            AResult = *reinterpret_cast<double*>(AValue);
        });
        try {
            TXLSFormulaValue v = evaluator.Evaluate(0, 0, 0, formula.FPtgs.data(), formula.FPtgsSz);
            std::string text;
            evaluator.Stack().GetAsString(v, text);
            if (v.ValType == xfvtString) text = "\"" + text + "\"";
            std::printf("%s\n", text.c_str());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    return Usage();
}
