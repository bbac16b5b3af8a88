#!/usr/bin/python3
"""Generates the element classes of one schema unit from its tables (see README.md).

    schemagen.py UNIT.toml OUTDIR      writes every generated header and source into OUTDIR
    schemagen.py --list UNIT.toml      prints the file names it writes, one a line

A table error is printed as "FILE:LINE: error: MESSAGE" and the exit status is 1.
Python 3.11 standard library only.
"""
import os
import re
import sys
import tomllib

KINDS = {
    # kind: (C++ type, default literal, read expression over the text t, write expression over v)
    "int": ("std::int32_t", "0", "VrkStrToInt({t})", "VrkIntToStr({v})"),
    "uint": ("std::uint32_t", "0", "VrkStrToUInt({t})", "VrkUIntToStr({v})"),
    "int64": ("std::int64_t", "0", "VrkStrToInt64({t})", "VrkIntToStr({v})"),
    "uint64": ("std::uint64_t", "0", "VrkStrToUInt64({t})", "VrkUIntToStr({v})"),
    "bool": ("bool", "false", "VrkStrToBool({t})", "XmlBoolToStr({v})"),
    "boolval": ("bool", "false", "VrkStrToBoolVal({t})", "XmlBoolToStr({v})"),
    "double": ("double", "0", "VrkStrToFloat({t})", "VrkFloatToStr({v})"),
    "string": ("std::string", "", "{t}", "{v}"),
    "hex": ("std::int32_t", "0", "VrkStrToHex({t})", "XmlIntToHexStr({v}, {digits})"),
    "date": ("rtl::TDateTime", "0", "XmlStrToDateTime({t})", "XmlDateTimeToStr({v})"),
    # A percentage in 100000ths: "50000" or the strict form "50%" (written as the integer).
    "pct": ("std::int32_t", "0", "VrkStrToPercent({t})", "VrkIntToStr({v})"),
    # ISO 8601 without a zone designator ("2016-01-04T00:00:00"), as pivot caches hold dates.
    "isodate": ("rtl::TDateTime", "0", "XmlStrToDateTime({t})", "VrkDateTimeToIsoStr({v})"),
    # A number or the name of a shape guide (TST_AdjCoordinate, TST_AdjAngle); unset by default.
    "adjcoord": ("TST_AdjCoordinate", "TVrkAdjValue{}", "VrkStrToAdj({t})", "VrkAdjToStr({v})"),
    "adjangle": ("TST_AdjAngle", "TVrkAdjValue{}", "VrkStrToAdj({t})", "VrkAdjToStr({v})"),
}
# Kinds whose text can fail to convert (checked when the unit reports bad values).
CHECK = {"int": "VrkIsInt", "uint": "VrkIsInt", "int64": "VrkIsInt", "uint64": "VrkIsInt",
         "hex": None, "double": "VrkIsFloat", "bool": None, "boolval": None, "string": None,
         "date": None, "pct": None, "adjcoord": None, "adjangle": None, "isodate": None}
FORMS = {"single", "list", "text", "value", "values", "lazy", "streamed", "any", "group", "mixed",
         "groups"}
# Kinds whose "unset" default makes the field a std::optional (absent until read or set).
OPTIONAL_KINDS = {"int", "uint", "int64", "uint64", "double", "hex", "bool", "boolval", "pct"}
METHODS = {"CheckAssigned", "HandleElement", "ReadAttributes", "AfterTag", "Write",
           "WriteAttributes", "Clear", "Assign"}


class TableError(Exception):
    pass


class Source:
    """A table file with its text, for line numbers of errors."""

    def __init__(self, path):
        self.path = path
        with open(path, "rb") as f:
            raw = f.read()
        self.text = raw.decode("utf-8")
        try:
            self.data = tomllib.loads(self.text)
        except tomllib.TOMLDecodeError as e:
            m = re.search(r"line (\d+)", str(e))
            raise TableError(f"{path}:{m.group(1) if m else 1}: error: {e}")

    def line_of(self, *needles):
        """The line of the first needle, then of each following needle after it."""
        pos = 0
        for n in needles:
            if n is None:
                continue
            i = self.text.find(f'"{n}"', pos)
            if i < 0:
                break
            pos = i
        return self.text.count("\n", 0, pos) + 1

    def fail(self, msg, *needles):
        raise TableError(f"{self.path}:{self.line_of(*needles)}: error: {msg}")


def cap(name):
    return name[:1].upper() + name[1:]


def field_name(xml):
    if ":" in xml:
        p, l = xml.split(":", 1)
        return "F" + cap(p) + "_" + cap(l)
    return "F" + cap(xml)


def member_stem(field, child_prefix):
    """The name of a child's Create_/Free_ members: the field without the child prefix (or,
    for a field the table names otherwise, without its "F")."""
    return field[len(child_prefix):] if field.startswith(child_prefix) else field[1:]


def stem(family):
    """The C++ file stem of a family: "worksheet-views" gives "WorksheetViews"."""
    return "".join(cap(p) for p in family.split("-"))


def enum_prefix(type_name):
    return "st" + "".join(c.lower() for c in type_name[4:] if c.isupper())


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


class Unit:
    def __init__(self, path):
        self.src = Source(path)
        self.dir = os.path.dirname(path)
        u = self.src.data.get("unit")
        if not isinstance(u, dict):
            self.src.fail("the table needs a [unit] section")
        self.ns = u.get("namespace") or self.src.fail("[unit] needs namespace", "unit")
        # The unit's folder under spreadsheet/schema/ (its headers are included from there).
        self.folder = u.get("folder", self.ns)
        self.prefix = u.get("prefix") or self.src.fail("[unit] needs prefix", "unit")
        self.report_bad_values = bool(u.get("report_bad_values", False))
        # Field names of child elements: "F" + name (the default) or e.g. "FA_" + name.
        self.child_prefix = u.get("child_prefix", "F")
        # An enumeration text the table lacks is reported, kept and written back.
        self.keep_unknown_enums = bool(u.get("keep_unknown_enums", False))
        # Clear frees lazy children (true) or clears them in place (false, the default).
        self.free_lazy = bool(u.get("clear_frees_lazy", False))
        # C++ lines the family headers carry before the unit's namespace (declarations of
        # classes outside the schema that hand-written members use).
        self.header_lines = u.get("header_lines", [])
        # mc:AlternateContent kept whole in its place by every element with children.
        self.keep_alternate = bool(u.get("keep_alternate_content", False))
        # Text attributes as TVrkText (one word) rather than std::string.
        self.compact_text = bool(u.get("compact_text", False))
        # A text child that was read is written with xml:space="preserve" only when read so.
        self.space_as_read = bool(u.get("text_space_as_read", False))
        # Children under this prefix are named without it (c:numCache gives FNumCache and
        # Create_NumCache); others keep theirs (a:xfrm gives FA_Xfrm).
        self.plain_prefix = u.get("plain_field_prefix", "")
        self.families = u.get("families", [])
        # [model]: the hand-written model classes that attributes mirror (see gen_model).
        self.model = self.src.data.get("model")
        if self.model is not None:
            if not isinstance(self.model, dict) or not self.model.get("includes"):
                self.src.fail("[model] needs includes", "model")
            self.model_ns = self.model.get("namespace", "xls")
            self.converters = self.model.get("converters", {})
            for k, cv in self.converters.items():
                if not isinstance(cv, dict) or set(cv) != {"read", "write"}:
                    self.src.fail(f"converter {k} needs read and write", k)
        self.enum_models = {}  # enumeration -> (model type, model value names)
        self.namespaces = []  # (key, id, uris, fallback)
        default = None
        for i, (key, spec) in enumerate(self.src.data.get("namespaces", {}).items()):
            if not spec.get("uris"):
                self.src.fail(f"namespace {key} needs uris", key)
            # fallback_prefix: one prefix (declared as the first URI where kept XML needs it)
            # or a table of prefixes and the URI each declares.
            fb = spec.get("fallback_prefix")
            if isinstance(fb, str):
                fb = {fb: spec["uris"][0]}
            for prefix, uri in (fb or {}).items():
                if uri not in spec["uris"]:
                    self.src.fail(f"fallback prefix {prefix} of {key} declares a URI not in uris",
                                  key)
            self.namespaces.append((key, i, spec["uris"], fb or {}))
            if spec.get("default"):
                default = key
        if not self.namespaces:
            self.src.fail("the unit needs at least one namespace", "unit")
        self.default_ns = default or self.namespaces[0][0]
        self.sources = {}
        self.classes = {}  # name -> (class dict, family, Source)
        self.enums = {}  # name -> (values, prefix)
        self.enum_order = []
        for fam in self.families:
            s = Source(os.path.join(self.dir, fam + ".toml"))
            self.sources[fam] = s
            for e in s.data.get("enum", []):
                self.add_enum(e, s)
            for c in s.data.get("class", []):
                name = c.get("name") or s.fail("a class needs a name", "class")
                if name in self.classes:
                    s.fail(f"class {name} is defined twice", name)
                self.classes[name] = (c, fam, s)
        for name, (c, fam, s) in self.classes.items():
            self.check_class(name, c, s)
        # Classes held as element groups: they stand on TVrkGroup (no virtual functions).
        self.groups = {ch["class"] for c, _, _ in self.classes.values()
                       for ch in c.get("children", []) if ch.get("form") in ("group", "groups")}
        self.choices = {n for n, (c, _, s) in self.classes.items() if self.is_choice(n, c, s)}

    def ns_id(self, key, src, *where):
        for k, i, _, _ in self.namespaces:
            if k == key:
                return f"kNs{cap(k)}"
        if key == "none":
            return "kVrkNsNone"
        if key == "xml":
            return "kVrkNsXml"
        src.fail(f"unknown namespace {key}", *where)

    def add_enum(self, e, s):
        name = e.get("name") or s.fail("an enum needs a name", "enum")
        if not name.startswith("TST_"):
            s.fail(f"enum {name}: the name must begin with TST_", name)
        vals = e.get("values")
        if not vals or not all(isinstance(v, str) and v for v in vals):
            s.fail(f"enum {name} needs a list of value texts", name)
        if len(set(vals)) != len(vals):
            s.fail(f"enum {name} holds a value twice", name)
        prefix = e.get("prefix", enum_prefix(name))
        idents = e.get("idents", {})
        for k in idents:
            if k not in vals:
                s.fail(f"enum {name}: idents names {k}, which is not a value", name, k)
        lower = bool(e.get("lower_idents", False))
        if name in self.enums:
            s.fail(f"enum {name} is defined twice", name)
        seen = {i.lower(): n for n, (_, _, ids) in self.enums.items() for i in ids}
        ids = []
        for v in vals:
            ident = idents.get(v, prefix + (v if lower else cap(v)))
            ids.append(ident)
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", ident):
                s.fail(f"enum {name}: {ident} is not a C++ name", name, v)
            if ident.lower() in seen:
                s.fail(f"enum {name}: {ident} clashes with a value of {seen[ident.lower()]}", name, v)
        self.enums[name] = (vals, prefix, ids)
        self.enum_order.append(name)
        if "model" in e:
            mvals = e.get("model_values")
            if mvals is None:
                mp = e.get("model_prefix") or s.fail(
                    f"enum {name}: model needs model_prefix or model_values", name)
                mvals = [mp + cap(v) for v in vals]
            if not mvals or len(mvals) > len(vals):
                s.fail(f"enum {name}: model_values holds one to {len(vals)} names", name)
            self.enum_models[name] = (e["model"], mvals)

    def check_class(self, name, c, s):
        for key in c:
            if key not in ("name", "schema", "ns", "attributes", "children", "custom", "fields",
                           "methods", "always_written", "elements", "content", "any_order",
                           "choice", "base", "include", "wrap", "keep_attributes", "direct",
                           "model", "keep_alternate"):
                s.fail(f"class {name}: unknown key {key}", name, key)
        for m in c.get("custom", []) + c.get("wrap", []):
            if m not in METHODS:
                s.fail(f"class {name}: {m} is not a method that can be written by hand", name, m)
        for m in c.get("wrap", []):
            if m in c.get("custom", []):
                s.fail(f"class {name}: {m} is both custom and wrapped", name, m)
        for a in c.get("attributes", []):
            an = a.get("name") or s.fail(f"class {name}: an attribute needs a name", name)
            k = a.get("kind")
            if k not in KINDS and not (isinstance(k, str) and k.startswith("TST_")):
                s.fail(f"class {name}: attribute {an} has an unknown kind {k!r}", name, an)
            if isinstance(k, str) and k.startswith("TST_") and k not in self.enums:
                s.fail(f"class {name}: attribute {an}: unknown enumeration {k}", name, an)
            for key in a:
                if key not in ("name", "kind", "default", "required", "count", "field", "ns",
                               "flag", "digits", "digits_field", "count_when", "write_when",
                               "count_of",
                               "report_bad", "count_empty", "model", "model_as"):
                    s.fail(f"class {name}: attribute {an}: unknown key {key}", name, an)
            if a.get("count", "changed") not in ("changed", "always", "nonzero"):
                s.fail(f"class {name}: attribute {an}: count is changed, always or nonzero",
                       name, an)
            if "ns" in a:
                self.ns_id(a["ns"], s, name, an)
            self.check_model_attribute(name, c, a, s)
        for ch in c.get("children", []):
            form = ch.get("form", "single")
            cn = ch.get("name", "")
            if form not in FORMS:
                s.fail(f"class {name}: child {cn}: unknown form {form}", name, cn)
            if form in ("group", "groups"):
                cl = ch.get("class")
                if cl not in self.classes:
                    s.fail(f"class {name}: group {cl}: unknown class", name, cl)
                if form == "groups" and not ch.get("field"):
                    s.fail(f"class {name}: groups {cl} needs a field name", name, cl)
                continue
            if form == "mixed":
                for kd in ch.get("kinds", []):
                    cl = kd.get("class") or ""
                    if ("::" not in cl and cl not in self.classes) or not kd.get("name"):
                        s.fail(f"class {name}: child {cn}: kind {kd.get('name')} needs a name "
                               "and a known class", name, cn)
            if form != "any" and not cn:
                s.fail(f"class {name}: a child needs a name", name)
            if form in ("single", "list", "lazy", "streamed"):
                cl = ch.get("class")
                if form == "lazy" and "::" in (cl or ""):
                    pass  # another unit's class: the holder's include names its header
                elif cl not in self.classes:
                    s.fail(f"class {name}: child {cn}: unknown class {cl}", name, cn)
            if form in ("value", "values"):
                if ch.get("kind") not in KINDS:
                    s.fail(f"class {name}: child {cn}: unknown kind {ch.get('kind')!r}", name, cn)
            if form == "streamed" and not (ch.get("read_event") and ch.get("write_event")):
                s.fail(f"class {name}: streamed child {cn} needs read_event and write_event",
                       name, cn)
            for key in ch:
                if key not in ("name", "class", "form", "field", "ns", "on_read", "set", "when",
                               "also", "write", "kind", "read_event", "write_event",
                               "clear_after_write", "count_items", "preserve", "any_event",
                               "kinds", "self", "write_name", "always", "keep", "reuse",
                               "model"):
                    s.fail(f"class {name}: child {cn}: unknown key {key}", name, cn)
            if "ns" in ch:
                self.ns_id(ch["ns"], s, name, cn)
            if "model" in ch and ("model" not in c or form not in ("single", "value", "text") or (
                    form == "single" and "model" not in self.classes[ch["class"]][0])):
                s.fail(f"class {name}: child {cn}: model needs a value or text child or a single "
                       "child of a model class, in a model class", name, cn)

    def check_model_attribute(self, name, c, a, s):
        an = a["name"]
        if "model" not in a:
            if "model_as" in a:
                s.fail(f"class {name}: attribute {an}: model_as without model", name, an)
            return
        if self.model is None or "model" not in c:
            s.fail(f"class {name}: attribute {an}: model needs a class model and a unit [model]",
                   name, an)
        k = a["kind"]
        if k.startswith("TST_") and k not in self.enum_models:
            s.fail(f"class {name}: attribute {an}: enumeration {k} has no model", name, an)
        if "model_as" in a and a["model_as"] not in self.converters:
            s.fail(f"class {name}: attribute {an}: unknown converter {a['model_as']}", name, an)

    def is_choice(self, name, c, s):
        """Whether a class is a choice of one alternative (choice = "clear"): it holds the one
        it has as a TVrkChoice (one word) rather than a pointer per alternative."""
        if c.get("choice") != "clear":
            return False
        kids = c.get("children", [])
        if not kids or len(kids) > 7:
            s.fail(f"class {name}: a choice holds one to seven alternatives", name)
        for ch in kids:
            cn = ch.get("name", "")
            if ch.get("form") != "lazy":
                s.fail(f"class {name}: child {cn}: the alternatives of a choice are lazy", name, cn)
            if "also" in ch or "when" in ch:
                s.fail(f"class {name}: child {cn}: an alternative takes no also or when", name, cn)
            if ch["class"] in self.groups:
                s.fail(f"class {name}: child {cn}: an alternative is an element, not a group",
                       name, cn)
        return True

    # --- helpers over a class ---

    def attrs(self, c):
        out = []
        for a in c.get("attributes", []):
            k = a["kind"]
            if k.startswith("TST_"):
                ctype = k
                d = a.get("default", self.enums[k][2][0])
                if d == "unset":
                    dlit = f"static_cast<{k}>(255)"
                else:
                    dlit = d
            elif a.get("default") == "unset" and k == "int64":
                # One word: coordinates and sizes are many (every a:off and a:ext).
                ctype = f"TVrkOptional<{KINDS[k][0]}>"
                dlit = "std::nullopt"
            elif a.get("default") == "unset" and k in OPTIONAL_KINDS:
                ctype = f"std::optional<{KINDS[k][0]}>"
                dlit = "std::nullopt"
            else:
                # A compact text attribute takes one word (TVrkText): most are empty or short.
                ctype = "TVrkText" if k == "string" and self.compact_text else KINDS[k][0]
                d = a.get("default", KINDS[k][1])
                if k == "string":
                    dlit = cstr(d) if d else ""
                elif k in ("bool", "boolval"):
                    dlit = "true" if d in (True, "true") else "false"
                else:
                    dlit = repr(d) if not isinstance(d, str) else d
                    if k == "double" and isinstance(d, int):
                        dlit = f"{d}.0"
            out.append(dict(a, ctype=ctype, dlit=dlit, field=a.get("field", field_name(a["name"]))))
        return out

    def children(self, c):
        out = []
        for ch in c.get("children", []):
            form = ch.get("form", "single")
            d = dict(ch, form=form)
            cp = self.child_prefix
            if form == "group":
                d.setdefault("field", cp + "EG_" + ch["class"].split("_", 1)[1])
            elif form == "groups":
                pass  # the table names the field
            elif form == "mixed":
                d.setdefault("field", cp + cap(ch["name"]))
            elif form == "list" and ch.get("self"):
                d.setdefault("field", cp + "Items")
            elif form == "list":
                d.setdefault("field", cp + cap(ch["name"].split(":")[-1]) + "VrkList")
            elif form == "values":
                d.setdefault("field", field_name(ch["name"]) + "VrkList")
            elif form == "any":
                d.setdefault("field", "FAny")
            elif self.plain_prefix and ch["name"].startswith(self.plain_prefix + ":"):
                d.setdefault("field", "F" + cap(ch["name"].split(":", 1)[1]))
            else:
                d.setdefault("field", field_name(ch["name"]))
            out.append(d)
        if c.get("name") in self.choices:
            for i, d in enumerate(out):
                d["form"], d["alt"] = "alt", i + 1
        return out


def gen_unit_files(u):
    """The unit header: namespaces, enumerations with their name arrays and look-up types."""
    P, ns = u.prefix, u.ns
    h = [f"// Generated by tools/schemagen/schemagen.py from {rel(u.src.path)}: the namespaces",
         "// and enumeration types of the unit. Do not edit; change the tables.",
         "#pragma once", "", '#include "spreadsheet/foundation/vrkRuntime.h"', "",
         "#include <cstdint>", "", f"namespace {ns} {{", ""]
    for key, i, _, _ in u.namespaces:
        h.append(f"inline constexpr int kNs{cap(key)} = kVrkNsUnit + {i};")
    h.append(f"extern const TVrkNamespaceTable k{P}Namespaces;")
    h.append("")
    for name in u.enum_order:
        vals, prefix, ids = u.enums[name]
        body = ", ".join(ids)
        h.append(f"enum {name} : std::uint8_t {{ {body} }};")
        h.append(f"extern const char* const StrTST_{name[4:]}[{len(vals)}];")
        h.append(f"extern const TVrkEnumType Enum{name};")
    h.append(f"inline constexpr int k{P}EnumTypeCount = {len(u.enum_order)};")
    h.append(f"extern const TVrkEnumType* const k{P}EnumTypes[{max(1, len(u.enum_order))}];")
    h += ["", f"}} // namespace {ns}", ""]
    c = [f"// Generated by tools/schemagen/schemagen.py from {rel(u.src.path)}. Do not edit.",
         f'#include "spreadsheet/schema/{u.folder}/{P}Unit.h"', "", f"namespace {ns} {{", ""]
    entries = []
    for key, i, uris, _ in u.namespaces:
        for uri in uris:
            entries.append(f"{{{cstr(uri)}, kNs{cap(key)}}}")
    fallbacks = [f"{{{cstr(prefix)}, kNs{cap(key)}, {cstr(uri)}}}"
                 for key, _, _, fb in u.namespaces for prefix, uri in fb.items()]
    c.append(f"const TVrkNamespaceTable k{P}Namespaces{{")
    c.append(f"    {{{', '.join(entries)}}},")
    c.append(f"    kNs{cap(u.default_ns)},")
    c.append(f"    {{{', '.join(fallbacks)}}}}};")
    c.append("")
    for name in u.enum_order:
        vals, prefix, _ = u.enums[name]
        c.append(f"const char* const StrTST_{name[4:]}[{len(vals)}] = {{"
                 + ", ".join(cstr(v) for v in vals) + "};")
        c.append(f"const TVrkEnumType Enum{name}{{{cstr(name)}, {cstr(prefix)}, "
                 f"StrTST_{name[4:]}, {len(vals)}}};")
    c.append(f"const TVrkEnumType* const k{P}EnumTypes[{max(1, len(u.enum_order))}] = {{"
             + (", ".join("&Enum" + n for n in u.enum_order) or "nullptr") + "};")
    c += ["", f"}} // namespace {ns}", ""]
    return "\n".join(h), "\n".join(c)


def rel(path):
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    p = os.path.abspath(path)
    return os.path.relpath(p, root) if p.startswith(root) else p


def order_classes(u, fam, src):
    """The family's classes, each after the classes it holds by value."""
    names = [n for n, (_, f, _) in u.classes.items() if f == fam]
    done, out, busy = set(), [], set()

    def visit(n):
        if n in done:
            return
        if n in busy:
            src.fail(f"class {n} holds itself by value (use form lazy)", n)
        busy.add(n)
        c = u.classes[n][0]
        for ch in u.children(c):
            cl = ch.get("class")
            if cl and ch["form"] in ("single", "streamed", "group") and u.classes[cl][1] == fam:
                visit(cl)
        busy.discard(n)
        done.add(n)
        out.append(n)

    for n in names:
        visit(n)
    return out


def family_deps(u, fam):
    deps = set()
    for n, (c, f, _) in u.classes.items():
        if f != fam:
            continue
        for ch in u.children(c):
            # A mixed list's kinds are classes it holds too.
            for cl in [ch.get("class")] + [kd["class"] for kd in ch.get("kinds", [])]:
                if cl and "::" not in cl and u.classes[cl][1] != fam:
                    deps.add(u.classes[cl][1])
    return deps


def lookup_function(fn, entries):
    """A static function giving the index of (ns, local name) among entries, -1 when none."""
    by_len = {}
    for i, (ns, name) in enumerate(entries):
        by_len.setdefault(len(name), []).append((i, ns, name))
    out = [f"int {fn}(int ANs, std::string_view AName) {{", "    switch (AName.size()) {"]
    for ln in sorted(by_len):
        out.append(f"    case {ln}:")
        for i, ns, name in by_len[ln]:
            out.append(f"        if (ANs == {ns} && AName == {cstr(name)}) return {i};")
        out.append("        break;")
    out += ["    }", "    return -1;", "}", ""]
    return out


class ClassGen:
    """The C++ of one element class: its declaration for the family header and its members'
    definitions for the family source, one method per generated member. Each returns lines."""

    def __init__(self, u, name):
        self.u, self.name = u, name
        c, _, self.src = u.classes[name]
        self.c = c
        self.attrs = u.attrs(c)
        self.base = c.get("base", "TVrkGroup" if name in u.groups else "TVRKBase")
        # An enumeration text the type lacks: kept in the document's table of rare content (an
        # element), or in a field F<Name>Other (a group, which has no entry of its own).
        for i, a in enumerate(self.attrs):
            if a["kind"].startswith("TST_") and u.keep_unknown_enums:
                a["other"] = "field" if self.base == "TVrkGroup" else i
        self.side_others = [a for a in self.attrs if isinstance(a.get("other"), int)]
        self.kids = u.children(c)
        self.custom = set(c.get("custom", []))
        # Text and value children take a read bit each after the attributes' bits; a text child
        # one more (its xml:space) after those.
        self.texts = [k for k in self.kids if k["form"] in ("text", "value")]
        self.nbits = (len(self.attrs) + len(self.texts)
                      + len([t for t in self.texts if t["form"] == "text"]))
        self.has_content = bool(c.get("content"))
        self.keeps_alt = keeps_alternate(u, name)
        self.kept_list = next((k for k in self.kids if k["form"] == "mixed" and k.get("keep")),
                              None)

    def generates(self, method):
        """Whether the generator writes the body of a virtual method (not custom)."""
        return method not in self.custom

    # --- the declaration ---

    def declaration(self):
        c, name = self.c, self.name
        h = [f"// {c.get('schema', name[1:])}"
             + (f": {', '.join(c['elements'])}" if c.get("elements") else "")]
        h.append(f"class {name} : public {self.base} {{")
        h.append("public:")
        h += self.decl_overrides()
        h += self.decl_wrapped(h)
        h += self.decl_self_list()
        h += ["    " + m for m in c.get("methods", [])]
        h += self.decl_other_texts()
        h += self.decl_child_members()
        h.append("")
        h += self.decl_fields()
        h.append("};")
        h.append(f"static_assert(alignof({name}) <= alignof(void*)); // the element pool's blocks")
        h.append(f"using {name}VrkList = TVRKBaseObjectList<{name}>;")
        h.append("")
        if self.base == "TVrkGroup":
            # Called by its holder directly: nothing to override.
            h = [l.replace(" override", "") for l in h]
        return h

    def decl_overrides(self):
        """The constructor, the base's virtual methods the class overrides, Clear and Assign."""
        name, kids, custom = self.name, self.kids, self.custom
        h = [f"    explicit {name}(TVRKDocBase* AOwner);", "    int CheckAssigned() override;"]
        if kids or "HandleElement" in custom:
            h.append("    TVRKBase* HandleElement(TVRKReader& AReader) override;")
        else:
            h.append("    // No children: any child element is unknown.")
            h.append("    TVRKBase* HandleElement(TVRKReader&) override { return nullptr; }")
        if self.attrs or "ReadAttributes" in custom:
            h.append("    void ReadAttributes(TVRKReader& AReader) override;")
            h.append("    void WriteAttributes(TVrkWriteXML& AWriter) const override;")
        if any(k["form"] == "streamed" for k in kids) or "AfterTag" in custom:
            h.append("    void AfterTag(TVRKReader& AReader) override;")
        if kids or "Write" in custom:
            h.append("    void Write(TVrkWriteXML& AWriter) const override;")
        if any(k["form"] == "any" for k in kids):
            h.append("    bool KeepsAnyChild() const override { return true; }")
        if self.has_content:
            h.append("    const std::string* ContentText() const override { return &FContent; }")
        if self.c.get("direct"):
            h.append("    const char* ReadDirect(TVRKReader& AReader, const char* p, const char* end) override;")
        if self.keeps_alt or (self.kept_list and self.u.keep_alternate):
            h.append("    std::string* AlternateContentSlot() override;")
        h.append("    void Clear();")
        h.append(f"    void Assign(const {name}& ASource);")
        return h

    def decl_wrapped(self, h):
        """<Method>Generated: the generated body of a method written by hand that uses it (its
        declaration copied from the lines h declared so far)."""
        out = []
        for m in self.c.get("wrap", []):
            decl = [l for l in h if f" {m}(" in l]
            if not decl:
                self.src.fail(f"class {self.name}: {m} is not generated for this class, so it "
                              "cannot be wrapped", self.name, m)
            out.append(decl[0].replace(f" {m}(", f" {m}Generated(").replace(" override", ""))
        return out

    def decl_self_list(self):
        """A list child marked self: the element is the list of its items."""
        h = []
        for k in self.kids:
            if k["form"] == "list" and k.get("self"):
                f, cl = k["field"], k["class"]
                h.append(f"    // The {k['name']} items: the element is their list.")
                h.append(f"    {cl}* Add() {{ return {f}.Add(); }}")
                h.append(f"    int Count() const {{ return {f}.Count(); }}")
                h.append(f"    {cl}* GetItems(int AIndex) const {{ return {f}.GetItems(AIndex); }}")
                h.append(f"    {cl}* operator[](int AIndex) const {{ return {f}[AIndex]; }}")
        return h

    def decl_other_texts(self):
        """<Name>Other and Set<Name>Other of an enumeration kept in the rare content."""
        h = []
        for a in self.side_others:
            m = a["field"][1:] + "Other"
            h.append(f"    // The {a['name']} text the enumeration lacks (the field holds kVrkEnumOther).")
            h.append(f"    std::string_view {m}() const {{ return OtherText({a['other']}); }}")
            h.append(f"    void Set{m}(std::string_view AText) {{ SetOtherText({a['other']}, AText); }}")
        return h

    def decl_child_members(self):
        """Create_/Free_ of lazy children and alternatives, Add_ of a mixed list's kinds."""
        h, u = [], self.u
        for k in self.kids:
            if k["form"] == "lazy":
                m = member_stem(k["field"], u.child_prefix)
                h.append(f"    {k['class']}* Create_{m}();")
                h.append(f"    void Free_{m}();")
            elif k["form"] == "alt":
                h += choice_members(u, k)
            elif k["form"] == "mixed":
                for kd in k.get("kinds", []):
                    h.append(f"    {kd['class']}* Add_{cap(kd['name'].split(':')[-1])}();")
        return h

    def decl_fields(self):
        """The fields: content, attributes, children, the table's own, and the read bits."""
        c, h = self.c, []
        if self.has_content:
            h.append("    std::string FContent; // text content")
        for a in self.attrs:
            d = f" = {a['dlit']}" if a["dlit"] != "" else ""
            h.append(f"    {a['ctype']} {a['field']}{d}; // {a['name']}")
            if a.get("other") == "field":
                h.append(f"    TVrkOtherText {a['field']}Other; // a text the enumeration lacks")
            if a.get("flag"):
                h.append(f"    bool {a['flag']} = false;")
        for k in self.kids:
            h += self.decl_child_field(k)
        for fd in c.get("fields", []):
            h.append("    " + fd["decl"])
        if c.get("keep_attributes"):
            h.append("    // Unprefixed attributes the schema does not name, kept and written back.")
            h.append("    std::vector<std::pair<std::string, std::string>> FKeptAttributes;")
        if self.nbits > 8:
            # Up to eight bits fit the base's FRd.
            h.append(f"    TVrkReadBits<{self.nbits}> FRd; // attributes and texts read")
        if c.get("any_order"):
            h.append("    std::vector<std::uint8_t> FOrder; // children in the order read")
            h.append("")
            h.append("private:")
            h.append("    void WriteChildAt(TVrkWriteXML& AWriter, int AIndex) const;")
        return h

    def decl_child_field(self, k):
        f, form = k["field"], k["form"]
        if form == "single":
            return [f"    {k['class']} {f}; // {k['name']}"]
        if form == "list":
            return [f"    TVRKBaseObjectList<{k['class']}> {f}; // {k['name']}"]
        if form == "lazy":
            return [f"    std::unique_ptr<{k['class']}> {f}; // {k['name']}, made when met"]
        if form == "alt":
            return choice_field(self.kids) if k["alt"] == 1 else []
        if form == "streamed":
            h = [f"    {k['class']} {f}; // {k['name']}, one reused object",
                 f"    TNotifyEvent F{k['read_event']};",
                 f"    TWriteElementEvent F{k['write_event']};"]
            if k.get("any_event"):
                h.append(f"    TAnyItemsEvent F{k['any_event']};")
            return h
        if form == "text":
            return [f"    std::string {f}; // text of {k['name']}"]
        if form == "value":
            return [f"    {KINDS[k['kind']][0]} {f}{{}}; // {k['name']}"]
        if form == "values":
            return [f"    std::vector<{KINDS[k['kind']][0]}> {f}; // {k['name']} items"]
        if form == "any":
            return [f"    TVrkKeptXml {f}; // child elements kept as XML"]
        if form == "group":
            return [f"    {k['class']} {f}; // element group, written in place"]
        if form == "groups":
            return [f"    TVRKBaseObjectList<{k['class']}> {f}; // groups in document order"]
        if form == "mixed":
            return [f"    TVrkMixedList {f}; // {k['name']}: items of several kinds in order"]
        return []

    # --- the definitions ---

    def constructor(self):
        name = self.name
        inits = [f"{self.base}(AOwner, {len(self.kids)}, {len(self.attrs)})"]
        for k in self.kids:
            if k["form"] in ("single", "list", "streamed", "group", "groups"):
                inits.append(f"{k['field']}(AOwner)")
        body = " FReadsDirect = true; " if self.c.get("direct") else ""
        return [f"{name}::{name}(TVRKDocBase* AOwner) : {', '.join(inits)} {{{body}}}", ""]

    def check_assigned(self):
        """CheckAssigned: counts the attributes and children to write and marks the element."""
        if not self.generates("CheckAssigned"):
            return []
        c = self.c
        s = [f"int {self.name}::CheckAssigned() {{", "    int a = 0, e = 0;"]
        for i, a in enumerate(self.attrs):
            cond = attribute_counted(a)
            s.append("    ++a;" if cond == "true" else f"    if (FRd.test({i}) || ({cond})) ++a;")
        ti = len(self.attrs)
        for k in self.kids:
            s += self.check_child(k, ti)
            if k["form"] in ("text", "value"):
                ti += 1
        if self.keeps_alt:
            s.append("    e += AlternateCount();")
        if c.get("keep_attributes"):
            s.append("    a += static_cast<int>(FKeptAttributes.size());")
        content = "!FContent.empty() ? 1 : 0" if self.has_content else "0"
        s.append(f"    int n = SetAssigned(a, e, {content});")
        if c.get("always_written"):
            s.append("    if (n == 0) {")
            s.append("        FAssigneds = xaRead;")
            s.append("        n = 1;")
            s.append("    }")
        s += ["    return n;", "}", ""]
        return s

    def check_child(self, k, ti):
        """CheckAssigned's count of child k (ti: its read bit, for a text or value)."""
        f, form = k["field"], k["form"]
        if form == "single" and k.get("always"):
            return [f"    e += std::max(1, {f}.CheckAssigned());"]
        if form == "single":
            return [f"    e += {f}.CheckAssigned();"]
        if form == "list":
            extra = f" + {f}.Count()" if k.get("count_items") else ""
            return [f"    e += {f}.CheckAssigned(){extra};"]
        if form == "lazy":
            return [f"    if ({f}) e += {f}->CheckAssigned();"]
        if form == "alt":
            return (["    if (TVRKBase* p = FChoice.Get()) e += p->CheckAssigned();"]
                    if k["alt"] == 1 else [])
        if form == "streamed" and k.get("any_event"):
            # A collection with no item to give is not written, whatever else it holds.
            return [f"    if (!F{k['write_event']} || (F{k['any_event']} && "
                    f"!F{k['any_event']}())) {{",
                    "        FAssigneds = 0;",
                    "        return 0;",
                    "    }",
                    "    ++e;"]
        if form == "streamed":
            return [f"    if (F{k['write_event']}) ++e;"]
        if form in ("text", "value"):
            return [f"    if (FRd.test({ti}) || !({value_empty(k)})) ++e;"]
        if form == "values":
            return [f"    e += static_cast<int>({f}.size());"]
        if form == "any":
            return [f"    if (!{f}.empty()) ++e;"]
        if form in ("group", "mixed", "groups"):
            return [f"    e += {f}.CheckAssigned();"]
        return []

    def handle_element(self):
        """HandleElement: the child a start tag names, by a look-up of (namespace, local
        name); groups are asked in turn, then kept XML takes what is left."""
        kids, name = self.kids, self.name
        if not kids or not self.generates("HandleElement"):
            return []
        matchable = [k for k in kids if k["form"] not in ("any", "group", "groups")]
        groups = [k for k in kids if k["form"] in ("group", "groups")]
        anyk = [k for k in kids if k["form"] == "any"]
        s = []
        if not matchable and not groups:
            s.append(f"TVRKBase* {name}::HandleElement(TVRKReader& AReader) {{")
            s.append(f"    AReader.CaptureElement({anyk[0]['field']});")
            s.append("    return nullptr;")
            s.append("}")
            s.append("")
            return s
        # One lookup entry per element name: a mixed list gives one per kind.
        entries_k = []
        for k in matchable:
            if k["form"] == "mixed":
                entries_k += [(k, i, kd) for i, kd in enumerate(k["kinds"])]
            else:
                entries_k.append((k, None, None))
        fn = f"Child_{name}"
        c, u = self.c, self.u
        entries = [(u.ns_id((kd or k).get("ns", k.get("ns", c.get("ns", u.default_ns))),
                            self.src, name, (kd or k)["name"]),
                    (kd or k)["name"].split(":")[-1]) for k, _, kd in entries_k]
        if entries:
            s += ["namespace {", ""] + lookup_function(fn, entries) + ["} // namespace", ""]
        s.append(f"TVRKBase* {name}::HandleElement(TVRKReader& AReader) {{")
        if entries:
            s.append(f"    switch ({fn}(AReader.Ns(), AReader.Local())) {{")
        ti = len(self.attrs)
        for i, (k, kind_i, kd) in enumerate(entries_k):
            s.append(f"    case {i}: {{")
            s += self.handle_child(k, kind_i, kd, ti)
            s.append("    }")
            if k["form"] in ("text", "value"):
                ti += 1
        if entries:
            s.append("    }")
        for g in groups:
            s += self.handle_group(g)
        if anyk:
            s.append(f"    AReader.CaptureElement({anyk[0]['field']});")
        if self.kept_list:
            # A child no kind takes is kept as XML in its place.
            s.append(f"    AReader.CaptureElement(*{self.kept_list['field']}.AddKept());")
        s += ["    return nullptr;", "}", ""]
        return s

    def handle_child(self, k, kind_i, kd, ti):
        """The body of HandleElement's case for child k (kind kd of a mixed list, or None)."""
        f, form, kids, u = k["field"], k["form"], self.kids, self.u
        s = []
        if self.c.get("any_order"):
            s.append(f"        VrkNoteOrder(FOrder, {kids.index(k)});")
        if self.keeps_alt:
            s.append(f"        FLastChild = {kids.index(k) + 1};")
        if form == "mixed":
            s.append(f"        auto* item = {f}.Add<{kd['class']}>({kind_i}, FOwner);")
            s.append("        item->SetRead();")
            s.append("        return item;")
        elif form in ("single", "streamed"):
            if k.get("on_read") == "clear" or form == "streamed":
                s.append(f"        {f}.Clear();")
            if k.get("set"):
                s.append(f"        {f}.{k['set']};")
            s.append(f"        {f}.SetRead();")
            if u.classes[k["class"]][0].get("content"):
                s.append(f"        {f}.FContent = AReader.TextView();")
            s.append(f"        return &{f};")
        elif form == "list":
            s.append(f"        auto* item = {f}.Add();")
            s.append("        item->SetRead();")
            if u.classes[k["class"]][0].get("content"):
                s.append("        item->FContent = AReader.TextView();")
            s.append("        return item;")
        elif form == "lazy":
            s.append(f"        if (!{f}) {f} = std::make_unique<{k['class']}>(FOwner);")
            s.append(f"        {f}->SetRead();")
            s.append(f"        return {f}.get();")
        elif form == "alt":
            s += choice_read(k)
        elif form == "text":
            s.append(f"        {f} = AReader.TextView();")
            s.append(f"        FRd.set({ti});")
            s.append(f"        if (VrkHasSpace(AReader)) FRd.set({preserve_bit(k, self.texts, ti)});")
            s.append("        AReader.SkipElement();")
            s.append("        return nullptr;")
        elif form in ("value", "values"):
            s.append("        std::string_view t = AReader.TextView();")
            chk = CHECK[k["kind"]]
            if u.report_bad_values and chk:
                s.append(f"        if (!{chk}(t)) AReader.InvalidValue({cstr(k['name'])}, t);")
            value = KINDS[k["kind"]][2].format(t="t")
            if form == "value":
                s.append(f"        {f} = {value};")
                s.append(f"        FRd.set({ti});")
            else:
                s.append(f"        {f}.emplace_back({value});")
            s.append("        AReader.SkipElement();")
            s.append("        return nullptr;")
        return s

    def handle_group(self, g):
        """HandleElement's question to group g: the child is its own when it takes it."""
        kids, s = self.kids, []
        if g["form"] == "groups":
            # Each child the group takes is a new group item, in document order.
            s.append(f"    if (TVRKBase* r = {g['field']}.Add()->HandleElement(AReader)) {{")
            if self.keeps_alt:
                s.append(f"        FLastChild = {kids.index(g) + 1};")
            s.append("        return r;")
            s.append("    }")
            s.append(f"    {g['field']}.RemoveLast();")
            return s
        s.append(f"    if (TVRKBase* r = {g['field']}.HandleElement(AReader)) {{")
        if self.keeps_alt:
            s.append(f"        FLastChild = {kids.index(g) + 1};")
        if self.c.get("any_order"):
            s.append(f"        VrkNoteOrder(FOrder, {kids.index(g)});")
        s.append("        return r;")
        s.append("    }")
        return s

    def after_tag(self):
        """AfterTag: a streamed child read is handed to its read event, then forgotten."""
        streamed = [k for k in self.kids if k["form"] == "streamed"]
        if not streamed or not self.generates("AfterTag"):
            return []
        s = [f"void {self.name}::AfterTag(TVRKReader&) {{"]
        for k in streamed:
            f = k["field"]
            s.append(f"    if ({f}.FAssigneds != 0 && F{k['read_event']}) F{k['read_event']}(&{f});")
            s.append(f"    {f}.FAssigneds = 0;")
        s += ["}", ""]
        return s

    def read_attributes(self):
        """ReadAttributes: each attribute by a look-up of (namespace, local name)."""
        attrs, name, c = self.attrs, self.name, self.c
        if not attrs or not self.generates("ReadAttributes"):
            return []
        fn = f"Attr_{name}"
        entries = [(self.u.ns_id(a.get("ns", "none"), self.src, name, a["name"]),
                    a["name"].split(":")[-1]) for a in attrs]
        s = ["namespace {", ""] + lookup_function(fn, entries) + ["} // namespace", ""]
        s.append(f"void {name}::ReadAttributes(TVRKReader& AReader) {{")
        s.append("    for (const TVrkAttr& a : AReader.Attrs()) {")
        s.append("        std::string_view t = a.Value;")
        s.append(f"        switch ({fn}(a.Ns, a.Local)) {{")
        for i, a in enumerate(attrs):
            s.append(f"        case {i}:")
            if a.get("report_bad"):
                chk = {"bool": "VrkIsBool"}.get(a["kind"]) or CHECK.get(a["kind"])
                if not chk:
                    self.src.fail(f"class {name}: attribute {a['name']}: no check for its kind",
                                  name, a["name"])
                s.append(f"            if (!{chk}(t)) AReader.InvalidValue({cstr(a['name'])}, t);")
            s.append(f"            {a['field']} = {read_expr(self.u, a)};")
            if a.get("flag"):
                s.append(f"            {a['flag']} = true;")
            if a.get("digits_field"):
                s.append(f"            {a['digits_field']} = VrkHexDigits(t);")
            s.append(f"            FRd.set({i});")
            s.append("            break;")
        s.append("        default:")
        if c.get("keep_attributes"):
            # Prefixed ones are the part root's (kept with the namespace declarations).
            s.append("            if (a.Name.find(':') == std::string_view::npos)")
            s.append("                FKeptAttributes.emplace_back(a.Name, t);")
        else:
            s.append("            AReader.UnknownAttribute(a);")
        s += ["        }", "    }", "}", ""]
        return s

    def write_attributes(self):
        """WriteAttributes: each attribute read, or set away from its default."""
        if not self.attrs or not self.generates("WriteAttributes"):
            return []
        s = [f"void {self.name}::WriteAttributes(TVrkWriteXML& AWriter) const {{"]
        for i, a in enumerate(self.attrs):
            s += write_attribute(self.u, i, a)
        if self.c.get("keep_attributes"):
            s.append("    for (const auto& [n, v] : FKeptAttributes)")
            s.append("        AWriter.AddAttribute(n, v);")
        s += ["}", ""]
        return s

    def write(self):
        """Write: the children in schema order, or in the order read (any_order)."""
        kids, name = self.kids, self.name
        if not kids or not self.generates("Write"):
            return []
        codes = []  # per child: its lines, with the text-bit index it uses
        ti = len(self.attrs)
        for k in kids:
            codes.append(write_child(self.u, name, self.src, k, ti, self.texts))
            if k["form"] in ("text", "value"):
                ti += 1
        s = [f"void {name}::Write(TVrkWriteXML& AWriter) const {{"]
        if self.c.get("any_order"):
            s.append("    for (std::uint8_t i : FOrder)")
            s.append("        WriteChildAt(AWriter, i);")
            s.append(f"    for (int i = 0; i < {len(kids)}; ++i)")
            s.append("        if (!VrkInOrder(FOrder, i)) WriteChildAt(AWriter, i);")
            s.append("}")
            s.append("")
            s.append(f"void {name}::WriteChildAt(TVrkWriteXML& AWriter, int AIndex) const {{")
            s.append("    switch (AIndex) {")
            for i, code in enumerate(codes):
                s.append(f"    case {i}:")
                s += ["    " + l for l in code]
                s.append("        break;")
            s.append("    }")
        else:
            for i, code in enumerate(codes):
                if self.keeps_alt and i == 0:
                    s.append("    WriteAlternates(AWriter, 0);")
                s += code
                if self.keeps_alt:
                    s.append(f"    WriteAlternates(AWriter, {i + 1});")
        s += ["}", ""]
        return s

    def alternate_content_slot(self):
        """AlternateContentSlot: where mc:AlternateContent read here is kept."""
        s = []
        if self.kept_list and self.u.keep_alternate:
            # mc:AlternateContent is kept whole as an item of the list, in its place.
            s.append(f"std::string* {self.name}::AlternateContentSlot() {{")
            s.append(f"    return {self.kept_list['field']}.AddKept();")
            s += ["}", ""]
        if self.keeps_alt:
            s.append(f"std::string* {self.name}::AlternateContentSlot() {{")
            s.append("    return AddAlternate();")
            s += ["}", ""]
        return s

    def clear(self):
        """Clear: every field back to its default, lists emptied, nothing marked read."""
        if not self.generates("Clear"):
            return []
        c, u = self.c, self.u
        s = [f"void {self.name}::Clear() {{", "    FAssigneds = 0;", "    FWasRead = false;"]
        if self.has_content:
            s.append("    FContent.clear();")
        for a in self.attrs:
            if a["ctype"] in ("std::string", "TVrkText") and a["dlit"] == "":
                s.append(f"    {a['field']}.clear();")
            elif a["ctype"] in ("std::string", "TVrkText"):
                # Out of line: GCC 12 warns falsely (-Wrestrict) on = with a literal here.
                s.append(f"    VrkAssignText({a['field']}, {a['dlit']});")
            else:
                s.append(f"    {a['field']} = {a['dlit']};")
            if a.get("flag"):
                s.append(f"    {a['flag']} = false;")
        for a in self.attrs:
            if a.get("other") == "field":
                s.append(f"    {a['field']}Other.clear();")
        if self.side_others and not self.keeps_alt:
            s.append("    ClearRare();")
        for k in self.kids:
            s += self.clear_child(k)
        for fd in c.get("fields", []):
            if "reset" in fd:
                s.append(f"    {fd['name']} = {fd['reset']};")
        if self.nbits:
            s.append("    FRd.reset();")
        if c.get("any_order"):
            s.append("    FOrder.clear();")
        if c.get("keep_attributes"):
            s.append("    FKeptAttributes.clear();")
        if self.keeps_alt:
            s.append("    ClearRare();")
            s.append("    FLastChild = 0;")
        s += ["}", ""]
        return s

    def clear_child(self, k):
        f, form, u = k["field"], k["form"], self.u
        if form == "list" and k.get("reuse"):
            return [f"    {f}.ClearKeep();"]
        if form in ("single", "list", "streamed", "group", "mixed", "groups"):
            return [f"    {f}.Clear();"]
        if form == "lazy" and u.free_lazy:
            return [f"    {f}.reset();"]
        if form == "lazy":
            return [f"    if ({f}) {f}->Clear();"]
        if form == "alt" and u.free_lazy:
            return ["    FChoice.Reset();"] if k["alt"] == 1 else []
        if form == "alt":
            return [f"    if (auto* p = Get_{member_stem(f, u.child_prefix)}()) p->Clear();"]
        if form in ("text", "any", "values"):
            return [f"    {f}.clear();"]
        if form == "value" and k["kind"] == "string":
            return [f"    {f}.clear();"]
        if form == "value":
            return [f"    {f} = {{}};"]
        return []

    def mixed_copies(self):
        """Copy_<Class>_<Field>: a typed deep copy of one item of a mixed list (its kind picks
        the class), for Assign."""
        s = []
        for k in self.kids:
            if k["form"] != "mixed":
                continue
            f = k["field"]
            s.append("namespace {")
            s.append(f"std::unique_ptr<TVRKBase> Copy_{self.name}_{f}(int AKind, const TVRKBase& ASource,")
            s.append("                                    TVRKDocBase* AOwner) {")
            s.append("    switch (AKind) {")
            for i, kd in enumerate(k["kinds"]):
                s.append(f"    case {i}: {{")
                s.append(f"        auto p = std::make_unique<{kd['class']}>(AOwner);")
                s.append(f"        p->Assign(static_cast<const {kd['class']}&>(ASource));")
                s.append("        return p;")
                s.append("    }")
            s += ["    }", "    return nullptr;", "}", "} // namespace", ""]
        return s

    def lazy_members(self):
        """Create_ and Free_ of each lazy child (a choice = "clear" class holds one at a
        time: making one clears the others)."""
        s, name = [], self.name
        for k in self.kids:
            if k["form"] != "lazy":
                continue
            m = member_stem(k["field"], self.u.child_prefix)
            s.append(f"{k['class']}* {name}::Create_{m}() {{")
            s.append(f"    if (!{k['field']}) {{")
            if self.c.get("choice") == "clear":
                s.append("        Clear();")
            s.append(f"        {k['field']} = std::make_unique<{k['class']}>(FOwner);")
            s.append("    }")
            s.append(f"    return {k['field']}.get();")
            s += ["}", ""]
            s.append(f"void {name}::Free_{m}() {{")
            s.append(f"    {k['field']}.reset();")
            s += ["}", ""]
        return s

    def mixed_adders(self):
        """Add_<Kind>: a new item of one kind at the end of a mixed list."""
        s = []
        for k in self.kids:
            if k["form"] != "mixed":
                continue
            for i, kd in enumerate(k["kinds"]):
                s.append(f"{kd['class']}* {self.name}::Add_{cap(kd['name'].split(':')[-1])}() {{")
                s.append(f"    return {k['field']}.Add<{kd['class']}>({i}, FOwner);")
                s += ["}", ""]
        return s

    def assign(self):
        """Assign: a deep copy of another element of the class."""
        if not self.generates("Assign"):
            return []
        c, name = self.c, self.name
        s = [f"void {name}::Assign(const {name}& ASource) {{",
             "    FAssigneds = ASource.FAssigneds;", "    FWasRead = ASource.FWasRead;"]
        if self.has_content:
            s.append("    FContent = ASource.FContent;")
        for a in self.attrs:
            s.append(f"    {a['field']} = ASource.{a['field']};")
            if a.get("other") == "field":
                s.append(f"    {a['field']}Other = ASource.{a['field']}Other;")
            if a.get("flag"):
                s.append(f"    {a['flag']} = ASource.{a['flag']};")
        for k in self.kids:
            s += self.assign_child(k)
        for fd in c.get("fields", []):
            if fd.get("copy", True):
                s.append(f"    {fd['name']} = ASource.{fd['name']};")
        if self.nbits:
            s.append("    FRd = ASource.FRd;")
        if c.get("any_order"):
            s.append("    FOrder = ASource.FOrder;")
        if c.get("keep_attributes"):
            s.append("    FKeptAttributes = ASource.FKeptAttributes;")
        if self.keeps_alt or self.side_others:
            s.append("    AssignRare(ASource);")
        if self.keeps_alt:
            s.append("    FLastChild = ASource.FLastChild;")
        s += ["}", ""]
        return s

    def assign_child(self, k):
        f, form = k["field"], k["form"]
        if form in ("single", "list", "streamed", "group", "groups"):
            return [f"    {f}.Assign(ASource.{f});"]
        if form == "mixed":
            return [f"    {f}.Assign(ASource.{f}, FOwner, &Copy_{self.name}_{f});"]
        if form == "lazy":
            drop = f"        {f}.reset();" if self.u.free_lazy else f"        {f}->Clear();"
            return [f"    if (ASource.{f}) {{",
                    f"        if (!{f}) {f} = std::make_unique<{k['class']}>(FOwner);",
                    f"        {f}->Assign(*ASource.{f});",
                    f"    }} else if ({f}) {{",
                    drop,
                    "    }"]
        if form == "alt":
            return choice_assign(self.u, self.kids) if k["alt"] == 1 else []
        return [f"    {f} = ASource.{f};"]

    def definitions(self):
        """Every member the class defines, in the order of the family source."""
        s = (self.constructor() + self.check_assigned() + self.handle_element() + self.after_tag()
             + self.read_attributes() + self.write_attributes() + self.write()
             + self.alternate_content_slot() + self.clear() + self.mixed_copies()
             + choice_methods(self.u, self.name, self.c, self.kids) + self.lazy_members()
             + self.mixed_adders() + self.assign())
        # A wrapped method's generated body is <Method>Generated; the hand-written one calls it.
        for m in self.c.get("wrap", []):
            s = [l.replace(f"{self.name}::{m}(", f"{self.name}::{m}Generated(")
                 if f"{self.name}::{m}(" in l and l.rstrip().endswith("{") else l for l in s]
        return s


def gen_class(u, name):
    """The declaration (header lines) and definitions (source lines) of one element class."""
    g = ClassGen(u, name)
    return g.declaration(), g.definitions()


def attribute_counted(a):
    """CheckAssigned's condition, besides having been read, for attribute a to count."""
    cnt = a.get("count", "changed")
    if a.get("count_of") and a.get("count_empty", True):
        return "!FWasRead"
    if a.get("count_of"):
        return f"!FWasRead && {a['count_of']}.Count() > 0"
    if a.get("count_when"):
        return a["count_when"]
    if cnt == "always":
        return "true"
    if a.get("flag"):
        return a["flag"]
    if cnt == "nonzero":
        return f"{a['field']} != 0"
    if a["ctype"] in ("std::string", "TVrkText"):
        return f"!{a['field']}.empty()" if a["dlit"] == "" else f"{a['field']} != {a['dlit']}"
    return f"{a['field']} != {a['dlit']}"


def write_attribute(u, i, a):
    """WriteAttributes' lines for attribute a, the i-th (its read bit)."""
    s = []
    if is_optional(a):
        # Absent until read or set: never written as a made-up value.
        s.append(f"    if ({a['field']})")
        s.append(f"        {add_attribute(u, a)};")
        if a.get("required"):
            s.append(f"    else")
            s.append(f"        VrkMissingValue(FOwner, {cstr(a['name'])});")
        return s
    if a.get("required"):
        cond = "!FWasRead"
    elif a.get("write_when") or a.get("count_when"):
        cond = a.get("write_when") or a["count_when"]
    elif a.get("flag"):
        cond = a["flag"]
    elif a.get("count") == "nonzero":
        cond = f"{a['field']} != 0"
    elif a["ctype"] in ("std::string", "TVrkText"):
        cond = f"!{a['field']}.empty()" if a["dlit"] == "" else f"{a['field']} != {a['dlit']}"
    else:
        cond = f"{a['field']} != {a['dlit']}"
    if a.get("count") == "always" and not a.get("required"):
        cond = "true"
    if a.get("count_of"):
        # The number of items; a count read without items is written as read.
        lst = a["count_of"]
        made = "!FWasRead" if a.get("count_empty", True) else f"(!FWasRead && {lst}.Count() > 0)"
        s.append(f"    if (FRd.test({i}) && {lst}.Count() == 0)")
        s.append(f"        {add_attribute(u, a)};")
        s.append(f"    else if (FRd.test({i}) || {made})")
        s.append(f"        AWriter.AddIntAttribute({cstr(a['name'])}, {lst}.Count());")
        return s
    test = "" if cond == "true" else f"if (FRd.test({i}) || ({cond})) "
    s.append(f"    {test}{add_attribute(u, a)};")
    return s


# --- choices: one alternative held as a TVrkChoice (FChoice) ---

def choice_members(u, k):
    """The members of one alternative: Get_ (nullptr unless it is the one held), Create_ (the
    one held, made in place of another, the choice cleared) and Free_."""
    m = member_stem(k["field"], u.child_prefix)
    return [f"    {k['class']}* Get_{m}() const;",
            f"    {k['class']}* Create_{m}();",
            f"    void Free_{m}();"]


def choice_field(kids):
    names = " | ".join(k["name"] for k in kids)
    return [f"    TVrkChoice FChoice; // {names}: the one held (its kind: 1 + its index)"]


def choice_read(k):
    cl, i = k["class"], k["alt"]
    # Another alternative read before is replaced: a choice holds one.
    return [f"        auto* p = FChoice.Get<{cl}>({i});",
            f"        if (!p) p = FChoice.Make<{cl}>({i}, FOwner);",
            "        p->SetRead();",
            "        return p;"]


def choice_methods(u, name, c, kids):
    s = []
    for k in kids:
        if k["form"] != "alt":
            continue
        m, cl, i = member_stem(k["field"], u.child_prefix), k["class"], k["alt"]
        s.append(f"{cl}* {name}::Get_{m}() const {{")
        s.append(f"    return FChoice.Get<{cl}>({i});")
        s.append("}")
        s.append("")
        s.append(f"{cl}* {name}::Create_{m}() {{")
        s.append(f"    if (auto* p = FChoice.Get<{cl}>({i})) return p;")
        s.append("    Clear();")
        s.append(f"    return FChoice.Make<{cl}>({i}, FOwner);")
        s.append("}")
        s.append("")
        s.append(f"void {name}::Free_{m}() {{")
        s.append(f"    if (FChoice.Kind() == {i}) FChoice.Reset();")
        s.append("}")
        s.append("")
    return s


def choice_assign(u, kids):
    s = ["    switch (ASource.FChoice.Kind()) {"]
    for k in kids:
        cl, i = k["class"], k["alt"]
        s.append(f"    case {i}: {{")
        s.append(f"        auto* p = FChoice.Get<{cl}>({i});")
        s.append(f"        if (!p) p = FChoice.Make<{cl}>({i}, FOwner);")
        s.append(f"        p->Assign(*ASource.FChoice.Get<{cl}>({i}));")
        s.append("        break;")
        s.append("    }")
    s.append("    default:")
    s.append("        FChoice.Reset();")
    s.append("    }")
    return s


def keeps_alternate(u, name):
    """Whether a class keeps mc:AlternateContent in its place: a unit switch, or the class's
    own, for every class with child elements of its own that is not itself a group (a group is
    never current)."""
    c = u.classes[name][0]
    if not (u.keep_alternate or c.get("keep_alternate")):
        return False
    if any(k.get("form") == "mixed" and k.get("keep") for k in c.get("children", [])):
        return False
    if any(ch.get("form") in ("group", "groups") and ch.get("class") == name
           for cc, _, _ in u.classes.values() for ch in cc.get("children", [])):
        return False
    return any(k.get("form", "single") not in ("any", "text", "value", "values")
               for k in c.get("children", [])) and "Write" not in c.get("custom", [])


def write_child(u, name, src, k, ti, texts):
    """The lines that write one child (indented for a function body)."""
    s = []
    f, form, n = k["field"], k["form"], k.get("name", "")
    # The written name: the table's, or a C++ expression (a name under the document's prefix).
    wn = k.get("write_name") or cstr(n)
    if form == "single" and k.get("always"):
        s.append(f"    if ({f}.Assigned())")
        s.append(f"        VrkWriteChild(AWriter, {f}, {wn});")
        s.append(f"    else")
        s.append(f"        AWriter.EmptyTag({wn});")
    elif form == "single":
        cond = f"{f}.Assigned()"
        if k.get("when"):
            cond += f" && ({f}.FWasRead || ({k['when']}))"
        if k.get("also"):
            s.append(f"    if ({cond})")
            s.append(f"        VrkWriteChild(AWriter, {f}, {wn});")
            s.append(f"    else if ({k['also']})")
            s.append(f"        AWriter.EmptyTag({wn});")
        else:
            s.append(f"    if ({cond}) VrkWriteChild(AWriter, {f}, {wn});")
    elif form == "list":
        how = k.get("write", "common")
        flags = {"common": "vlwCommon", "attributes": "vlwAttributesAlways",
                 "begin_end": "vlwAttributesAlways | vlwBeginEndAlways",
                 "assigned": "vlwAssignedOnly"}.get(how)
        if flags is None:
            src.fail(f"class {name}: child {n}: write is common, attributes, begin_end or assigned",
                     name, n)
        s.append(f"    {f}.WriteItems(AWriter, {cstr(n)}, {flags});")
    elif form == "lazy" and k.get("also"):
        # Written as an empty element when absent or holding nothing and the condition holds.
        s.append(f"    if ({f} && {f}->Assigned())")
        s.append(f"        VrkWriteChild(AWriter, *{f}, {wn});")
        s.append(f"    else if ({k['also']})")
        s.append(f"        AWriter.EmptyTag({wn});")
    elif form == "lazy":
        s.append(f"    if ({f}) VrkWriteChild(AWriter, *{f}, {wn});")
    elif form == "alt":
        s.append(f"    if (const auto* p = Get_{member_stem(f, u.child_prefix)}())")
        s.append(f"        VrkWriteChild(AWriter, *p, {wn});")
    elif form == "streamed":
        we = "F" + k["write_event"]
        s.append(f"    if ({we}) {{")
        s.append("        auto& item = const_cast<" + k["class"] + "&>(" + f + ");")
        s.append("        for (;;) {")
        s.append("            bool more = false;")
        s.append(f"            {we}(&item, more);")
        s.append("            if (!more) break;")
        s.append("            item.CheckAssigned();")
        if k.get("write") == "begin_end":
            s.append("            item.WriteAttributes(AWriter);")
            s.append(f"            AWriter.BeginTag({cstr(n)});")
            s.append("            item.Write(AWriter);")
            s.append("            AWriter.EndTag();")
        else:
            s.append(f"            VrkWriteChild(AWriter, item, {cstr(n)});")
        if k.get("clear_after_write"):
            s.append("            item.Clear();")
        s.append("        }")
        s.append("    }")
    elif form == "text":
        cond = f"FRd.test({ti}) || !{f}.empty()"
        if k.get("also"):
            cond += f" || ({k['also']})"
        pbit = preserve_bit(k, texts, ti)
        # Read text keeps its xml:space as read in units that ask for it (else blanks at an end
        # add it).
        as_read = f", FRd.test({ti})" if u.space_as_read else ""
        s.append(f"    if ({cond}) VrkWriteText(AWriter, {cstr(n)}, {f}, FRd.test({pbit}){as_read});")
    elif form == "value":
        w = KINDS[k["kind"]][3].format(v=f, digits=6)
        s.append(f"    if (FRd.test({ti}) || !({value_empty(k)}))")
        if k["kind"] in ("int", "int64", "uint"):  # formatted in place
            s.append(f"        AWriter.SimpleIntTag({cstr(n)}, {f});")
        else:
            s.append(f"        AWriter.SimpleTextTag({cstr(n)}, {w});")
    elif form == "values":
        w = KINDS[k["kind"]][3].format(v="v", digits=6)
        if k["kind"] == "bool":
            w = 'v ? "true" : "false"'
        s.append(f"    for (const auto& v : {f})")
        s.append(f"        AWriter.SimpleTextTag({cstr(n)}, {w});")
    elif form == "any":
        s.append(f"    AWriter.WriteRaw({f});")
    elif form == "group":
        s.append(f"    {f}.Write(AWriter);")
    elif form == "groups":
        s.append(f"    for (const auto& item : {f})")
        s.append("        item->Write(AWriter);")
    elif form == "mixed" and any(kd.get("write_name") for kd in k["kinds"]):
        # Names under the document's prefix are made at each write.
        texts = ", ".join(kd["write_name"] if kd.get("write_name") else f"std::string({cstr(kd['name'])})"
                          for kd in k["kinds"])
        ptrs = ", ".join(f"texts[{i}].c_str()" for i in range(len(k["kinds"])))
        s.append(f"    {{")
        s.append(f"        const std::string texts[] = {{{texts}}};")
        s.append(f"        const char* const names[] = {{{ptrs}}};")
        s.append(f"        {f}.Write(AWriter, names);")
        s.append(f"    }}")
    elif form == "mixed":
        names = ", ".join(cstr(kd["name"]) for kd in k["kinds"])
        s.append(f"    {{")
        s.append(f"        static const char* const names[] = {{{names}}};")
        s.append(f"        {f}.Write(AWriter, names);")
        s.append(f"    }}")
    return s


def preserve_bit(k, texts, ti):
    """The bit that records xml:space on a text child: after the attributes and texts."""
    base = ti - texts.index(k) + len(texts)
    tchildren = [t for t in texts if t["form"] == "text"]
    return base + tchildren.index(k)


def value_empty(k):
    f, kind = k["field"], k.get("kind", "string")
    if kind == "string" or k["form"] == "text":
        return f"{f}.empty()"
    if kind in ("bool", "boolval"):
        return f"!{f}"
    return f"{f} == 0"


def read_expr(u, a):
    k = a["kind"]
    if isinstance(a.get("other"), int):
        return f"VrkEnumRead<{k}>(Enum{k}, t, TVrkOtherSlot{{*this, {a['other']}}}, AReader, a.Name)"
    if k.startswith("TST_") and u.keep_unknown_enums:
        return f"VrkEnumRead<{k}>(Enum{k}, t, {a['field']}Other, AReader, a.Name)"
    if k.startswith("TST_"):
        return f"static_cast<{k}>(VrkEnumLookup(Enum{k}, t))"
    return KINDS[k][2].format(t="t")


def is_optional(a):
    """Whether an attribute's field is absent until read or set (written only when it holds)."""
    return a["ctype"].startswith(("std::optional", "TVrkOptional"))


# Kinds whose value the writer formats in place (no text made first): its method per kind.
NUMBER_WRITES = {"int": "AddIntAttribute", "int64": "AddIntAttribute", "pct": "AddIntAttribute",
                 "uint": "AddUIntAttribute", "uint64": "AddUIntAttribute"}


def add_attribute(u, a):
    """The writer call that adds attribute a (without the trailing semicolon)."""
    k = a["kind"]
    if k in NUMBER_WRITES:
        v = ("*" if is_optional(a) else "") + a["field"]
        return f"AWriter.{NUMBER_WRITES[k]}({cstr(a['name'])}, {v})"
    return f"AWriter.AddAttribute({cstr(a['name'])}, {write_expr(u, a)})"


def write_expr(u, a):
    k = a["kind"]
    if isinstance(a.get("other"), int):
        return f"VrkEnumText(Enum{k}, {a['field']}, OtherText({a['other']}))"
    if k.startswith("TST_") and u.keep_unknown_enums:
        return f"VrkEnumText(Enum{k}, {a['field']}, {a['field']}Other)"
    if k.startswith("TST_"):
        return f"{a['field']} < {len(u.enums[k][0])} ? StrTST_{k[4:]}[{a['field']}] : \"\""
    digits = a.get("digits_field") or a.get("digits", 6)
    if is_optional(a):
        return KINDS[k][3].format(v="*" + a["field"], digits=digits)
    return KINDS[k][3].format(v=a["field"], digits=digits)


def gen_family(u, fam):
    src = u.sources[fam]
    P, ns = u.prefix, u.ns
    names = order_classes(u, fam, src)
    h = [f"// Generated by tools/schemagen/schemagen.py from {rel(src.path)}: the element",
         "// classes of one family. Do not edit; change the table.",
         "#pragma once", "",
         f'#include "spreadsheet/schema/{u.folder}/{P}Unit.h"']
    for d in sorted(family_deps(u, fam)):
        h.append(f'#include "spreadsheet/schema/{u.folder}/{P}{stem(d)}.h"')
    h += [f'#include "{x}"' for x in sorted({u.classes[n][0]["include"] for n in names
                                             if u.classes[n][0].get("include")})]
    h += ["", "#include <bitset>", "#include <cstdint>", "#include <memory>", "#include <optional>",
          "#include <string>", "#include <vector>", ""] + u.header_lines + [f"namespace {ns} {{", ""]
    h += [f"class {n};" for n in names] + [""]
    s = [f"// Generated by tools/schemagen/schemagen.py from {rel(src.path)}. Do not edit.",
         f'#include "spreadsheet/schema/{u.folder}/{P}{stem(fam)}.h"', ""]
    for f in u.families:
        if f != fam and any(fm == f for _, fm, _ in u.classes.values()):
            s.append(f'#include "spreadsheet/schema/{u.folder}/{P}{stem(f)}.h"')
    s += ["", f"namespace {ns} {{", ""]
    for n in names:
        ch, cs = gen_class(u, n)
        h += ch
        s += cs
    h += [f"}} // namespace {ns}", ""]
    s += [f"}} // namespace {ns}", ""]
    return "\n".join(h), "\n".join(s)


def model_classes(u):
    return [n for n in u.classes if "model" in u.classes[n][0]]


def model_attribute(u, a):
    """The model's field, the read expression of the element's field E.F<x> and the write
    expression of the model's M.<x>."""
    # model = true: the model's field is named as the element's, without its "F".
    name = a["model"] if isinstance(a["model"], str) else a["field"][1:]
    e, m = f"AElement.{a['field']}", f"AModel.{name}"
    k = a["kind"]
    if k.startswith("TST_"):
        mt = f"{u.model_ns}::{u.enum_models[k][0]}"
        return m, f"static_cast<{mt}>({e})", f"static_cast<{k}>({m})"
    if "model_as" in a:
        cv = u.converters[a["model_as"]]
        return m, cv["read"].replace("{}", e), cv["write"].replace("{}", m)
    if k == "string" and u.compact_text:
        return m, f"{e}.str()", m
    return m, e, m


def gen_model(u):
    """<Prefix>Model.h: each enumeration the model mirrors checked value by value, and for each
    class with a model class the copies of the attributes (and single children) that mirror a
    model field: Carry (element to model, after reading) and Put (model to element, before
    writing). What a copy cannot say plainly stays with the reader and writer."""
    P, ns, mns = u.prefix, u.ns, u.model_ns
    names = model_classes(u)
    h = [f"// Generated by tools/schemagen/schemagen.py from {rel(u.src.path)} and the unit's",
         "// tables: the model's enumerations checked against the schema's, and the attributes",
         "// that mirror a model field copied both ways. Do not edit; change the tables.",
         "#pragma once", "",
         f'#include "spreadsheet/schema/{u.folder}/{P}Unit.h"']
    fams = sorted({u.classes[n][1] for n in names}, key=u.families.index)
    h += [f'#include "spreadsheet/schema/{u.folder}/{P}{stem(f)}.h"' for f in fams]
    h += [f'#include "{x}"' for x in u.model["includes"]]
    h += ["", "#include <algorithm>", "#include <cstdint>", "", f"namespace {ns} {{", ""]
    for name in u.enum_order:
        if name not in u.enum_models:
            continue
        mt, mvals = u.enum_models[name]
        ids = u.enums[name][2]
        h.append("static_assert(" + " &&\n              ".join(
            f"int({mns}::{mv}) == int({ids[i]})" for i, mv in enumerate(mvals)) + ",")
        h.append(f'              "{mns}::{mt} and {name} differ");')
    h.append("")
    for n in names:
        mt = f"{mns}::{u.classes[n][0]['model']}"
        h.append(f"inline void Carry(const {n}& AElement, {mt}& AModel);")
        h.append(f"inline void Put(const {mt}& AModel, {n}& AElement);")
    for n in names:
        c = u.classes[n][0]
        mt = f"{mns}::{c['model']}"
        attrs = [a for a in u.attrs(c) if "model" in a]
        # A value child is copied as an attribute is; a single child by its own functions.
        attrs += [dict(k, kind=k.get("kind", "string")) for k in u.children(c)
                  if "model" in k and k["form"] in ("value", "text")]
        kids = [k for k in u.children(c) if "model" in k and k["form"] == "single"]
        rd = [f"    {m} = {r};" for m, r, _ in (model_attribute(u, a) for a in attrs)]
        rd += [f"    if (AElement.{k['field']}.FWasRead) Carry(AElement.{k['field']}, "
               f"AModel.{k['model']});" for k in kids]
        wr = [f"    AElement.{a['field']} = {w};"
              for a, (_, _, w) in ((a, model_attribute(u, a)) for a in attrs)]
        wr += [f"    Put(AModel.{k['model']}, AElement.{k['field']});" for k in kids]
        h += ["", f"inline void Carry(const {n}& AElement, {mt}& AModel) {{"] + rd + ["}"]
        h += ["", f"inline void Put(const {mt}& AModel, {n}& AElement) {{"] + wr + ["}"]
    h += ["", f"}} // namespace {ns}", ""]
    return "\n".join(h)


def outputs(u):
    files = [f"{u.prefix}Unit.h", f"{u.prefix}Unit.cpp"]
    for fam in u.families:
        if any(f == fam for _, f, _ in u.classes.values()):
            files += [f"{u.prefix}{stem(fam)}.h", f"{u.prefix}{stem(fam)}.cpp"]
    if u.model is not None:
        files.append(f"{u.prefix}Model.h")
    return files


def main(argv):
    try:
        if len(argv) == 3 and argv[1] == "--list":
            print("\n".join(outputs(Unit(argv[2]))))
            return 0
        if len(argv) != 3:
            print(__doc__, file=sys.stderr)
            return 2
        u = Unit(argv[1])
        out = argv[2]
        os.makedirs(out, exist_ok=True)
        files = {}
        files[f"{u.prefix}Unit.h"], files[f"{u.prefix}Unit.cpp"] = gen_unit_files(u)
        for fam in u.families:
            if any(f == fam for _, f, _ in u.classes.values()):
                files[f"{u.prefix}{stem(fam)}.h"], files[f"{u.prefix}{stem(fam)}.cpp"] = \
                    gen_family(u, fam)
        if u.model is not None:
            files[f"{u.prefix}Model.h"] = gen_model(u)
        for name, text in files.items():
            with open(os.path.join(out, name), "w", encoding="utf-8") as f:
                f.write(text)
        return 0
    except TableError as e:
        print(e, file=sys.stderr)
        return 1
    except FileNotFoundError as e:
        print(f"{e.filename}:1: error: table file missing", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
